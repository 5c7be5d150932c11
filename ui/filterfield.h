#pragma once

#include "observable.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace Quorvane {

class AssetTableView;
class Workspace;

// The filter above a table: narrows its rows by name as one types (case and accents aside) and
// says how many are shown, "N of M". Escape clears it; Down or Return moves into the table.
// The text lives in the workspace; the field only mirrors it.
class FilterField : public QWidget
{
    Q_OBJECT
public:
    FilterField(Workspace &workspace, AssetTableView *table, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QLabel *countLabel() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isProject() const;
    const std::string &filterText() const;
    void setFilterText(const std::string &text);
    void refresh();

    Workspace &m_workspace;
    AssetTableView *m_table;
    QLineEdit *m_edit;
    QLabel *m_count;
    Subscription m_workspaceChanges;
    Subscription m_documentChanges;
};

} // namespace Quorvane

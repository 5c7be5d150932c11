#pragma once

#include "observable.h"

#include <QAbstractTableModel>
#include <QDialog>

class QPushButton;
class QTableView;

namespace Quorvane {

class Workspace;

// The last relink's changes as rows: clip, timeline position (timecode of the sequence),
// old and new start. Reads the workspace on every call; holds nothing of its own.
class ChangesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ChangesTableModel(const Workspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void reload();

private:
    const Workspace &m_workspace;
};

// "Show Changes…" of "Relink Complete": the change list as a table, "Save Report…" and "Done".
class ChangesSheet : public QDialog
{
    Q_OBJECT
public:
    explicit ChangesSheet(Workspace &workspace, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QPushButton *saveReportButton() const { return m_save; }

private:
    Workspace &m_workspace;
    ChangesTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_save;
    Subscription m_changes;
};

} // namespace Quorvane

#pragma once

#include "observable.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QFrame;
class QStackedWidget;
class QToolButton;

namespace Quorvane {

class AssetTableView;
class FilterField;
class FooterButton;
class Workspace;

// The two columns of the working area: the project's clips (the targets) with the mode picker
// and "Set as Target", and the event's other clips (the candidates) with "Auto-Match Stems",
// the timecode option, its help, and "Set as Replacement"; or the guide for a project-only export.
class AssetTablesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AssetTablesPanel(Workspace &workspace, QWidget *parent = nullptr);

    AssetTableView *projectTable() const { return m_projectTable; }
    AssetTableView *eventTable() const { return m_eventTable; }
    QFrame *helpPopover() const { return m_helpPopover; }
    FilterField *projectFilter() const { return m_projectFilter; }
    FilterField *eventFilter() const { return m_eventFilter; }
    // Ctrl/Command+F: the project table's filter takes the keyboard, its text selected.
    void focusProjectFilter();
    void focusBrowserFilter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeProjectColumn();
    QWidget *makeEventColumn();
    void refresh();

    Workspace &m_workspace;
    AssetTableView *m_projectTable = nullptr;
    AssetTableView *m_eventTable = nullptr;
    FilterField *m_projectFilter = nullptr;
    FilterField *m_eventFilter = nullptr;
    FooterButton *m_targetButton = nullptr;
    FooterButton *m_replacementButton = nullptr;
    QButtonGroup *m_modes = nullptr;
    QCheckBox *m_timecodeFix = nullptr;
    QCheckBox *m_compareContent = nullptr;
    QPushButton *m_autoMatchButton = nullptr;
    QToolButton *m_helpButton = nullptr;
    QFrame *m_helpPopover = nullptr;
    QStackedWidget *m_eventContent = nullptr;
    Subscription m_workspaceChanges;
    Subscription m_documentChanges;
};

} // namespace Quorvane

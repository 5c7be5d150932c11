#pragma once

#include "observable.h"

#include <QObject>

class QAction;
class QWidget;

namespace Quorvane {

class Workspace;

// The main actions as menu items with the shortcuts an editor expects. Each runs the same
// workspace operation as its button and is enabled by the same rule; buttons show the shortcut
// in their tooltips.
class RelinkActions : public QObject
{
    Q_OBJECT
public:
    // The actions' shortcuts work anywhere in window, to which they are added.
    RelinkActions(Workspace &workspace, QWidget *window);

    QAction *setTarget() const { return m_setTarget; }
    QAction *setReplacement() const { return m_setReplacement; }
    QAction *addPair() const { return m_addPair; }
    QAction *autoMatch() const { return m_autoMatch; }
    QAction *compareContent() const { return m_compareContent; }
    QAction *chooseReplacement() const { return m_choose; }
    QAction *executeSinglePair() const { return m_executeSingle; }
    QAction *executeQueue() const { return m_executeQueue; }
    QAction *clearQueue() const { return m_clearQueue; }
    QAction *showChanges() const { return m_showChanges; }
    QAction *undoRelink() const { return m_undoRelink; }
    QAction *saveResult() const { return m_saveResult; }
    QAction *findInProject() const { return m_find; }
    QAction *findInEvent() const { return m_findEvent; }
    QAction *addMediaFolder() const { return m_addMediaFolder; }
    QAction *changeMediaFolder() const { return m_changeMediaFolder; }

    // "Title (Ctrl+T)": a tooltip that names the shortcut as this platform writes it.
    static QString withShortcut(const QString &text, const QAction *action);

private:
    void refresh();

    Workspace &m_workspace;
    QAction *m_setTarget;
    QAction *m_setReplacement;
    QAction *m_addPair;
    QAction *m_autoMatch;
    QAction *m_compareContent;
    QAction *m_choose;
    QAction *m_executeSingle;
    QAction *m_executeQueue;
    QAction *m_clearQueue;
    QAction *m_showChanges;
    QAction *m_undoRelink;
    QAction *m_saveResult;
    QAction *m_find;
    QAction *m_findEvent;
    QAction *m_addMediaFolder;
    QAction *m_changeMediaFolder;
    Subscription m_workspaceChanges;
    Subscription m_documentChanges;
};

} // namespace Quorvane

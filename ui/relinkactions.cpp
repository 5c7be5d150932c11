/*
 * Builds the window's relink actions, each tied to one workspace operation, and keeps their
 * enabled and checked states in step with the workspace. The constructor creates every action on
 * the window, then subscribes to workspace and document changes. Each relevant change calls
 * refresh, which asks the workspace's own predicates again. The two subscriptions live as members,
 * so the updates last as long as this object.
 */
#include "relinkactions.h"

#include "workspace.h"

#include <QAction>
#include <QWidget>

namespace Quorvane {

namespace {

// The window owns the action and gets it through addAction, so WindowShortcut lets the key fire
// anywhere in that window. The triggered connection uses window as its context, so it is dropped
// when the window goes.
QAction *makeAction(QWidget *window, const char *name, const QString &text, const QKeySequence &shortcut,
                    std::function<void()> run)
{
    auto *action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, [run = std::move(run)] { run(); });
    window->addAction(action);
    return action;
}

} // namespace

RelinkActions::RelinkActions(Workspace &workspace, QWidget *window) : QObject(window), m_workspace(workspace)
{
    // Every closure below refers to this workspace, so the workspace must outlive the window's
    // actions.
    Workspace &w = m_workspace;
    // Qt writes Ctrl for Command on a Mac.
    m_setTarget = makeAction(window, "setTargetAction", "Set as Target", QKeySequence(Qt::CTRL | Qt::Key_T),
                             [&w] { w.setTargetFromSelection(); });
    m_setReplacement = makeAction(window, "setReplacementAction", "Set as Replacement", QKeySequence(Qt::CTRL | Qt::Key_R),
                                  [&w] { w.setReplacementFromSelection(); });
    m_addPair = makeAction(window, "addPairAction", "Add Pair", QKeySequence(Qt::CTRL | Qt::Key_L),
                           [&w] { w.tryAddSelectedToQueue(); });
    m_autoMatch = makeAction(window, "autoMatchAction", "Auto-Match Stems", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                             [&w] { w.addSuggestedMatches(); });
    // The triggered handler does nothing: a checkable action matters through its state, so the
    // work is done in toggled below.
    m_compareContent = makeAction(window, "compareContentAction", "Compare Pictures and Sound", QKeySequence(), [] { });
    m_compareContent->setCheckable(true);
    connect(m_compareContent, &QAction::toggled, this, [&w](bool on) {
        // refresh calls setChecked, which emits toggled. Without this comparison, a value the
        // workspace already holds would be set again and notified again.
        if (on != w.compareContent())
            w.setCompareContent(on);
    });
    m_choose = makeAction(window, "chooseReplacementAction", "Choose Replacement\u2026", QKeySequence(Qt::CTRL | Qt::Key_K),
                          [&w] { w.openChooser(); });
    m_executeSingle = makeAction(window, "executeSinglePairAction", "Execute Single Pair",
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return), [&w] { w.executeSinglePair(); });
    // The queue is read when the action fires, so it always runs what is queued at that moment.
    m_executeQueue = makeAction(window, "executeQueueAction", "Execute Relink Queue", QKeySequence(Qt::CTRL | Qt::Key_Return),
                                [&w] { w.executeQueue(w.queue()); });
    m_clearQueue = makeAction(window, "clearQueueAction", "Clear Queue", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace),
                              [&w] { w.clearQueue(); });
    // The change list of the result, whenever there is one (not only from "Relink Complete").
    m_showChanges = makeAction(window, "showChangesAction", "Show Changes\u2026", QKeySequence(), [&w] { w.setShowChanges(true); });
    // The last execution, taken back (Ctrl+Z; a filter being typed in keeps its own undo).
    m_undoRelink = makeAction(window, "undoRelinkAction", "Undo Relink", QKeySequence::Undo, [&w] { w.undoRelink(); });
    m_saveResult = makeAction(window, "saveResultAction", "Save Relinked XML\u2026", QKeySequence::Save, [&w] { w.saveResult(); });
    m_addMediaFolder = makeAction(window, "addMediaFolderAction", "Add Media Folder\u2026", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                                  [&w] { w.chooseMediaFolder(); });
    m_changeMediaFolder = makeAction(window, "changeMediaFolderAction", "Change Media Folder\u2026", QKeySequence(),
                                     [&w] { w.openRemap(); });
    // Focusing the filter is the view's business: the panel connects to this action.
    m_find = new QAction("Find in Project Timeline", window);
    m_find->setObjectName("findAction");
    m_find->setShortcut(QKeySequence::Find);
    m_find->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_find);
    // Built by hand like m_find: it has no triggered handler here, only a shortcut and an enabled
    // state.
    m_findEvent = new QAction("Find in Event Browser", window);
    m_findEvent->setObjectName("findEventAction");
    m_findEvent->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_findEvent->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_findEvent);

    // Only the fields the rules read: a filter keystroke or a sort must not ask every queued
    // pair's warnings again.
    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        switch (field) {
        case WorkspaceField::selectedProjectIDs:
        case WorkspaceField::selectedBrowserIDs:
        case WorkspaceField::findAsset:
        case WorkspaceField::replaceAsset:
        case WorkspaceField::queue:
        case WorkspaceField::repairTimecode:
        case WorkspaceField::resultData:
        case WorkspaceField::replaceCount:
        case WorkspaceField::relinkChanges:
        case WorkspaceField::mediaScan:
        case WorkspaceField::compareContent:
        case WorkspaceField::isComparingContent:
            refresh();
            break;
        default:
            break;
        }
    });
    // refresh's loaded flag reads the document's assets, so asset changes must also reach it.
    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &field) {
        if (field == DocumentField::assets || field == DocumentField::usedAssetIDs)
            refresh();
    });
    // Gives every action its state before the first change arrives.
    refresh();
}

QString RelinkActions::withShortcut(const QString &text, const QAction *action)
{
    // Both strings are replaced in a single arg call, so a "%" inside text is not read as a
    // placeholder. NativeText writes the shortcut as this platform shows it.
    return QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText));
}

void RelinkActions::refresh()
{
    // A document counts as loaded once it has an asset; find, the media-folder actions and
    // auto-match wait for that.
    const bool loaded = !m_workspace.fcpDoc().assets().empty();
    m_setTarget->setEnabled(m_workspace.isSelectionInProject());
    m_setReplacement->setEnabled(m_workspace.isSelectionInBrowser());
    m_addPair->setEnabled(m_workspace.canAddPair());
    // Auto-match stays off while a content comparison is running.
    m_autoMatch->setEnabled(loaded && !m_workspace.isComparingContent());
    m_compareContent->setChecked(m_workspace.compareContent());
    m_choose->setEnabled(m_workspace.canChooseReplacement());
    m_executeSingle->setEnabled(m_workspace.canExecuteSinglePair());
    m_executeQueue->setEnabled(m_workspace.canExecuteQueue());
    m_clearQueue->setEnabled(!m_workspace.queue().empty());
    m_saveResult->setEnabled(m_workspace.canSaveResult());
    m_showChanges->setEnabled(!m_workspace.relinkChanges().empty());
    m_undoRelink->setEnabled(m_workspace.canUndoRelink());
    m_find->setEnabled(loaded);
    m_findEvent->setEnabled(loaded);
    m_addMediaFolder->setEnabled(loaded);
    m_changeMediaFolder->setEnabled(loaded);
}

} // namespace Quorvane

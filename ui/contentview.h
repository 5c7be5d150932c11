#pragma once

#include "aboutview.h"
#include "changessheet.h"
#include "choosersheet.h"
#include "observable.h"
#include "warningssheet.h"
#include "workspace.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>

class QMessageBox;
class QMimeData;
class QStackedWidget;

namespace Quorvane {

class AssetTablesPanel;
class PlatformServices;
class PreflightPanel;
class QueueDrawer;
class RemapSheet;
class RelinkActions;

// The whole window: the heading bar, then the guide or the working area (tables, queue,
// preflight); the drop target for exports; and the sheets and alerts, each shown exactly while
// its workspace field says so.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    explicit ContentView(PlatformServices &services, QWidget *parent = nullptr);
    ~ContentView() override;

    Workspace &workspace() { return m_workspace; }
    // The main actions with their shortcuts, for the window's menus.
    RelinkActions *actions() const { return m_actions; }
    // Says why a file cannot be opened (not an FCPXML file or bundle) in "Load Error".
    void refuseFile(const std::filesystem::path &path);

    // Whether a file or bundle name has an extension the window accepts (fcpxml, fcpxmld,
    // fcpmld, in any case).
    static bool isAcceptedFile(const QString &path);
    // Loads a file as a drop does: clears the workspace and the document, loads, and reports a
    // failure in "Load Error"; a project-only export gets its alert 0.6 seconds later.
    void openFile(const std::filesystem::path &path);
    // What a drop does with its items: false when it carries no file URL at all.
    bool acceptDrop(const QMimeData &data);

    // The sheets and alerts on screen now, for the application and its tests.
    AboutView *aboutSheet() const { return m_about; }
    WarningsSheet *warningsSheet() const { return m_warnings; }
    ChangesSheet *changesSheet() const { return m_changesSheet; }
    ChooserSheet *chooserSheet() const { return m_chooser; }
    QMessageBox *alert(const QString &title) const;

signals:
    // A guide's "Open…": the window shows its open panel.
    void openRequested();

public:

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showContent();
    void openNow(const std::filesystem::path &path);
    void setKeyboardOrder();
    void syncPresentations();
    void syncAlert(QPointer<QMessageBox> &box, bool shown, const QString &title, const QString &message,
                   const std::function<void(QMessageBox *)> &addButtons, const std::function<void(QMessageBox *)> &finished);

    Workspace m_workspace;
    QStackedWidget *m_content;
    AssetTablesPanel *m_tables;
    QueueDrawer *m_queue;
    PreflightPanel *m_preflight;
    RelinkActions *m_actions;
    QPointer<AboutView> m_about;
    QPointer<WarningsSheet> m_warnings;
    QPointer<ChangesSheet> m_changesSheet;
    QPointer<QMessageBox> m_successAlert;
    QPointer<QMessageBox> m_loadErrorAlert;
    QPointer<QMessageBox> m_projectAlert;
    QPointer<QMessageBox> m_saveErrorAlert;
    QPointer<QMessageBox> m_autoMatchAlert;
    QPointer<QMessageBox> m_unsavedAlert;
    QPointer<WarningsSheet> m_batchSheet;
    QPointer<ChooserSheet> m_chooser;
    QPointer<RemapSheet> m_remapSheet;
    QPointer<QMessageBox> m_mediaAlert;
    Subscription m_workspaceChanges;
    Subscription m_documentChanges;
};

} // namespace Quorvane

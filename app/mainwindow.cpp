#include "mainwindow.h"

#include "contentview.h"
#include "qtplatformservices.h"
#include "relinkactions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>

namespace Quorvane {

namespace {

// The Open dialog. A .fcpxmld bundle is a folder outside macOS: choosing it, by double-click or
// by typing its path, opens it rather than browsing into it.
class OpenDialog : public QFileDialog
{
public:
    OpenDialog(QWidget *parent, std::function<void(const QString &)> open)
        : QFileDialog(parent, "Open Final Cut Pro XML"), m_open(std::move(open))
    {
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
            if (ContentView::isAcceptedFile(folder))
                openBundle(folder);
        });
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && QFileInfo(chosen.first()).isDir() && ContentView::isAcceptedFile(chosen.first())) {
            openBundle(chosen.first());
            return;
        }
        QFileDialog::accept();
    }

private:
    void openBundle(const QString &folder)
    {
        QDialog::done(QDialog::Accepted);
        m_open(folder);
    }

    std::function<void(const QString &)> m_open;
};

} // namespace

MainWindow::MainWindow() : m_services(std::make_unique<QtPlatformServices>(this))
{
    setObjectName("mainWindow");
    m_content = new ContentView(*m_services, this);
    connect(m_content, &ContentView::openRequested, this, &MainWindow::chooseFile);
    setCentralWidget(m_content);
    showTitle();
    m_workspaceChanges = m_content->workspace().subscribe([this](const WorkspaceField &field) {
        if (field == WorkspaceField::documentPath || field == WorkspaceField::resultData || field == WorkspaceField::isResultSaved)
            showTitle();
    });

    // No New or New Window: the application has one window.
    QMenu *file = menuBar()->addMenu("&File");
    QAction *open = file->addAction("Open\u2026", this, &MainWindow::chooseFile);
    open->setObjectName("openAction");
    open->setShortcut(QKeySequence::Open);
    // While a relink result exists it can be saved (again), also after a failed save.
    RelinkActions *actions = m_content->actions();
    file->addAction(actions->saveResult());
    file->addSeparator();
    file->addAction(actions->addMediaFolder());
    file->addAction(actions->changeMediaFolder());
    file->addSeparator();
    QAction *close = file->addAction("Close Window", this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
#ifndef Q_OS_MACOS
    // Through the window's close, which asks first when a relink result is unsaved.
    QAction *quit = file->addAction("Quit", this, &QWidget::close);
    quit->setObjectName("quitAction");
    quit->setShortcut(QKeySequence::Quit);
#endif
    QMenu *edit = menuBar()->addMenu("&Edit");
    edit->addAction(actions->undoRelink());
    edit->addSeparator();
    edit->addAction(actions->findInProject());
    edit->addAction(actions->findInEvent());
    QMenu *relink = menuBar()->addMenu("&Relink");
    relink->setObjectName("relinkMenu");
    for (QAction *action : { actions->setTarget(), actions->setReplacement(), actions->addPair(), actions->autoMatch(),
                             actions->compareContent(), actions->chooseReplacement() })
        relink->addAction(action);
    relink->addSeparator();
    for (QAction *action : { actions->executeSinglePair(), actions->executeQueue() })
        relink->addAction(action);
    relink->addSeparator();
    relink->addAction(actions->clearQueue());
    relink->addAction(actions->showChanges());

    QMenu *help = menuBar()->addMenu("&Help");
    QAction *about = help->addAction("About Quorvane", this, [this] { m_content->workspace().setShowAbout(true); });
    about->setMenuRole(QAction::AboutRole);
}

MainWindow::~MainWindow()
{
    m_workspaceChanges.reset();
    delete m_content; // before the services it uses
}

void MainWindow::showTitle()
{
    // "Example Event.fcpxml — Quorvane", with the platform's mark while a result is unsaved.
    const Workspace &workspace = m_content->workspace();
    const std::filesystem::path &path = workspace.documentPath();
    setWindowTitle(path.empty() ? QStringLiteral("Quorvane")
                                : QString::fromStdString(path.filename().string()) + QStringLiteral("[*] \u2014 Quorvane"));
    setWindowFilePath(path.empty() ? QString() : QString::fromStdString(path.string()));
    setWindowModified(workspace.hasUnsavedResult());
}

void MainWindow::changeEvent(QEvent *event)
{
    // Back in the window: a drive may have been mounted or media moved meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_content->workspace().media().checkReachability();
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    Workspace &workspace = m_content->workspace();
    if (m_mayClose || (!workspace.hasUnsavedResult() && workspace.queue().empty())) {
        event->accept();
        return;
    }
    // Asked first; the window closes once the result is saved or the editor lets it go, and the
    // editor lets a queue of pairs not relinked yet go.
    event->ignore();
    workspace.whenResultIsSafe(GuardedAction::quit, [this, &workspace] {
        workspace.whenQueueIsSafe(GuardedAction::quit, [this] {
            m_mayClose = true;
            close();
        });
    });
}

void MainWindow::openFile(const std::filesystem::path &path)
{
    // Asked for by name (command line, Open With, Open…): a file of another kind is refused in
    // words, never with a silent empty window.
    if (ContentView::isAcceptedFile(QString::fromStdString(path.string())))
        m_content->openFile(path);
    else
        m_content->refuseFile(path);
}

void MainWindow::chooseFile()
{
    // An .fcpxmld bundle is a folder: the dialog lets one pick either kind.
    auto *dialog = new OpenDialog(this, [this](const QString &bundle) { openFile(bundle.toStdString()); });
    dialog->setObjectName("openDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter("Final Cut Pro XML (*.fcpxml *.fcpxmld *.fcpmld)");
#ifndef Q_OS_MACOS
    // The macOS panel treats a bundle as one file. Elsewhere Qt's own dialog is used so that a
    // bundle, which is a folder there, can be opened by entering it or typing its path.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
#endif
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &chosen) { openFile(chosen.toStdString()); });
    dialog->open();
}

} // namespace Quorvane

#include "mainwindow.h"

#include "contentview.h"
#include "qtplatformservices.h"
#include "relinkactions.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>

namespace Quorvane {

MainWindow::MainWindow() : m_services(std::make_unique<QtPlatformServices>(this))
{
    setObjectName("mainWindow");
    setWindowTitle("Quorvane");
    m_content = new ContentView(*m_services, this);
    setCentralWidget(m_content);

    // No New or New Window: the application has one window.
    QMenu *file = menuBar()->addMenu("&File");
    QAction *open = file->addAction("Open\u2026", this, &MainWindow::chooseFile);
    open->setObjectName("openAction");
    open->setShortcut(QKeySequence::Open);
    // While a relink result exists it can be saved (again), also after a failed save.
    RelinkActions *actions = m_content->actions();
    file->addAction(actions->saveResult());
    file->addSeparator();
    QAction *close = file->addAction("Close Window", this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
#ifndef Q_OS_MACOS
    QAction *quit = file->addAction("Quit", qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence::Quit);
#endif
    QMenu *edit = menuBar()->addMenu("&Edit");
    edit->addAction(actions->findInProject());
    QMenu *relink = menuBar()->addMenu("&Relink");
    relink->setObjectName("relinkMenu");
    for (QAction *action : { actions->setTarget(), actions->setReplacement(), actions->addPair(), actions->autoMatch() })
        relink->addAction(action);
    relink->addSeparator();
    for (QAction *action : { actions->executeSinglePair(), actions->executeQueue() })
        relink->addAction(action);
    relink->addSeparator();
    relink->addAction(actions->clearQueue());

    QMenu *help = menuBar()->addMenu("&Help");
    QAction *about = help->addAction("About Quorvane", this, [this] { m_content->workspace().setShowAbout(true); });
    about->setMenuRole(QAction::AboutRole);
}

MainWindow::~MainWindow()
{
    delete m_content; // before the services it uses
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
    auto *dialog = new QFileDialog(this, "Open Final Cut Pro XML");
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
    connect(dialog, &QFileDialog::directoryEntered, this, [this, dialog](const QString &folder) {
        // A bundle is a folder: entering it (double-click, or its path typed) opens it.
        if (ContentView::isAcceptedFile(folder)) {
            dialog->close();
            openFile(folder.toStdString());
        }
    });
    dialog->open();
}

} // namespace Quorvane

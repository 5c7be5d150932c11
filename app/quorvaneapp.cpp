/*
 * Sets the application's names, version, icon and quit rule, then makes its one main window. run()
 * shows that window and opens the first argument if there is one. A FileOpen event reaches the
 * same openFile, so both paths refuse files of another kind alike.
 */
#include "quorvaneapp.h"

#include "appdelegate.h"
#include "mainwindow.h"
#include "quorvaneversion.h"

#include <QFileOpenEvent>
#include <QIcon>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is called from this free function.
static void registerAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace Quorvane {

QuorvaneApp::QuorvaneApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName("Quorvane");
    setOrganizationName("Quorvane");
    setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    setDesktopFileName("app.quorvane.Quorvane");
    registerAppResources();
    setWindowIcon(QIcon(":/app/quorvane.svg"));
    AppDelegate::install(*this);
    m_window = std::make_unique<MainWindow>();
}

QuorvaneApp::~QuorvaneApp() = default;

void QuorvaneApp::start()
{
    m_window->show();
    // `quorvane FILE`, as a file manager's Open With passes it.
    const QStringList arguments = QApplication::arguments();
    // Only arguments.at(1) is opened; main has already refused one starting with "--".
    if (arguments.size() > 1)
        m_window->openFile(arguments.at(1).toStdString());
}

int QuorvaneApp::run()
{
    start();
    return exec();
}

bool QuorvaneApp::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        m_window->openFile(static_cast<QFileOpenEvent *>(event)->file().toStdString());
        return true;
    }
    return QApplication::event(event);
}

} // namespace Quorvane

#pragma once

#include <QApplication>

#include <memory>

namespace Quorvane {

class MainWindow;

// The application: one main window for the whole run. A file handed over by the system (the
// command line, Open With, the macOS open-file event) opens in it as a drop would.
class QuorvaneApp : public QApplication
{
    Q_OBJECT
public:
    QuorvaneApp(int &argc, char **argv);
    ~QuorvaneApp() override;

    MainWindow *mainWindow() const { return m_window.get(); }
    // Shows the window and opens the file named on the command line, if any.
    void start();
    // start(), then the event loop until the application quits.
    int run();

protected:
    bool event(QEvent *event) override;

private:
    std::unique_ptr<MainWindow> m_window;
};

} // namespace Quorvane

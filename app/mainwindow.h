#pragma once

#include "observable.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>

namespace Quorvane {

class ContentView;
class QtPlatformServices;

// The one main window: ContentView, and a File menu with Open… but no New.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    ContentView *contentView() const { return m_content; }
    // Opens a file given by the system (command line, Open With, the open-file event).
    void openFile(const std::filesystem::path &path);

protected:
    // Asks before a relink result that was not saved is lost.
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void chooseFile();
    void showTitle();

    std::unique_ptr<QtPlatformServices> m_services;
    ContentView *m_content;
    bool m_mayClose = false;
    Subscription m_workspaceChanges;
};

} // namespace Quorvane

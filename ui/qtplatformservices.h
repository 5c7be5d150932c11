#pragma once

#include "platformservices.h"

class QWidget;

namespace Quorvane {

// The desktop's services with Qt: a window-modal save dialog, QSaveFile, and the default handler.
class QtPlatformServices : public PlatformServices
{
public:
    explicit QtPlatformServices(QWidget *window) : m_window(window) { }

    void showSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                       std::function<void(std::optional<std::filesystem::path>)> done) override;
    void showReportSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                             std::function<void(std::optional<std::filesystem::path>)> done) override;
    std::optional<std::string> writeFile(const std::filesystem::path &path, const std::string &bytes) override;
    void openURL(const std::string &url) override;
    void showFolderPanel(const std::string &title, const std::filesystem::path &start,
                         std::function<void(std::optional<std::filesystem::path>)> done) override;
    // On the application's thread pool; tasks posted back run on the interface thread's event loop.
    void runInBackground(std::function<void(const InterfacePost &post)> work) override;
    std::optional<bool> setting(const std::string &key) const override;
    void setSetting(const std::string &key, bool value) override;

private:
    QWidget *m_window;
};

} // namespace Quorvane

#pragma once

#include "platformservices.h"

class QWidget;

namespace Quorvane {

// The desktop's services with Qt: a window-modal save dialog, QSaveFile, and the default handler.
class QtPlatformServices : public PlatformServices
{
public:
    explicit QtPlatformServices(QWidget *window) : m_window(window) { }

    void showSavePanel(const std::string &proposedName, std::function<void(std::optional<std::filesystem::path>)> done) override;
    void showReportSavePanel(const std::string &proposedName,
                             std::function<void(std::optional<std::filesystem::path>)> done) override;
    std::optional<std::string> writeFile(const std::filesystem::path &path, const std::string &bytes) override;
    void openURL(const std::string &url) override;

private:
    QWidget *m_window;
};

} // namespace Quorvane

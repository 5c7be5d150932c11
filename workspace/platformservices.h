#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Quorvane {

// What the workspace asks of the desktop. The application implements it with Qt; the tests
// replace it with a fake.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // Shows a save panel for one FCPXML file, proposing a name in folder (empty: the panel's
    // own choice); returns at once. done runs later with the chosen file, or nothing when the
    // user cancels.
    virtual void showSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                               std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // The same for a change report, offering CSV and JSON.
    virtual void showReportSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                                     std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // Writes bytes to path atomically (never a half-written file). Returns the reason on failure.
    virtual std::optional<std::string> writeFile(const std::filesystem::path &path, const std::string &bytes) = 0;
    // Opens a link (mailto:, https:) with the system's default handler.
    virtual void openURL(const std::string &url) = 0;
    // Shows a panel choosing one folder, titled title, starting in start when it is given;
    // returns at once. done runs later with the folder, or nothing when the user cancels.
    virtual void showFolderPanel(const std::string &title, const std::filesystem::path &start,
                                 std::function<void(std::optional<std::filesystem::path>)> done)
    {
        (void)title, (void)start;
        done(std::nullopt);
    }
    // Runs work on a worker thread and returns at once (here: runs it now). work must not touch
    // the workspace or the document; it hands results back through post, which runs a task on
    // the interface thread after what runs there now, from any thread, also once this object is
    // gone (here: runs it now).
    using InterfacePost = std::function<void(std::function<void()> task)>;
    // A remembered choice of the user's (an option of the window); nullopt when never set.
    virtual std::optional<bool> setting(const std::string &key) const
    {
        (void)key;
        return std::nullopt;
    }
    virtual void setSetting(const std::string &key, bool value) { (void)key, (void)value; }
    virtual void runInBackground(std::function<void(const InterfacePost &post)> work)
    {
        work([](std::function<void()> task) { task(); });
    }
};

} // namespace Quorvane

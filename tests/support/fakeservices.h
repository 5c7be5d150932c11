#pragma once

#include "platformservices.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::Test {

// Stands in for the desktop: remembers the save panel's proposal until answer() is called,
// keeps written files in memory (or fails them), and records opened links.
class FakeServices : public PlatformServices
{
public:
    void showSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                       std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        proposedNames.push_back(proposedName);
        proposedFolders.push_back(folder);
        pendingAnswer = std::move(done);
    }
    void showReportSavePanel(const std::string &proposedName, const std::filesystem::path &folder,
                             std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        showSavePanel(proposedName, folder, std::move(done));
    }
    std::optional<std::string> writeFile(const std::filesystem::path &path, const std::string &bytes) override
    {
        if (failWrites)
            return std::string("Permission denied");
        written[path] = bytes;
        return std::nullopt;
    }
    void openURL(const std::string &url) override { openedURLs.push_back(url); }
    void showFolderPanel(const std::string &title, const std::filesystem::path &, std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        folderPanelTitles.push_back(title);
        pendingAnswer = std::move(done);
    }
    // Runs work at once, unless holdBackground is set: then it waits for runBackground(), and
    // what it posts waits for runPosted(), as a worker thread and the event loop would.
    void runInBackground(std::function<void(const InterfacePost &post)> work) override
    {
        if (!holdBackground) {
            work([](std::function<void()> task) { task(); });
            return;
        }
        background.push_back(std::move(work));
    }
    void runBackground()
    {
        auto work = std::move(background);
        background.clear();
        for (auto &w : work)
            w([this](std::function<void()> task) { posted.push_back(std::move(task)); });
    }
    void runPosted()
    {
        auto tasks = std::move(posted);
        posted.clear();
        for (auto &task : tasks)
            task();
    }

    void answer(std::optional<std::filesystem::path> chosen)
    {
        auto done = std::move(pendingAnswer);
        done(std::move(chosen));
    }

    std::vector<std::string> proposedNames;
    std::vector<std::filesystem::path> proposedFolders;
    std::function<void(std::optional<std::filesystem::path>)> pendingAnswer;
    std::map<std::filesystem::path, std::string> written;
    std::vector<std::string> openedURLs;
    bool failWrites = false;
    std::vector<std::string> folderPanelTitles;
    bool holdBackground = false;
    std::vector<std::function<void(const InterfacePost &)>> background;
    std::vector<std::function<void()>> posted;
};

} // namespace Quorvane::Test

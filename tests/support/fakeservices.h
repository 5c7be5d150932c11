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
    void showSavePanel(const std::string &proposedName, std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        proposedNames.push_back(proposedName);
        pendingAnswer = std::move(done);
    }
    void showReportSavePanel(const std::string &proposedName, std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        showSavePanel(proposedName, std::move(done));
    }
    std::optional<std::string> writeFile(const std::filesystem::path &path, const std::string &bytes) override
    {
        if (failWrites)
            return std::string("Permission denied");
        written[path] = bytes;
        return std::nullopt;
    }
    void openURL(const std::string &url) override { openedURLs.push_back(url); }

    void answer(std::optional<std::filesystem::path> chosen)
    {
        auto done = std::move(pendingAnswer);
        done(std::move(chosen));
    }

    std::vector<std::string> proposedNames;
    std::function<void(std::optional<std::filesystem::path>)> pendingAnswer;
    std::map<std::filesystem::path, std::string> written;
    std::vector<std::string> openedURLs;
    bool failWrites = false;
};

} // namespace Quorvane::Test

#include "mediaoptions.h"

#include "mediascan.h"

#include <atomic>
#include <ostream>

namespace Quorvane::Cli {

std::optional<std::vector<MediaAsset>> scanMediaOptions(const std::vector<std::string> &folders, const char *command,
                                                        std::ostream &err)
{
    std::vector<MediaAsset> files;
    for (const std::string &folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            err << "quorvane-cli " << command << ": --media names a folder; \u201C" << folder << "\u201D is not one\n";
            return std::nullopt;
        }
        const std::atomic<bool> never = false;
        const MediaScan scan = scanMediaFolders({ folder }, {}, never);
        for (const ProbeFailure &failure : scan.failures)
            err << "quorvane-cli " << command << ": passed over \u201C" << failure.path.string() << "\u201D: " << failure.reason << '\n';
        if (scan.files.empty())
            err << "quorvane-cli " << command << ": \u201C" << folder << "\u201D holds no media file that can be read\n";
        for (const MediaProbe &probe : scan.files)
            files.push_back(fileCandidate(probe));
    }
    return files;
}

std::optional<MediaAsset> fileForPair(const std::string &path, std::string &problem)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "no asset with the identifier \u201C" + path + "\u201D in the document, and no file at that path";
        return std::nullopt;
    }
    const ProbeResult result = probeMediaFile(path);
    if (!result.probe) {
        problem = "the file \u201C" + path + "\u201D cannot be read as media: " + (result.failure ? result.failure->reason : "unknown");
        return std::nullopt;
    }
    return fileCandidate(*result.probe);
}

std::optional<FolderRemap> parseRemap(const std::string &text, std::string &problem)
{
    const size_t at = text.find('=');
    if (at == std::string::npos || at == 0 || at + 1 == text.size()) {
        problem = "--remap expects OLD_FOLDER=NEW_FOLDER, got \u201C" + text + "\u201D";
        return std::nullopt;
    }
    return FolderRemap { text.substr(0, at), text.substr(at + 1) };
}

} // namespace Quorvane::Cli

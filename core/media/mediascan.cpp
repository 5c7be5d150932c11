#include "mediascan.h"

#include "fcpxmltime.h"
#include "fileurl.h"
#include "unicodetext.h"

#include <algorithm>
#include <array>

namespace Quorvane {

namespace {

// What FFmpeg reads and editors shoot or deliver.
bool isMediaExtension(const std::string &extension)
{
    static constexpr std::array<std::string_view, 22> extensions = {
        "mov", "mp4", "m4v", "mxf", "avi", "mts", "m2ts", "mkv", "mpg", "mpeg", "dv", "3gp",
        "wav", "bwf", "aif", "aiff", "mp3", "m4a", "aac", "caf", "flac", "webm",
    };
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Folders that are one document to the desktop: their insides are not media to pick.
bool isBundle(const std::string &extension)
{
    static constexpr std::array<std::string_view, 7> bundles = {
        "fcpbundle", "fcpxmld", "fcpmld", "app", "photoslibrary", "rdc", "imovielibrary",
    };
    return std::find(bundles.begin(), bundles.end(), extension) != bundles.end();
}

std::string extensionOf(const std::filesystem::path &path)
{
    const std::string extension = path.extension().string();
    return extension.empty() ? std::string() : unicodeLowercase(std::string_view(extension).substr(1));
}

} // namespace

std::vector<std::filesystem::path> mediaFilesIn(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (const std::filesystem::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const std::filesystem::path &path = walk->path();
        const std::string name = path.filename().string();
        std::error_code kind;
        const bool isFolder = walk->is_directory(kind);
        if (name.empty() || name.front() == '.' || (isFolder && isBundle(extensionOf(path)))) {
            if (isFolder)
                walk.disable_recursion_pending();
            continue;
        }
        if (!isFolder && walk->is_regular_file(kind) && isMediaExtension(extensionOf(path)))
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

MediaScan scanMediaFolders(const std::vector<std::filesystem::path> &folders,
                           const std::function<void(size_t done, size_t total)> &progress, const std::atomic<bool> &cancel)
{
    std::vector<std::filesystem::path> paths;
    for (const std::filesystem::path &folder : folders) {
        std::vector<std::filesystem::path> found = mediaFilesIn(folder);
        paths.insert(paths.end(), found.begin(), found.end());
    }
    MediaScan scan;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (cancel.load()) {
            scan.isCancelled = true;
            break;
        }
        ProbeResult result = probeMediaFile(paths[i]);
        if (result.probe)
            scan.files.push_back(std::move(*result.probe));
        else if (result.failure)
            scan.failures.push_back(std::move(*result.failure));
        if (progress)
            progress(i + 1, paths.size());
    }
    return scan;
}

MediaAsset fileCandidate(const MediaProbe &probe)
{
    MediaAssetFields fields;
    const std::filesystem::path path = std::filesystem::absolute(probe.path).lexically_normal();
    fields.id = path.string();
    fields.name = path.filename().string();
    fields.start = writeTime(probe.start.value_or(ExactTime()));
    if (probe.duration)
        fields.duration = writeTime(*probe.duration);
    if (probe.frameDuration)
        fields.frameDuration = writeTime(*probe.frameDuration);
    fields.width = probe.width;
    fields.height = probe.height;
    fields.hasVideo = probe.hasVideo;
    fields.hasAudio = probe.hasAudio;
    fields.audioChannels = probe.audioChannels;
    fields.audioRate = probe.audioRate;
    fields.sourceURL = fileURL(path);
    fields.srcPath = path.string();
    fields.isOnDisk = true;
    return MediaAsset(std::move(fields));
}

} // namespace Quorvane

/*
 * Finds the media files below a set of folders, probes each one, and turns a probe into a
 * candidate asset. mediaFilesIn reduces the folders to distinct real paths, walks each one without
 * following links to folders, and sorts what it finds. scanMediaFolders probes that list in order,
 * checks cancel between files, passes the same limits to every probe, and keeps readable files,
 * failures and unreadable folders apart. fileCandidate needs only a MediaProbe and fills
 * MediaAssetFields from it, writing its times as text.
 */
#include "mediascan.h"

#include "fcpxmltime.h"
#include "fileurl.h"
#include "unicodetext.h"

#include <algorithm>
#include <array>
#include <set>

namespace Quorvane {

namespace {

// What FFmpeg reads and editors shoot or deliver: moving pictures, sound and still pictures.
bool isMediaExtension(const std::string &extension)
{
    // Extensions arrive already lowercased by extensionOf, so "CLIP.MOV" matches; a file without
    // an extension gives an empty string, which matches nothing.
    static constexpr std::array<std::string_view, 29> extensions = {
        "mov", "mp4", "m4v", "mxf", "avi", "mts", "m2ts", "mkv", "mpg", "mpeg", "dv", "3gp",
        "wav", "bwf", "aif", "aiff", "mp3", "m4a", "aac", "caf", "flac", "webm",
        "png", "jpg", "jpeg", "tif", "tiff", "bmp", "vob",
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

// The leading dot is dropped before lowercasing, so "A.TIFF" gives "tiff"; an empty extension is
// returned at once, because substr(1) needs at least one character.
std::string extensionOf(const std::filesystem::path &path)
{
    const std::string extension = path.extension().string();
    return extension.empty() ? std::string() : unicodeLowercase(std::string_view(extension).substr(1));
}

// Compares whole components, so "/a/b" holds "/a/b/c" and itself but not "/a/bc". A trailing empty
// component on folder ends the comparison, leaving "/a/b/" to hold what "/a/b" holds.
bool holds(const std::filesystem::path &folder, const std::filesystem::path &path)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            break; // a trailing "/"
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

// The folders by their real paths, each once, none inside another.
std::vector<std::filesystem::path> distinctFolders(const std::vector<std::filesystem::path> &folders, std::vector<ProbeFailure> &unreadable)
{
    std::vector<std::filesystem::path> real;
    for (const std::filesystem::path &folder : folders) {
        std::error_code error;
        std::filesystem::path canonical = std::filesystem::canonical(folder, error);
        if (error) {
            unreadable.push_back({ folder, error.message() });
            continue;
        }
        real.push_back(std::move(canonical));
    }
    // Paths sort by component, so a folder's descendants follow it directly, before any unrelated
    // folder: with "/a", "/a/b", "/a/b" and "/c", the first "/a" stays as back() while both copies
    // of "/a/b" are dropped, and then "/c" is kept.
    std::sort(real.begin(), real.end());
    std::vector<std::filesystem::path> distinct;
    for (const std::filesystem::path &folder : real) {
        if (distinct.empty() || !holds(distinct.back(), folder))
            distinct.push_back(folder);
    }
    return distinct;
}

// Uses an explicit stack of folders rather than recursion, so the depth of the tree does not limit
// the walk. A listing error ends that folder only; the files found before the error stay in found.
void walk(const std::filesystem::path &root, MediaWalk &found)
{
    std::vector<std::filesystem::path> waiting { root };
    while (!waiting.empty()) {
        const std::filesystem::path folder = std::move(waiting.back());
        waiting.pop_back();
        std::error_code error;
        std::filesystem::directory_iterator entries(folder, error);
        for (const std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
            const std::filesystem::path &path = entries->path();
            const std::string name = path.filename().string();
            std::error_code kind;
            // Symbolic links to folders are not followed: they could lead back up the tree.
            const bool isFolder = entries->is_directory(kind) && !entries->is_symlink(kind);
            if (name.empty() || name.front() == '.')
                continue;
            // is_directory and is_regular_file follow links, which is why a link to a folder is
            // excluded above while a link to a regular file counts as a file. A failed status
            // query reads as neither a folder nor a file.
            if (isFolder) {
                if (!isBundle(extensionOf(path)))
                    waiting.push_back(path);
            } else if (isMediaExtension(extensionOf(path)) && entries->is_regular_file(kind)) {
                found.files.push_back(path);
            }
        }
        if (error)
            found.unreadable.push_back({ folder, error.message() });
    }
}

} // namespace

MediaWalk mediaFilesIn(const std::vector<std::filesystem::path> &folders)
{
    MediaWalk found;
    for (const std::filesystem::path &folder : distinctFolders(folders, found.unreadable))
        walk(folder, found);
    // Files from several root folders are interleaved here into a single path order.
    std::sort(found.files.begin(), found.files.end());
    return found;
}

MediaScan scanMediaFolders(const std::vector<std::filesystem::path> &folders,
                           const std::function<void(size_t done, size_t total)> &progress, const std::atomic<bool> &cancel,
                           std::chrono::milliseconds deadline)
{
    MediaWalk walked = mediaFilesIn(folders);
    MediaScan scan;
    scan.unreadableFolders = std::move(walked.unreadable);
    // total is every file found, even when cancel stops the loop early.
    scan.total = walked.files.size();
    const ProbeLimits limits { deadline, &cancel };
    for (size_t i = 0; i < walked.files.size(); ++i) {
        // Cancel is checked before each file and also reported by the probe itself; in either case
        // the loop stops without calling progress for that file.
        if (cancel.load()) {
            scan.isCancelled = true;
            break;
        }
        ProbeResult result = probeMediaFile(walked.files[i], limits);
        if (result.isCancelled) {
            scan.isCancelled = true;
            break;
        }
        if (result.probe)
            scan.files.push_back(std::move(*result.probe));
        else if (result.failure)
            scan.failures.push_back(std::move(*result.failure));
        if (progress)
            progress(i + 1, walked.files.size());
    }
    return scan;
}

MediaAsset fileCandidate(const MediaProbe &probe)
{
    MediaAssetFields fields;
    // absolute and then lexically_normal turn "clips/../a.mov", run from "/w", into "/w/a.mov"; id
    // and srcPath both take this single string.
    const std::filesystem::path path = std::filesystem::absolute(probe.path).lexically_normal();
    fields.id = path.string();
    fields.name = readableText(path.filename().string());
    // Final Cut Pro writes 0s for media without timecode; hasTimecode keeps that apart from a
    // timecode of 00:00:00:00.
    fields.start = writeTime(probe.start.value_or(ExactTime()));
    fields.hasTimecode = probe.start.has_value();
    if (probe.duration)
        fields.duration = writeTime(*probe.duration);
    if (probe.frameDuration)
        fields.frameDuration = writeTime(*probe.frameDuration);
    fields.width = probe.width;
    fields.height = probe.height;
    fields.fieldOrder = probe.fieldOrder;
    fields.colorSpace = probe.colorSpace;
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

#pragma once

#include "fileurl.h"
#include "mediaasset.h"
#include "mediaprobe.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane {

// The media files below folders, walked recursively and sorted: files with a media or still
// picture extension, but not hidden ones, not the insides of bundles (a library, an app, an
// .fcpxmld) and not the sidecars cameras write beside them. The folders are one set by their real
// paths: a folder given twice, or inside another one given, is walked once, and each file is
// named by its folder's real path. A folder that cannot be read, or that vanished during the walk,
// is named in unreadable and the walk goes on with the others.
struct MediaWalk
{
    std::vector<std::filesystem::path> files;
    std::vector<ProbeFailure> unreadable;
};
MediaWalk mediaFilesIn(const std::vector<std::filesystem::path> &folders);

struct MediaScan
{
    std::vector<MediaProbe> files;        // those that could be read, in path order
    std::vector<ProbeFailure> failures;   // those that could not, each with its reason
    std::vector<ProbeFailure> unreadableFolders;
    size_t total = 0;                     // the media files found
    bool isCancelled = false;
};

// Probes the media files below the folders. progress (may be empty) learns after each file how
// many of how many are done; cancel stops the scan, also in the middle of a file; each file has
// deadline to be read. Runs on whatever thread calls it.
MediaScan scanMediaFolders(const std::vector<std::filesystem::path> &folders,
                           const std::function<void(size_t done, size_t total)> &progress, const std::atomic<bool> &cancel,
                           std::chrono::milliseconds deadline = ProbeLimits().deadline);

// A probed file as a candidate replacement: its path is its identity, its name the file's name,
// its times written as FCPXML writes them (start 0s without a timecode, which it marks as having
// none), and it is marked as on disk, with no element and no format in the document yet.
MediaAsset fileCandidate(const MediaProbe &probe);

} // namespace Quorvane

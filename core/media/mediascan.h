#pragma once

#include "fileurl.h"
#include "mediaasset.h"
#include "mediaprobe.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane {

// The media files below a folder, walked recursively and sorted: files with a media extension,
// but not hidden ones, not the insides of bundles (a library, an app, an .fcpxmld) and not the
// sidecars cameras write beside them.
std::vector<std::filesystem::path> mediaFilesIn(const std::filesystem::path &folder);

struct MediaScan
{
    std::vector<MediaProbe> files;        // those that could be read, in path order
    std::vector<ProbeFailure> failures;   // those that could not, each with its reason
    bool isCancelled = false;
};

// Probes the media files below each folder. progress (may be empty) learns after each file how
// many of how many are done; cancel stops the scan between two files. Runs on whatever thread
// calls it.
MediaScan scanMediaFolders(const std::vector<std::filesystem::path> &folders,
                           const std::function<void(size_t done, size_t total)> &progress, const std::atomic<bool> &cancel);

// A probed file as a candidate replacement: its path is its identity, its name the file's name,
// its times written as FCPXML writes them (start 0s without a timecode), and it is marked as on
// disk, with no element and no format in the document yet.
MediaAsset fileCandidate(const MediaProbe &probe);

} // namespace Quorvane

#pragma once

#include "contentcompare.h"
#include "mediaasset.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace Quorvane {

// Where an asset's media may be, without asking the file system: a file on disk itself, else the
// files of its media representations (its original, then the proxy it was cut on, as written).
std::vector<std::filesystem::path> mediaPathsOf(const MediaAsset &asset);
// The first of paths that is a file now.
std::optional<std::filesystem::path> firstFileOf(const std::vector<std::filesystem::path> &paths);

// The media of an asset that can be read now: a file on disk itself, else the first media
// representation of the asset whose file is there (its original, or the proxy it was cut on).
std::optional<std::filesystem::path> readableMediaOf(const MediaAsset &asset);

// A content judge for matching that compares through comparer (which must outlive it). A target
// whose media cannot be read gets evidence that says so, without any comparing.
ContentJudge contentJudge(ContentComparer &comparer);

} // namespace Quorvane

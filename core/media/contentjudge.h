#pragma once

#include "contentcompare.h"
#include "mediaasset.h"

#include <filesystem>
#include <optional>

namespace Quorvane {

// The media of an asset that can be read now: a file on disk itself, else the first media
// representation of the asset whose file is there (its original, or the proxy it was cut on).
std::optional<std::filesystem::path> readableMediaOf(const MediaAsset &asset);

// A content judge for matching that compares through comparer (which must outlive it). A target
// whose media cannot be read gets evidence that says so, without any comparing.
ContentJudge contentJudge(ContentComparer &comparer);

} // namespace Quorvane

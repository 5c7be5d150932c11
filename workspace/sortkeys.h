#pragma once

#include "mediaasset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane {

// The base order of the project table.
enum class TimelineSortMode { chronological, status };

// "Timeline Order", "Offline First".
std::string_view timelineSortModeText(TimelineSortMode mode);
std::optional<TimelineSortMode> timelineSortModeFromText(std::string_view text);
inline constexpr TimelineSortMode allTimelineSortModes[] = { TimelineSortMode::chronological, TimelineSortMode::status };

// The text attributes of MediaAsset a table column sorts by: each column sorts by the text it shows.
enum class AssetAttribute { displayName, fileExtension, durationFrames, resolution, frameRateDisplay };

std::string attributeText(const MediaAsset &asset, AssetAttribute attribute);

// One column of a sort: texts compared by their Unicode values (not in the locale's order).
struct SortKey
{
    AssetAttribute attribute = AssetAttribute::displayName;
    bool ascending = true;
    bool operator==(const SortKey &) const = default;
};

// Sorts assets by keys, stably: rows equal on every key keep their order. Each asset's texts
// are computed once per call.
void sortAssets(std::vector<MediaAsset> &assets, const std::vector<SortKey> &keys);

} // namespace Quorvane

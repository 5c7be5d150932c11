/*
 * Maps the project table's base sort modes to their menu texts and back, and sorts media assets by
 * a list of column keys. sortAssets first computes, for each key, either a text or a numeric
 * length for every asset. It then orders indices with a stable sort that tries the keys in turn.
 * Finally it moves the assets into that order.
 */
#include "sortkeys.h"

#include <algorithm>
#include <numeric>

namespace Quorvane {

std::string_view timelineSortModeText(TimelineSortMode mode)
{
    switch (mode) {
    case TimelineSortMode::chronological: return "Timeline Order";
    case TimelineSortMode::status: return "Offline First";
    }
    // Reached only for a value outside the enum; the empty view it returns matches no mode's text.
    return {};
}

std::optional<TimelineSortMode> timelineSortModeFromText(std::string_view text)
{
    // Reverse lookup by exact comparison with each mode's text; any other text gives nullopt.
    for (TimelineSortMode mode : allTimelineSortModes) {
        if (timelineSortModeText(mode) == text)
            return mode;
    }
    return std::nullopt;
}

std::string attributeText(const MediaAsset &asset, AssetAttribute attribute)
{
    switch (attribute) {
    case AssetAttribute::displayName: return asset.displayName();
    case AssetAttribute::fileExtension: return asset.fileExtension();
    case AssetAttribute::durationFrames: return asset.durationFrames();
    case AssetAttribute::resolution: return asset.resolution();
    case AssetAttribute::frameRateDisplay: return asset.frameRateDisplay();
    }
    return {};
}

void sortAssets(std::vector<MediaAsset> &assets, const std::vector<SortKey> &keys)
{
    // With no keys, or fewer than two assets, the vector is left untouched.
    if (keys.empty() || assets.size() < 2)
        return;
    // texts[k][i]: key k's text of asset i. std::string compares bytes as unsigned, which for
    // UTF-8 is the order of the Unicode values. Durations compare by length (152 before 1,000
    // frames), those without one ("--") first.
    std::vector<std::vector<std::string>> texts(keys.size());
    std::vector<std::vector<double>> lengths(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        // Duration is the one attribute sorted by number (durationSeconds). "--" becomes -1, so it
        // sorts below every real length.
        const bool byLength = keys[k].attribute == AssetAttribute::durationFrames;
        for (const MediaAsset &asset : assets) {
            if (byLength)
                lengths[k].push_back(asset.durationFrames() == "--" ? -1.0 : asset.durationSeconds());
            else
                texts[k].push_back(attributeText(asset, keys[k].attribute));
        }
    }
    std::vector<size_t> order(assets.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            int c = 0;
            // A key's lengths vector is filled only for the duration key, so whether it is empty
            // tells which comparison to use.
            if (!lengths[k].empty())
                c = lengths[k][a] < lengths[k][b] ? -1 : lengths[k][a] > lengths[k][b] ? 1 : 0;
            else
                c = texts[k][a].compare(texts[k][b]);
            // The first key that differs decides, and a descending key flips the result. When
            // every key is equal the comparator returns false, so stable_sort keeps the earlier
            // row first.
            if (c != 0)
                return keys[k].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<MediaAsset> sorted;
    sorted.reserve(assets.size());
    // order is a permutation, so each asset is moved out exactly once before assets is replaced.
    for (size_t i : order)
        sorted.push_back(std::move(assets[i]));
    assets = std::move(sorted);
}

} // namespace Quorvane

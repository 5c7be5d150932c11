#pragma once

#include "fcpxmldocument.h"
#include "usecoverage.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// The media an asset's uses read, from the first use's first frame to the last one's end, and how
// an editor counts it: at the asset's frame rate (the project's for sound alone), drop-frame where
// the clips count so. nullopt when nothing uses it or no rate is known.
struct UsedSpan
{
    MediaRange range;
    ExactTime frameDuration;
    bool isDropFrame = false;
};
std::optional<UsedSpan> usedSpanOf(const FCPXMLDocument &document, const MediaAsset &asset);
// The same from the asset's use ranges (useRanges) the caller has already.
std::optional<UsedSpan> usedSpanOf(const FCPXMLDocument &document, const MediaAsset &asset, const std::vector<MediaRange> &ranges);

// "10:00:00:00–10:00:20:00" for a stretch of media at a rate; nullopt when it cannot be written.
std::optional<std::string> timecodeRangeText(const MediaRange &range, const ExactTime &frameDuration, bool dropFrame);

// The span an asset's uses read, as timecode; nullopt as for usedSpanOf.
std::optional<std::string> usedTimecodeRange(const FCPXMLDocument &document, const MediaAsset &asset);

} // namespace Quorvane

#pragma once

#include "exacttime.h"
#include "fcpxmldocument.h"
#include "matchpair.h"

#include <optional>
#include <vector>

namespace Quorvane {

// Whether the replacement's frame rate may take the source's place: the same frame duration, the
// same rate (rounded to three decimals), or 25 with 50 and 30 with 60.
bool fpsCompatible(const MediaAsset &source, const MediaAsset &replacement);

// The replacement's media start minus the source's, exactly: what the timecode fix moves a clip's
// media by. nullopt when a `start` does not read.
std::optional<ExactTime> startDifference(const MediaAsset &source, const MediaAsset &replacement);

// The findings of a pair that its uses do not decide, in their fixed order: frame rate (hard),
// format (soft when the replacement's is defined, else hard), timecode, length, then audio: fewer
// channels, another rate (soft).
std::vector<ReplaceWarning> pairChecks(const FCPXMLDocument &document, const MediaAsset &source,
                                       const MediaAsset &replacement);

} // namespace Quorvane

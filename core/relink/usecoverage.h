#pragma once

#include "exacttime.h"
#include "matchpair.h"
#include "xmltree.h"

#include <optional>
#include <vector>

namespace Quorvane {

// How the media ranges that a pair's uses read lie in the replacement's media.
struct UseCoverage
{
    int evaluated = 0;        // uses with a readable range
    int outside = 0;          // of those, ranges not wholly inside the replacement's media
    bool anyOverlaps = false; // some range shares at least part of the replacement's media
};

// Each use reads [start, start + duration) of its media, after the shift when there is one;
// a retimed use reads the span of its `timeMap` values. Uses without a `duration`, and every
// use when the replacement asset's `duration` is missing or 0s (stills, generators), are not
// evaluated.
UseCoverage coverageOf(const std::vector<XmlElement> &uses, const XmlElement &replacementAsset,
                       const std::optional<ExactTime> &shift);

// The coverage findings of a pair: a soft warning when some ranges fall
// outside the replacement's media, a hard block when none overlaps it.
void appendCoverageWarnings(std::vector<ReplaceWarning> &warnings, const UseCoverage &coverage);

} // namespace Quorvane

#pragma once

#include "exacttime.h"
#include "fcpxmldocument.h"
#include "matchpair.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Quorvane {

// A time attribute as the relink sees it: the value it will write where it writes one, else the
// tree's (a missing attribute reads as 0s); nullopt when it does not read.
using TimeLookup = std::function<std::optional<ExactTime>(const XmlElement &, std::string_view)>;

// A stretch of media time, from first up to end.
struct MediaRange
{
    ExactTime first;
    ExactTime end;
};

// The media a timeline element reads of its asset: its `start` up to `start + duration`, where
// the duration is timeline time scaled by a `conform-rate` (a 25 fps clip conformed to 24 fps
// reads duration x 24/25 of its media), mapped through its `timeMap` when it is retimed (linear
// between `timept`s), widened by a split edit's `audioStart`/`audioDuration` and by the handles
// that a transition next to it uses, and, for the `video`/`audio` of a `clip`, only the part the
// clip plays. nullopt when it cannot be told (no `duration`, a value that does not read).
std::optional<MediaRange> mediaRangeOf(const XmlElement &use, const TimeLookup &time, const FCPXMLDocument &document);

// What an asset holds: its media from `start` for `duration`, and how far a use may reach past
// either end and still count as inside: less than one audio sample at its `audioRate`, or one
// frame at its rate when it has no audio (Final Cut Pro rounds clip lengths to those). nullopt
// when it has no usable `duration` (stills, generators): then no use is judged against it.
struct MediaExtent
{
    ExactTime first;
    ExactTime end;
    ExactTime tolerance;
};
std::optional<MediaExtent> mediaExtentOf(const MediaAsset &asset);

// How a pair's uses lie in its replacement's media.
struct UseCoverage
{
    int evaluated = 0;        // uses with a known range
    int outside = 0;          // of those, ranges not wholly inside the media
    bool anyOverlaps = false; // some range shares at least part of the media
};
void addToCoverage(UseCoverage &coverage, const MediaRange &range, const MediaExtent &extent);

// The coverage findings of a pair: a soft warning when some ranges fall outside the replacement's
// media, a hard block when none overlaps it.
void appendCoverageWarnings(std::vector<ReplaceWarning> &warnings, const UseCoverage &coverage);

} // namespace Quorvane

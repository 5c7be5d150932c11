#pragma once

#include "exacttime.h"
#include "fcpxmldocument.h"
#include "usecoverage.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// A candidate's length against a target's: equal within one frame at the target's rate (two
// without a length, such as stills, are equal).
enum class LengthFit { equal, longer, shorter, unknown };
LengthFit lengthFit(const MediaAsset &target, const MediaAsset &candidate);

// What an asset's uses read of its media, as the tree has them.
std::vector<MediaRange> useRanges(const FCPXMLDocument &document, const std::string &assetID);

// How ranges moved by shift lie in a media extent.
UseCoverage coverageOf(const std::vector<MediaRange> &ranges, const MediaExtent &extent, const ExactTime &shift);

// Which of a pair's times hold: its uses' media times as they are (keep), moved by the difference
// of the two media starts (shift), or neither clearly (unsure).
enum class AlignmentKind { keep, shift, unsure };
struct Alignment
{
    AlignmentKind kind = AlignmentKind::unsure;
    std::optional<ExactTime> delta; // the replacement's start minus the source's
};

// Keep when the starts are equal; shift when the two are of equal length (the same media with
// another start); when both have timecode, keep when every use lies within the replacement's
// media as it is and shift when they lie within it only when moved; else unsure. An effects shot delivered with handles and a
// trimmed or consolidated copy keep; a proxy with its own timecode origin shifts.
Alignment alignmentOf(const FCPXMLDocument &document, const MediaAsset &source, const MediaAsset &replacement);

std::string alignmentKey(AlignmentKind kind);

} // namespace Quorvane

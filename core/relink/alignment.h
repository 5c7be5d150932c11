#pragma once

#include "exacttime.h"
#include "contentevidence.h"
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
    std::optional<ExactTime> delta; // how far the uses' media times move: the replacement's start
                                    // minus the source's, or what comparing content found
    ContentAlignment by = ContentAlignment::none; // found by picture or sound, not by timecode
};

// The move content found: the candidate's media time of the source's first frame minus the
// source's start; nullopt unless the content is the same and placed it.
std::optional<ExactTime> contentDelta(const MediaAsset &source, const std::optional<ContentEvidence> &content);

// Keep when the starts are equal; shift when the two are of equal length (the same media with
// another start); when both have timecode, keep when every use lies within the replacement's
// media as it is and shift when they lie within it only when moved; else unsure. An effects shot delivered with handles and a
// trimmed or consolidated copy keep; a proxy with its own timecode origin shifts.
// Where content placed the source's media in the replacement (a proxy trimmed from its original, a
// file without timecode, a timecode that lies), that decides: keep when it is where it was, else
// shift by what content found.
Alignment alignmentOf(const FCPXMLDocument &document, const MediaAsset &source, const MediaAsset &replacement,
                      const std::optional<ContentEvidence> &content = std::nullopt);

std::string alignmentKey(AlignmentKind kind);

} // namespace Quorvane

#include "alignment.h"

#include "fcpxmltime.h"
#include "pairchecks.h"

namespace Quorvane {

// What the target's uses read of its media, as the tree has them.
std::vector<MediaRange> useRanges(const FCPXMLDocument &document, const std::string &assetID)
{
    const TimeLookup time = [](const XmlElement &element, std::string_view attribute) { return timeAttribute(element, attribute); };
    std::vector<MediaRange> ranges;
    for (const AssetReference &reference : document.referencesTo(assetID)) {
        if (const auto range = mediaRangeOf(reference.element, time, document))
            ranges.push_back(*range);
    }
    return ranges;
}

UseCoverage coverageOf(const std::vector<MediaRange> &ranges, const MediaExtent &extent, const ExactTime &shift)
{
    UseCoverage result;
    for (const MediaRange &range : ranges) {
        const auto first = range.first.plus(shift);
        const auto end = range.end.plus(shift);
        if (first && end)
            addToCoverage(result, MediaRange { *first, *end }, extent);
    }
    return result;
}

// Equal within one frame at the target's rate (the candidate's when the target has none).
LengthFit lengthFit(const MediaAsset &target, const MediaAsset &candidate)
{
    const auto t = target.durationTime();
    const auto c = candidate.durationTime();
    const bool targetHasLength = t && !t->isZero();
    const bool candidateHasLength = c && !c->isZero();
    // Stills and generators have no length; two of them are alike in that.
    if (!targetHasLength || !candidateHasLength)
        return targetHasLength == candidateHasLength ? LengthFit::equal : LengthFit::unknown;
    auto frame = target.frameDurationTime();
    if (!frame || !(ExactTime() < *frame))
        frame = candidate.frameDurationTime();
    const auto difference = c->minus(*t);
    if (!difference)
        return LengthFit::unknown;
    const ExactTime magnitude = difference->isNegative() ? difference->negated() : *difference;
    const bool isEqual = frame && ExactTime() < *frame ? magnitude < *frame : magnitude.isZero();
    if (isEqual)
        return LengthFit::equal;
    return difference->isNegative() ? LengthFit::shorter : LengthFit::longer;
}

std::optional<ExactTime> contentDelta(const MediaAsset &source, const std::optional<ContentEvidence> &content)
{
    if (!content || !content->isSame() || !content->offset)
        return std::nullopt;
    const auto start = source.startTime();
    return start ? content->offset->minus(*start) : std::nullopt;
}

Alignment alignmentOf(const FCPXMLDocument &document, const MediaAsset &source, const MediaAsset &replacement,
                      const std::optional<ContentEvidence> &content)
{
    Alignment alignment;
    if (const auto found = contentDelta(source, content)) {
        alignment.delta = found;
        alignment.kind = found->isZero() ? AlignmentKind::keep : AlignmentKind::shift;
        alignment.by = content->alignedBy;
        return alignment;
    }
    alignment.delta = startDifference(source, replacement);
    if (!alignment.delta)
        return alignment;
    if (alignment.delta->isZero()) {
        alignment.kind = AlignmentKind::keep;
        return alignment;
    }
    // Equal length with another start is the same media with another origin (a proxy's own
    // timecode, a copy that another application gave a new start).
    if (lengthFit(source, replacement) == LengthFit::equal) {
        alignment.kind = AlignmentKind::shift;
        return alignment;
    }
    // Without timecode on both sides, where the clips lie in the other media is not told by it.
    if (!source.timecodeStart() || !replacement.timecodeStart())
        return alignment;
    const auto extent = mediaExtentOf(replacement);
    const std::vector<MediaRange> ranges = useRanges(document, source.id());
    if (!extent || ranges.empty())
        return alignment;
    const UseCoverage asTheyAre = coverageOf(ranges, *extent, ExactTime());
    if (asTheyAre.evaluated > 0 && asTheyAre.outside == 0) {
        alignment.kind = AlignmentKind::keep;
        return alignment;
    }
    const UseCoverage moved = coverageOf(ranges, *extent, *alignment.delta);
    if (moved.evaluated > 0 && moved.outside == 0)
        alignment.kind = AlignmentKind::shift;
    return alignment;
}

std::string alignmentKey(AlignmentKind kind)
{
    switch (kind) {
    case AlignmentKind::keep: return "keep";
    case AlignmentKind::shift: return "shift";
    case AlignmentKind::unsure: return "unsure";
    }
    return "";
}

} // namespace Quorvane

// The stretch of media a timeline uses, as the editor reads it in timecode.

#include "usedrange.h"

#include "alignment.h"
#include "fcpxmltime.h"
#include "timelineposition.h"

namespace Quorvane {

namespace {

// nullopt when there is no sequence, it names no format, or the format's frame duration does not
// read.
std::optional<ExactTime> projectFrameDuration(const FCPXMLDocument &document)
{
    const XmlElement &sequence = document.sequence();
    const auto formatID = sequence ? sequence.attribute("format") : std::nullopt;
    const auto written = formatID ? document.formatFrameDuration(*formatID) : std::nullopt;
    return written ? readTime(*written) : std::nullopt;
}

} // namespace

std::optional<UsedSpan> usedSpanOf(const FCPXMLDocument &document, const MediaAsset &asset)
{
    return usedSpanOf(document, asset, useRanges(document, asset.id()));
}

std::optional<UsedSpan> usedSpanOf(const FCPXMLDocument &document, const MediaAsset &asset, const std::vector<MediaRange> &ranges)
{
    // The asset's own rate comes first; a missing or non-positive one falls back to the project's.
    auto rate = asset.frameDurationTime();
    if (!rate || !(ExactTime() < *rate))
        rate = projectFrameDuration(document);
    // No ranges means no span, as does a rate still unusable after the fallback.
    if (ranges.empty() || !rate || !(ExactTime() < *rate))
        return std::nullopt;
    // Seeded from the first range and widened to cover all of them, gaps included: 10–20s and
    // 25–30s give 10–30s.
    UsedSpan span { ranges.front(), *rate, false };
    for (const MediaRange &range : ranges) {
        span.range.first = std::min(span.range.first, range.first);
        span.range.end = std::max(span.range.end, range.end);
    }
    // One reference counting in drop frame is enough to show the whole span in drop frame.
    for (const AssetReference &reference : document.referencesTo(asset.id()))
        span.isDropFrame = span.isDropFrame || countsInDropFrame(reference.element);
    return span;
}

std::optional<std::string> timecodeRangeText(const MediaRange &range, const ExactTime &frameDuration, bool dropFrame)
{
    const auto first = timecodeText(range.first, frameDuration, dropFrame);
    const auto end = timecodeText(range.end, frameDuration, dropFrame);
    // If either end does not convert, no range text is given.
    if (!first || !end)
        return std::nullopt;
    return *first + "\u2013" + *end;
}

// The span and its text computed in one step, from all of the asset's use ranges.
std::optional<std::string> usedTimecodeRange(const FCPXMLDocument &document, const MediaAsset &asset)
{
    const auto span = usedSpanOf(document, asset);
    return span ? timecodeRangeText(span->range, span->frameDuration, span->isDropFrame) : std::nullopt;
}

} // namespace Quorvane

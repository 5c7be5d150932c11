#include "usecoverage.h"

#include "timelineshift.h"

namespace Quorvane {

namespace {

struct Range
{
    ExactTime first;
    ExactTime end;
};

std::optional<ExactTime> shifted(const std::optional<ExactTime> &value, const std::optional<ExactTime> &shift)
{
    if (!value || !shift)
        return value;
    return value->plus(*shift);
}

// The media range a use reads; nullopt when it cannot be told.
std::optional<Range> mediaRange(const XmlElement &use, const std::optional<ExactTime> &shift)
{
    if (const XmlElement timeMap = use.firstChild("timeMap")) {
        std::optional<Range> span;
        for (const XmlElement &point : timeMap.children("timept")) {
            if (!point.hasAttribute("value"))
                continue;
            const auto value = shifted(timeAttribute(point, "value"), shift);
            if (!value)
                return std::nullopt;
            if (!span)
                span = Range { *value, *value };
            else if (*value < span->first)
                span->first = *value;
            else if (span->end < *value)
                span->end = *value;
        }
        return span;
    }
    if (!use.hasAttribute("duration"))
        return std::nullopt;
    const auto start = shifted(timeAttribute(use, "start"), shift);
    const auto duration = timeAttribute(use, "duration");
    const auto end = start && duration ? start->plus(*duration) : std::nullopt;
    if (!end)
        return std::nullopt;
    return Range { *start, *end };
}

} // namespace

UseCoverage coverageOf(const std::vector<XmlElement> &uses, const XmlElement &replacementAsset,
                       const std::optional<ExactTime> &shift)
{
    UseCoverage coverage;
    const auto mediaStart = timeAttribute(replacementAsset, "start");
    const auto mediaDuration = replacementAsset.hasAttribute("duration")
            ? timeAttribute(replacementAsset, "duration") : std::nullopt;
    if (!mediaStart || !mediaDuration || mediaDuration->isZero())
        return coverage;
    const auto mediaEnd = mediaStart->plus(*mediaDuration);
    if (!mediaEnd)
        return coverage;

    for (const XmlElement &use : uses) {
        const auto range = mediaRange(use, shift);
        if (!range)
            continue;
        ++coverage.evaluated;
        if (range->first < *mediaStart || *mediaEnd < range->end)
            ++coverage.outside;
        // A retimed use's span may be a single point: it overlaps when it lies in the media.
        const bool overlaps = range->first < *mediaEnd
                && (*mediaStart < range->end || (range->first == range->end && *mediaStart <= range->first));
        coverage.anyOverlaps = coverage.anyOverlaps || overlaps;
    }
    return coverage;
}

void appendCoverageWarnings(std::vector<ReplaceWarning> &warnings, const UseCoverage &coverage)
{
    if (coverage.evaluated == 0)
        return;
    if (!coverage.anyOverlaps) {
        warnings.emplace_back("No use of this clip lies within the replacement's media \u2014 FCP will reject the relink.", true);
    } else if (coverage.outside > 0) {
        warnings.emplace_back(std::to_string(coverage.outside) + " of " + std::to_string(coverage.evaluated)
                                      + " uses fall outside the replacement's media \u2014 those clips will show missing frames.",
                              false);
    }
}

} // namespace Quorvane

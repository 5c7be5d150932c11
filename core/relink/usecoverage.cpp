// Which media a use reads. A timeline element's `start` is the origin of its local time, which is
// the media time of what it plays; its `duration` is time of the timeline it sits on, so a clip
// conformed to another rate reads a different length of media than it lasts.

#include "usecoverage.h"

#include "fcpxmltime.h"
#include "timelineshift.h"

#include <algorithm>

namespace Quorvane {

namespace {

using Time = std::optional<ExactTime>;

ExactTime fraction(Int128 numerator, Int128 denominator)
{
    return *ExactTime::make(numerator, denominator);
}

Time add(const Time &a, const Time &b)
{
    return a && b ? a->plus(*b) : std::nullopt;
}

Time subtract(const Time &a, const Time &b)
{
    return a && b ? a->minus(*b) : std::nullopt;
}

Time multiply(const Time &a, const Time &b)
{
    return a && b ? a->times(*b) : std::nullopt;
}

// A conform-rate's `srcFrameRate` as frames per second (the DTD's list; 23.98 is 24000/1001).
Time sourceFrameRate(std::string_view text)
{
    if (text == "23.98")
        return fraction(24000, 1001);
    if (text == "29.97")
        return fraction(30000, 1001);
    if (text == "47.95")
        return fraction(48000, 1001);
    if (text == "59.94")
        return fraction(60000, 1001);
    return readTime(text);
}

// The frame duration of the timeline an element sits on: its nearest `sequence` or `multicam`
// (a compound or multicam clip's own), or a `spine` that names a format.
Time timelineFrameDuration(const XmlElement &element, const FCPXMLDocument &document)
{
    for (XmlElement up = element.parent(); up; up = up.parent()) {
        if (up.hasName("sequence") || up.hasName("multicam") || (up.hasName("spine") && up.hasAttribute("format"))) {
            const auto format = up.attribute("format");
            const auto frameDuration = format ? document.formatFrameDuration(*format) : std::nullopt;
            return frameDuration ? readTime(*frameDuration) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Media seconds per second of timeline. Under a `conform-rate` that scales, Final Cut Pro plays
// each media frame as one timeline frame when the two rates are close (25 fps media in a 24 fps
// timeline reads 24/25 of a second per second); rates further apart (23.98 in 50) keep real time
// and drop or repeat frames instead, as the exports show.
Time conformFactor(const XmlElement &element, const FCPXMLDocument &document)
{
    const ExactTime one = fraction(1, 1);
    const XmlElement conform = element.firstChild("conform-rate");
    if (!conform || conform.attribute("scaleEnabled") == std::optional<std::string_view>("0"))
        return one;
    const auto source = conform.attribute("srcFrameRate");
    const Time mediaRate = source ? sourceFrameRate(*source) : std::nullopt;
    const Time frameDuration = timelineFrameDuration(element, document);
    if (!mediaRate || !frameDuration || mediaRate->isZero() || frameDuration->isZero())
        return one; // nothing says otherwise: the clip plays at its own rate
    // (1 / frameDuration) / mediaRate
    const Time product = frameDuration->times(*mediaRate);
    const Time factor = product ? one.dividedBy(*product) : std::nullopt;
    if (!factor)
        return std::nullopt;
    const double ratio = factor->seconds();
    return ratio >= 0.95 && ratio <= 1.05 ? factor : one;
}

struct Handles
{
    ExactTime before;
    ExactTime after;
};

// The timeline time a transition next to a spine item takes from before its start and after its
// end: the part of the transition that lies outside the item.
Handles transitionHandles(const XmlElement &item, const TimeLookup &time)
{
    Handles handles;
    const XmlElement spine = item.parent();
    if (!spine || !spine.hasName("spine"))
        return handles;
    const XmlElement previous = item.previousSibling();
    const XmlElement next = item.nextSibling();
    const bool before = previous && previous.hasName("transition");
    const bool after = next && next.hasName("transition");
    if (!before && !after)
        return handles;
    const Time offset = time(item, "offset");
    const Time end = add(offset, time(item, "duration"));
    if (!end)
        return handles;
    if (before) {
        const Time reach = subtract(offset, time(previous, "offset"));
        if (reach && ExactTime() < *reach)
            handles.before = *reach;
    }
    if (after) {
        const Time reach = subtract(add(time(next, "offset"), time(next, "duration")), end);
        if (reach && ExactTime() < *reach)
            handles.after = *reach;
    }
    return handles;
}

// A time through a `timeMap`: linear between its `timept`s (time -> value), continued along the
// first or last segment outside them.
Time mapThrough(const std::vector<std::pair<ExactTime, ExactTime>> &points, const ExactTime &t)
{
    if (points.size() == 1)
        return points.front().second;
    size_t segment = 0;
    while (segment + 2 < points.size() && !(t < points[segment + 1].first))
        ++segment;
    const auto &[t0, v0] = points[segment];
    const auto &[t1, v1] = points[segment + 1];
    const Time span = t1.minus(t0);
    if (!span || span->isZero())
        return v0;
    const Time rise = v1.minus(v0);
    const Time slope = rise ? rise->dividedBy(*span) : std::nullopt;
    return add(v0, multiply(subtract(t, t0), slope));
}

// A local range as media time: through the element's `timeMap` when it has one.
std::optional<MediaRange> throughTimeMap(const XmlElement &element, const MediaRange &local, const TimeLookup &time)
{
    const XmlElement timeMap = element.firstChild("timeMap");
    if (!timeMap)
        return local;
    std::vector<std::pair<ExactTime, ExactTime>> points;
    for (const XmlElement &point : timeMap.children("timept")) {
        const Time t = time(point, "time");
        const Time v = time(point, "value");
        if (!t || !v)
            return std::nullopt;
        points.emplace_back(*t, *v);
    }
    if (points.empty())
        return local;
    const Time first = mapThrough(points, local.first);
    const Time end = mapThrough(points, local.end);
    if (!first || !end)
        return std::nullopt;
    // A map that holds or reverses reads the extremes of the points inside the range too.
    MediaRange range { std::min(*first, *end), std::max(*first, *end) };
    for (const auto &[t, v] : points) {
        if (local.first < t && t < local.end) {
            range.first = std::min(range.first, v);
            range.end = std::max(range.end, v);
        }
    }
    return range;
}

bool isComponent(const XmlElement &element)
{
    const XmlElement parent = element.parent();
    return (element.hasName("video") || element.hasName("audio"))
            && (parent.hasName("clip") || parent.hasName("video") || parent.hasName("audio"));
}

// The part of an element's local time that plays, before its `timeMap`: its own range with the
// handles of a transition next to it, and for a clip's component only what the clip plays.
// core, when given, receives the range without the handles.
std::optional<MediaRange> playedLocal(const XmlElement &element, const TimeLookup &time, const FCPXMLDocument &document,
                                      std::optional<MediaRange> *core = nullptr)
{
    if (!element.hasAttribute("duration"))
        return std::nullopt;
    const Time start = time(element, "start");
    const Time duration = time(element, "duration");
    const Time factor = conformFactor(element, document);
    const Time end = add(start, multiply(duration, factor));
    if (!end)
        return std::nullopt;
    MediaRange own { *start, *end };
    if (core)
        *core = own;
    const Handles handles = transitionHandles(element, time);
    const Time first = subtract(own.first, multiply(handles.before, factor));
    const Time last = add(own.end, multiply(handles.after, factor));
    if (!first || !last)
        return std::nullopt;
    own = { *first, *last };
    if (!isComponent(element))
        return own;

    // A clip's component plays where the clip does: the clip's played range in the time its
    // children are placed in, cut to where the component sits (a component that reaches an edge of
    // the clip plays on into the clip's handles).
    const XmlElement parent = element.parent();
    std::optional<MediaRange> parentCore;
    const auto parentPlayed = playedLocal(parent, time, document, &parentCore);
    const auto played = parentPlayed ? throughTimeMap(parent, *parentPlayed, time) : std::nullopt;
    const auto playedCore = parentCore ? throughTimeMap(parent, *parentCore, time) : std::nullopt;
    const Time offset = time(element, "offset");
    const Time placedEnd = add(offset, duration);
    if (!played || !playedCore || !placedEnd)
        return std::nullopt;
    MediaRange visible = *played;
    if (playedCore->first < *offset)
        visible.first = std::max(visible.first, *offset);
    if (*placedEnd < playedCore->end)
        visible.end = std::min(visible.end, *placedEnd);
    if (visible.end < visible.first)
        return MediaRange { own.first, own.first };
    // From the clip's time to the component's: start + (t - offset) x factor.
    const Time localFirst = add(start, multiply(subtract(visible.first, offset), factor));
    const Time localEnd = add(start, multiply(subtract(visible.end, offset), factor));
    if (!localFirst || !localEnd)
        return std::nullopt;
    return MediaRange { *localFirst, *localEnd };
}

} // namespace

std::optional<MediaRange> mediaRangeOf(const XmlElement &use, const TimeLookup &time, const FCPXMLDocument &document)
{
    const auto played = playedLocal(use, time, document);
    if (!played)
        return std::nullopt;
    auto range = throughTimeMap(use, *played, time);
    if (!range || use.firstChild("timeMap"))
        return range;

    // A split edit reads its audio from `audioStart` for `audioDuration` (or its duration).
    if (use.hasAttribute("audioStart") || use.hasAttribute("audioDuration")) {
        const Time audioStart = use.hasAttribute("audioStart") ? time(use, "audioStart") : time(use, "start");
        const Time audioDuration = use.hasAttribute("audioDuration") ? time(use, "audioDuration") : time(use, "duration");
        const Time audioEnd = add(audioStart, multiply(audioDuration, conformFactor(use, document)));
        if (!audioEnd)
            return std::nullopt;
        range->first = std::min(range->first, *audioStart);
        range->end = std::max(range->end, *audioEnd);
    }
    return range;
}

std::optional<MediaExtent> mediaExtentOf(const MediaAsset &asset)
{
    const auto start = asset.startTime();
    const auto duration = asset.durationTime();
    if (!start || !duration || !(ExactTime() < *duration))
        return std::nullopt;
    const auto end = start->plus(*duration);
    if (!end)
        return std::nullopt;
    MediaExtent extent { *start, *end, ExactTime() };
    if (asset.hasAudio() && asset.audioRate())
        extent.tolerance = fraction(1, *asset.audioRate());
    else if (const auto frame = asset.frameDurationTime(); frame && ExactTime() < *frame)
        extent.tolerance = *frame;
    return extent;
}

void addToCoverage(UseCoverage &coverage, const MediaRange &range, const MediaExtent &extent)
{
    ++coverage.evaluated;
    // Inside means within the media, short of one tolerance past either end.
    const auto lowest = extent.first.minus(extent.tolerance);
    const auto highest = extent.end.plus(extent.tolerance);
    const bool inside = extent.tolerance.isZero()
            ? !(range.first < extent.first) && !(extent.end < range.end)
            : lowest && highest && *lowest < range.first && range.end < *highest;
    if (!inside)
        ++coverage.outside;
    // A range may be a single point (a held frame): it overlaps when it lies in the media.
    const bool overlaps = range.first < extent.end
            && (extent.first < range.end || (range.first == range.end && !(range.first < extent.first)));
    coverage.anyOverlaps = coverage.anyOverlaps || overlaps;
}

void appendCoverageWarnings(std::vector<ReplaceWarning> &warnings, const UseCoverage &coverage)
{
    if (coverage.evaluated == 0)
        return;
    if (!coverage.anyOverlaps) {
        warnings.emplace_back(WarningKind::coverage,
                              "No use of this clip lies within the replacement's media \u2014 FCP will reject the relink.", true);
    } else if (coverage.outside > 0) {
        warnings.emplace_back(WarningKind::coverage,
                              std::to_string(coverage.outside) + " of " + std::to_string(coverage.evaluated)
                                      + " uses fall outside the replacement's media \u2014 those clips will show missing frames.",
                              false);
    }
}

} // namespace Quorvane

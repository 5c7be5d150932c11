/*
 * Reads timing and naming off FCPXML timeline elements by walking up parent links, and formats
 * exact times as frame timecode. Positions stay exact rational times until the final frame count.
 * An unreadable attribute, a missing container value or an overflow gives nullopt rather than an
 * estimate.
 */
#include "timelineposition.h"

#include "fcpxmltime.h"

#include <cstdio>

namespace Quorvane {

std::optional<ExactTime> timelinePosition(const XmlElement &element)
{
    // An `offset` is a place in the parent's local time, whose origin is the parent's `start`;
    // the sequence's time begins at its `tcStart`.
    auto position = timeAttribute(element, "offset");
    for (XmlElement parent = element.parent(); parent && position; parent = parent.parent()) {
        if (parent.hasName("sequence")) {
            const auto tcStart = timeAttribute(parent, "tcStart");
            // The sequence's tcStart is subtracted last, so a position that reaches the sequence
            // as 3610s under a tcStart of 3600s gives 10s.
            return tcStart ? position->minus(*tcStart) : std::nullopt;
        }
        // Elements inside a media or the resources have no place on a project timeline.
        if (parent.hasName("media") || parent.hasName("resources"))
            return std::nullopt;
        const auto offset = timeAttribute(parent, "offset");
        const auto start = timeAttribute(parent, "start");
        // Every container between the element and the sequence must carry both attributes, or the
        // position is unknown.
        if (!offset || !start)
            return std::nullopt;
        const auto fromStart = position->minus(*start);
        // Converts parent-local time to the grandparent's: a child at offset 15s in a clip with
        // start 10s and offset 100s sits at 100 + (15 - 10) = 105s.
        position = fromStart ? offset->plus(*fromStart) : std::nullopt;
    }
    // The loop ends here when it runs out of parents or a failed minus or plus loses the position.
    return std::nullopt;
}

std::optional<std::string> clipNameOf(const XmlElement &element)
{
    XmlElement named = element;
    // A video or audio, even one nested in another, takes the name of its first ancestor that is
    // neither.
    if (element.hasName("video") || element.hasName("audio")) {
        named = element.parent();
        while (named && (named.hasName("video") || named.hasName("audio")))
            named = named.parent();
    }
    if (auto name = named.attribute("name"))
        return std::string(*name);
    return std::nullopt;
}

std::optional<std::string> timecodeText(const ExactTime &seconds, const ExactTime &frameDuration, bool dropFrame)
{
    if (!(ExactTime() < frameDuration))
        return std::nullopt;
    // Whole frames: seconds / frameDuration, rounded down; values too large to divide exactly
    // have no timecode.
    Int128 n, d;
    // Divides by cross-multiplying with the frame duration's reciprocal; overflow in either
    // product gives nullopt.
    if (__builtin_mul_overflow(seconds.numerator(), frameDuration.denominator(), &n)
        || __builtin_mul_overflow(seconds.denominator(), frameDuration.numerator(), &d))
        return std::nullopt;
    // Floor division: C++ truncates toward zero, so one is subtracted when the signs differ and a
    // remainder is left, making -1/2 frame count as -1.
    Int128 frames = n / d - ((n % d != 0) && ((n < 0) != (d < 0)) ? 1 : 0);
    const bool negative = frames < 0;
    if (negative)
        frames = -frames;
    // The nominal rate is the rounded reciprocal: 1001/30000 gives (30000 + 500) / 1001 = 30.
    const Int128 rate = (frameDuration.denominator() + frameDuration.numerator() / 2) / frameDuration.numerator();
    if (rate <= 0)
        return std::nullopt;
    const bool isDrop = dropFrame && (rate == 30 || rate == 60) && frameDuration.numerator() % 1001 == 0;
    if (isDrop) {
        // Two (or four) frame numbers are skipped each minute except every tenth.
        const Int128 dropped = rate / 15;
        const Int128 perTenMinutes = rate * 600 - dropped * 9;
        const Int128 perMinute = rate * 60 - dropped;
        const Int128 tens = frames / perTenMinutes;
        const Int128 rest = frames % perTenMinutes;
        // At 29.97 two numbers drop each minute: 17982 frames per ten minutes and 1798 per minute.
        // Frame 1800 has rest 1800, and (1800 - 2) / 1798 = 1, so it becomes 1802 and shows
        // 00:01:00;02.
        frames += dropped * 9 * tens + (rest > dropped ? dropped * ((rest - dropped) / perMinute) : 0);
    }
    const long long ff = static_cast<long long>(frames % rate);
    const long long total = static_cast<long long>(frames / rate);
    char text[48];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", negative ? "-" : "", total / 3600,
                  (total / 60) % 60, total % 60, isDrop ? ';' : ':', ff);
    return std::string(text);
}

bool countsInDropFrame(XmlElement element)
{
    for (; element; element = element.parent()) {
        // The nearest element with any tcFormat decides; only "DF" means drop-frame, and none
        // anywhere means non-drop.
        if (const auto format = element.attribute("tcFormat"))
            return *format == "DF";
    }
    return false;
}

} // namespace Quorvane

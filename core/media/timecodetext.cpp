/*
 * Turns a timecode text into an exact media time. fields splits the text into four numbers.
 * timecodeTime then checks their ranges. At NTSC rates it counts frames at the rounded rate,
 * leaving out drop-frame numbers; at any other rate it adds the frames to whole seconds.
 * isDropFrameText reads drop-frame from the last separator, and timecodeTime consults it.
 */
#include "timecodetext.h"

#include "nominalrate.h"

#include <array>

namespace Quorvane {

namespace {

// HH:MM:SS:FF, each field one or more digits.
std::optional<std::array<int64_t, 4>> fields(std::string_view text)
{
    // Digits build up the current field. A separator moves to the next field, but only after a
    // digit and at most three times, so "1::2:3" and "1:2:3:4:5" fail.
    std::array<int64_t, 4> values {};
    size_t field = 0;
    bool hasDigit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // Refusing another digit once a field passes 100000 keeps every field at most 1000009,
            // far inside int64_t.
            if (values[field] > 100000)
                return std::nullopt;
            values[field] = values[field] * 10 + (c - '0');
            hasDigit = true;
        } else if ((c == ':' || c == ';' || c == '.' || c == ',') && hasDigit && field < 3) {
            ++field;
            hasDigit = false;
        } else {
            return std::nullopt;
        }
    }
    // Exactly four fields, the last not empty: "1:2:3:" and "1:2:3" both give nullopt.
    if (field != 3 || !hasDigit)
        return std::nullopt;
    return values;
}

} // namespace

bool isDropFrameText(std::string_view text)
{
    // Only the last separator counts, so "01:00:00;00" is drop-frame and "01;00;00:00" is not;
    // text without any separator is not.
    const size_t last = text.find_last_of(":;.,");
    return last != std::string_view::npos && text[last] != ':';
}

std::optional<ExactTime> timecodeTime(std::string_view text, const ExactTime &frameDuration, bool isDropFrame)
{
    const auto parts = fields(text);
    // A zero or negative frame duration gives no rate to count at.
    if (!parts || !(ExactTime() < frameDuration))
        return std::nullopt;
    const auto [hours, minutes, seconds, frames] = *parts;
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    const auto perSecond = ExactTime::make(frameDuration.denominator(), frameDuration.numerator());
    if (!perSecond)
        return std::nullopt;
    // Frames are numbered up to the rate rounded up (0…24 at 25, 0…12 at 12.5).
    const Int128 base = (perSecond->numerator() + perSecond->denominator() - 1) / perSecond->denominator();
    if (frames >= base)
        return std::nullopt;
    const Int128 wholeSeconds = Int128(hours) * 3600 + minutes * 60 + seconds;
    if (isNTSCRate(frameDuration)) {
        // Rounded to nearest: 30000/1001 gives 30, 60000/1001 gives 60, and 24000/1001 gives 24,
        // which the drop-frame check below refuses.
        const Int128 rounded = (perSecond->numerator() + perSecond->denominator() / 2) / perSecond->denominator();
        Int128 count = wholeSeconds * rounded + frames;
        if (isDropFrame || isDropFrameText(text)) {
            // Two frame numbers a minute at 29.97 (four at 59.94) are left out, but in every
            // tenth minute.
            if (rounded % 30 != 0)
                return std::nullopt;
            // dropped is 2 at a rounded rate of 30 and 4 at 60.
            const Int128 dropped = rounded / 15;
            const Int128 totalMinutes = Int128(hours) * 60 + minutes;
            // In a minute not divisible by ten, second 0 has no frames below dropped: 00:01:00;00
            // is refused, and 00:01:00;02 is that minute's first frame.
            if (minutes % 10 != 0 && seconds == 0 && frames < dropped)
                return std::nullopt; // a frame number that drop-frame never shows
            // Example, 00:10:00;00 at 30000/1001: count is 600·30 = 18000; 10 minutes less 1
            // tenth-minute leaves 9, so 18 frames are removed, giving 17982·1001/30000 ≈ 599.9994
            // s.
            count -= dropped * (totalMinutes - totalMinutes / 10);
        }
        return ExactTime::make(count * frameDuration.numerator(), frameDuration.denominator());
    }
    // At other rates a drop-frame separator in the text is not consulted; only the isDropFrame
    // flag is refused.
    if (isDropFrame)
        return std::nullopt;
    // At 12.5 fps (2/25 s a frame), 01:00:00:05 gives 5·2/25 = 0.4 s plus 3600 s.
    const auto time = ExactTime::make(Int128(frames) * frameDuration.numerator(), frameDuration.denominator());
    return time ? time->plus(*ExactTime::make(wholeSeconds, 1)) : std::nullopt;
}

} // namespace Quorvane

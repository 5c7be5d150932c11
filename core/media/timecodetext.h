#pragma once

#include "exacttime.h"

#include <optional>
#include <string_view>

namespace Quorvane {

// The media time a timecode text stands for ("10:00:00:12"; drop-frame "01:00:00;00"), counted at
// the timecode's own rate, given as one frame's duration. At the NTSC rates (24000/1001,
// 30000/1001, …) a timecode counts whole frames at the rounded rate, drop-frame leaving out frame
// numbers as SMPTE 12M says (a ";" or "." before the frames, or isDropFrame); at any other rate
// the hours, minutes and seconds are seconds (01:00:00:00 at 12.5 fps is 3600 s). nullopt for a
// text that is not a timecode or a frame number past the rate.
std::optional<ExactTime> timecodeTime(std::string_view text, const ExactTime &frameDuration, bool isDropFrame = false);

// Whether the text is written as drop-frame (";" or "." before the frames).
bool isDropFrameText(std::string_view text);

} // namespace Quorvane

#pragma once

#include "exacttime.h"

#include <cstdint>
#include <optional>

namespace Quorvane {

// A rate as a fraction of frames per second (num/den, both positive).
struct Rate
{
    int64_t num = 0;
    int64_t den = 1;
};

// The standard rate a measured one stands for, when it is one within rounding (2997/100 and
// 2160000/90091 are 30000/1001 and 24000/1001; 12.5, 25, 30, 50, 60… are themselves); nullopt
// otherwise: within 0.01 %, the rounding of a rate kept on a 90 kHz or 600 Hz clock (standard
// rates lie 0.1 % apart at least; an average such as 29.996 is not 30).
std::optional<Rate> standardRate(Rate measured);

// The frame duration of a video stream from the rates its container and codec state, best first
// (the nominal rate, then the average): the first that is a standard rate within rounding, else
// the first that is a plausible rate (0.5 to 1,000 fps) as it is; nullopt when none is.
std::optional<ExactTime> nominalFrameDuration(std::initializer_list<Rate> stated);

// Whether a frame duration is one of the NTSC rates (24000/1001, 30000/1001, …), whose timecode
// counts whole frames at the rounded rate.
bool isNTSCRate(const ExactTime &frameDuration);

} // namespace Quorvane

#pragma once

#include "exacttime.h"
#include "xmltree.h"

#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

// FCPXML time values are texts of seconds. The DTD's forms are a rational "1001/30000s" (a 64-bit
// numerator and a 32-bit denominator) and whole seconds "3600s"; other tools also write decimals
// ("3603.6s"), which read exactly too. This is the one reader and the one writer of them.

// The value of a time text: an optional sign, then whole digits, a decimal, or digits "/" digits,
// then an optional "s". nullopt when the text is none of these, its denominator is 0 ("1/0s") or
// the value is too large to hold exactly.
std::optional<ExactTime> readTime(std::string_view text);

// A time attribute: a missing one reads as 0s (what FCPXML means by leaving `start` or `offset`
// out); nullopt when it is written but does not read.
std::optional<ExactTime> timeAttribute(const XmlElement &element, std::string_view name);

// A time as the DTD writes it: "N/Ds", or "Ns" for whole seconds. Over denominator when that is
// a multiple of the time's own, the time is not whole and it fits (so that a value keeps the timebase of the values it came
// from, as Final Cut Pro writes them: 5462057/24000s plus 562562/30000s is 29560533/120000s), else
// in lowest terms. nullopt when even that has a numerator past 64 bits or a denominator past 32.
std::optional<std::string> writeTime(const ExactTime &time, Int128 denominator = 1);

// The denominator a time text is written over: D of "N/Ds", else that of its value in lowest
// terms (1 for whole seconds, and for a missing text). nullopt when the text does not read.
std::optional<Int128> writtenDenominator(const std::optional<std::string_view> &text);

// The least common multiple of two denominators; nullopt past what a time can be written over.
std::optional<Int128> commonDenominator(Int128 a, Int128 b);

} // namespace Quorvane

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

// A time as the DTD writes it: "N/Ds" in lowest terms, or "Ns" for whole seconds. nullopt when the
// numerator does not fit 64 bits or the denominator 32 bits.
std::optional<std::string> writeTime(const ExactTime &time);

} // namespace Quorvane

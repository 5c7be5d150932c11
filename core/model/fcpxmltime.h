#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane {

// FCPXML time values are texts of seconds: a rational "1001/30000s" or a decimal "3600s".

// Reads a whole text as a C-locale decimal number: optional sign, digits, optional fraction,
// optional exponent, nothing around it. nullopt for anything else (blanks, "inf", hex).
std::optional<double> parseStrictNumber(std::string_view text);

// The asset reader: absent, empty or malformed texts give 0; a fraction whose parts do not
// both read, or whose denominator is 0, gives 0.
double parseDoubleTime(const std::optional<std::string> &text);

// The document reader: a numerator that does not read counts as 0, a denominator that does
// not read as 1; a zero denominator gives an infinity, 0/0 not-a-number.
double parseTime(const std::optional<std::string> &text);

// Decimal seconds with at most six fraction digits (half to even), trailing zeros dropped,
// followed by "s": 3600 gives "3600s", 1/3 gives "0.333333s".
std::string formatTime(double seconds);

// Removes every lower-case "s" and splits the rest at "/", dropping empty pieces.
std::vector<std::string_view> splitTimeText(std::string_view text, std::string &scratch);

} // namespace Quorvane

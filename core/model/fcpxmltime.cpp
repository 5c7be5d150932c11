#include "fcpxmltime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
#include <vector>

namespace Quorvane {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The C-locale decimal grammar: [+-]? (d+ (. d*)? | . d+) ([eE] [+-]? d+)?
bool isDecimalNumber(std::string_view t)
{
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == t.size();
}

} // namespace

std::optional<double> parseStrictNumber(std::string_view text)
{
    if (!isDecimalNumber(text))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as an infinity, underflow as zero, as strtod would.
        const bool negative = text.front() == '-';
        const size_t e = text.find_first_of("eE");
        const bool hugeExponent = e != std::string_view::npos && text[e + 1] != '-';
        if (hugeExponent)
            return negative ? -HUGE_VAL : HUGE_VAL;
        return negative ? -0.0 : 0.0;
    }
    return value;
#else
    // Standard libraries without floating-point from_chars: strtod in the C locale, whatever
    // locale the application has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, cLocale);
#endif
}

std::vector<std::string_view> splitTimeText(std::string_view text, std::string &scratch)
{
    scratch.clear();
    for (char c : text) {
        if (c != 's')
            scratch += c;
    }
    std::vector<std::string_view> pieces;
    const std::string_view rest = scratch;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string_view::npos)
            slash = rest.size();
        if (slash > start)
            pieces.push_back(rest.substr(start, slash - start));
        start = slash + 1;
    }
    return pieces;
}

double parseDoubleTime(const std::optional<std::string> &text)
{
    if (!text)
        return 0;
    std::string rest;
    const auto pieces = splitTimeText(*text, rest);
    if (rest.empty())
        return 0;
    if (pieces.size() == 2) {
        const auto numerator = parseStrictNumber(pieces[0]);
        const auto denominator = parseStrictNumber(pieces[1]);
        if (numerator && denominator && *denominator != 0)
            return *numerator / *denominator;
    }
    return parseStrictNumber(rest).value_or(0);
}

double parseTime(const std::optional<std::string> &text)
{
    if (!text)
        return 0;
    std::string rest;
    const auto pieces = splitTimeText(*text, rest);
    if (pieces.size() != 2)
        return parseStrictNumber(rest).value_or(0);
    const double numerator = parseStrictNumber(pieces[0]).value_or(0);
    const double denominator = parseStrictNumber(pieces[1]).value_or(1);
    return numerator / denominator;
}

std::string formatTime(double seconds)
{
    if (!std::isfinite(seconds))
        return "0s";
    char buffer[400];
    // printf rounds the exact binary value; ties go to even, as the number formatter does.
    std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
    std::string text = buffer;
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        size_t last = text.find_last_not_of('0');
        if (last == point)
            --last;
        text.erase(last + 1);
    }
    if (text == "-0")
        text = "0";
    return text + "s";
}

} // namespace Quorvane

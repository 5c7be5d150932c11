/*
 * Reads and writes FCPXML time texts using exact 128-bit integer arithmetic, so no value passes
 * through floating point. readTime splits rational texts at the slash and hands every other text
 * to a decimal reader that keeps a mantissa and a power-of-ten scale. writeTime can scale a value
 * up to a requested timebase when that timebase divides evenly and the result fits.
 * writtenDenominator and commonDenominator let a caller find such a timebase from the texts a
 * value came from.
 */
#include "fcpxmltime.h"

#include <algorithm>
#include <cstdint>

namespace Quorvane {

namespace {

using Int = Int128;

// Mantissas and exponents past these are not times anyone writes; they read as too large.
constexpr Int mantissaLimit = Int(1) << 100;
// Bounds the final power of ten: 10^30 is below 2^100, so both mantissa and power stay far inside
// 128 bits.
constexpr int exponentLimit = 30;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whole digits (at least one) as a number below the limit.
std::optional<Int> readDigits(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    Int value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after every digit keeps value at most 10 × 2^100 + 9, so the next
        // multiplication cannot overflow.
        if (value > mantissaLimit)
            return std::nullopt;
    }
    return value;
}

// A C-locale decimal number, [+-]? (d+ (. d*)? | . d+) ([eE] [+-]? d+)?, read exactly.
std::optional<ExactTime> readDecimal(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    Int mantissa = 0;
    int scale = 0; // value = mantissa * 10^scale
    size_t digits = 0;
    bool inFraction = false;
    // The loop stops at the first 'e' or 'E'; a second '.' falls through to the digit check and
    // fails.
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (!isDigit(text[i]))
            return std::nullopt;
        ++digits;
        // Leading zeros add nothing to the mantissa, but after the point they still shift the
        // scale: "0.05" gives mantissa 5 and scale -2, which is 5/100.
        if (mantissa == 0 && text[i] == '0') {
            scale -= inFraction ? 1 : 0;
            continue;
        }
        mantissa = mantissa * 10 + (text[i] - '0');
        scale -= inFraction ? 1 : 0;
        if (mantissa > mantissaLimit)
            return std::nullopt;
    }
    // Rejects texts with no digits, such as "", "+" or ".".
    if (digits == 0)
        return std::nullopt;
    if (i < text.size()) {
        std::string_view exponentText = text.substr(i + 1);
        bool exponentNegative = false;
        if (!exponentText.empty() && (exponentText[0] == '+' || exponentText[0] == '-')) {
            exponentNegative = exponentText[0] == '-';
            exponentText.remove_prefix(1);
        }
        if (exponentText.empty() || !std::all_of(exponentText.begin(), exponentText.end(), isDigit))
            return std::nullopt;
        long exponent = 0;
        // Clamping at 1000 keeps the long from overflowing, and any clamped exponent lands past
        // exponentLimit anyway.
        for (char c : exponentText)
            exponent = std::min(exponent * 10 + (c - '0'), 1000L);
        scale += static_cast<int>(exponentNegative ? -exponent : exponent);
    }
    // Zero returns before the scale check, so "0e999" reads as 0 rather than failing.
    if (mantissa == 0)
        return ExactTime();
    if (scale > exponentLimit || scale < -exponentLimit)
        return std::nullopt;
    Int power = 1;
    for (int k = 0; k < std::abs(scale); ++k)
        power *= 10;
    const Int numerator = negative ? -mantissa : mantissa;
    // A non-negative scale multiplies, with an overflow check. A negative scale becomes the
    // denominator: "3603.6" gives 36036 over 10.
    if (scale >= 0) {
        Int product;
        if (__builtin_mul_overflow(numerator, power, &product))
            return std::nullopt;
        return ExactTime::make(product, 1);
    }
    return ExactTime::make(numerator, power);
}

std::string toDecimal(Int v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string digits;
    while (v != 0) {
        const int digit = static_cast<int>(v % 10);
        // Taking each remainder's magnitude, rather than negating v first, keeps the most negative
        // value from overflowing. Digits come out least significant first, and the sign is
        // appended before the reversal.
        digits += static_cast<char>('0' + (digit < 0 ? -digit : digit));
        v /= 10;
    }
    if (negative)
        digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

} // namespace

std::optional<ExactTime> readTime(std::string_view text)
{
    // The sign is read only on the numerator, and the denominator must be bare digits:
    // "1001/30000s" gives 1001 over 30000.
    if (!text.empty() && text.back() == 's')
        text.remove_suffix(1);
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return readDecimal(text);

    std::string_view numeratorText = text.substr(0, slash);
    bool negative = false;
    if (!numeratorText.empty() && (numeratorText[0] == '+' || numeratorText[0] == '-')) {
        negative = numeratorText[0] == '-';
        numeratorText.remove_prefix(1);
    }
    const auto numerator = readDigits(numeratorText);
    const auto denominator = readDigits(text.substr(slash + 1));
    if (!numerator || !denominator)
        return std::nullopt;
    return ExactTime::make(negative ? -*numerator : *numerator, *denominator);
}

std::optional<ExactTime> timeAttribute(const XmlElement &element, std::string_view name)
{
    const auto text = element.attribute(name);
    // A missing attribute reads as zero, while one that is present but unreadable passes
    // readTime's nullopt through.
    return text ? readTime(*text) : ExactTime();
}

std::optional<std::string> writeTime(const ExactTime &time, Int128 denominator)
{
    // These limits match the DTD's forms: a 64-bit numerator and a 32-bit denominator.
    constexpr Int maxNumerator = INT64_MAX;
    constexpr Int maxDenominator = UINT32_MAX;
    Int numerator = time.numerator();
    Int over = time.denominator();
    // Whole seconds are written whole, whatever the timebase.
    if (over != 1 && denominator > over && denominator <= maxDenominator && denominator % over == 0) {
        const Int scaled = numerator * (denominator / over);
        if (scaled <= maxNumerator && scaled >= -maxNumerator) {
            numerator = scaled;
            over = denominator;
        }
    }
    if (numerator > maxNumerator || numerator < -maxNumerator || over > maxDenominator)
        return std::nullopt;
    if (over == 1)
        return toDecimal(numerator) + "s";
    return toDecimal(numerator) + "/" + toDecimal(over) + "s";
}

std::optional<Int128> writtenDenominator(const std::optional<std::string_view> &text)
{
    if (!text)
        return Int(1);
    // The whole text is validated first, so the slash branch only sees texts that read.
    const auto value = readTime(*text);
    if (!value)
        return std::nullopt;
    const size_t slash = text->find('/');
    if (slash == std::string_view::npos)
        return value->denominator();
    // D is taken as written, not from the value, so "2002/60000s" reports 60000.
    std::string_view digits = text->substr(slash + 1);
    if (!digits.empty() && digits.back() == 's')
        digits.remove_suffix(1);
    return readDigits(digits);
}

std::optional<Int128> commonDenominator(Int128 a, Int128 b)
{
    if (a <= 0 || b <= 0 || a > Int(UINT32_MAX) || b > Int(UINT32_MAX))
        return std::nullopt;
    // Euclid's algorithm leaves the greatest common divisor in x. Dividing before multiplying
    // keeps the product small: for 24000 and 30000 the gcd is 6000, giving 4 × 30000 = 120000.
    Int x = a, y = b;
    while (y != 0) {
        const Int t = x % y;
        x = y;
        y = t;
    }
    const Int lcm = a / x * b;
    if (lcm <= 0 || lcm > Int(UINT32_MAX))
        return std::nullopt;
    return lcm;
}

} // namespace Quorvane

#include "exacttime.h"

#include "fcpxmltime.h"

#include <algorithm>

namespace Quorvane {

namespace {

using Int = Int128;

// Values past this bound are not kept exactly; real exports stay far below it.
constexpr Int limit = Int(1) << 100;

Int absolute(Int v)
{
    return v < 0 ? -v : v;
}

Int gcd(Int a, Int b)
{
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

std::string toDecimal(Int v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    v = absolute(v);
    std::string digits;
    while (v > 0) {
        digits += static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    if (negative)
        digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Reads a decimal number text (the grammar of parseStrictNumber) into an exact fraction.
enum class Reading { ok, notANumber, tooLarge };

Reading readExactNumber(std::string_view text, ExactTime &out)
{
    if (!parseStrictNumber(text))
        return Reading::notANumber;
    bool negative = false;
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    Int mantissa = 0;
    int scale = 0; // value = mantissa * 10^scale
    bool inFraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            inFraction = true;
            continue;
        }
        if (mantissa == 0 && text[i] == '0') {
            if (inFraction)
                --scale;
            continue;
        }
        mantissa = mantissa * 10 + (text[i] - '0');
        if (inFraction)
            --scale;
        if (mantissa > limit)
            return Reading::tooLarge;
    }
    if (i < text.size()) {
        const std::string_view exponentText = text.substr(i + 1);
        long exponent = 0;
        bool exponentNegative = false;
        size_t j = 0;
        if (exponentText[j] == '+' || exponentText[j] == '-')
            exponentNegative = exponentText[j++] == '-';
        for (; j < exponentText.size(); ++j) {
            exponent = exponent * 10 + (exponentText[j] - '0');
            if (exponent > 1000)
                break;
        }
        if (mantissa != 0 && exponent > 60)
            return Reading::tooLarge;
        scale += static_cast<int>(exponentNegative ? -std::min(exponent, 1000L) : std::min(exponent, 1000L));
    }
    if (mantissa == 0) {
        out = ExactTime();
        return Reading::ok;
    }
    if (scale > 30 || scale < -30)
        return Reading::tooLarge;
    Int power = 1;
    for (int k = 0; k < (scale < 0 ? -scale : scale); ++k)
        power *= 10;
    const Int numerator = negative ? -mantissa : mantissa;
    std::optional<ExactTime> made;
    if (scale >= 0) {
        if (mantissa > limit / power)
            return Reading::tooLarge;
        made = ExactTime::make(numerator * power, 1);
    } else {
        made = ExactTime::make(numerator, power);
    }
    if (!made)
        return Reading::tooLarge;
    out = *made;
    return Reading::ok;
}

} // namespace

std::optional<ExactTime> ExactTime::make(Int numerator, Int denominator)
{
    if (denominator == 0)
        return std::nullopt;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Int divisor = gcd(numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    if (absolute(numerator) > limit || denominator > limit)
        return std::nullopt;
    ExactTime t;
    t.m_num = numerator;
    t.m_den = denominator;
    return t;
}

std::optional<ExactTime> ExactTime::plus(const ExactTime &other) const
{
    // Both sides are below 2^100 and so are the cross products' factors after dividing by
    // the common part of the denominators.
    const Int g = gcd(m_den, other.m_den);
    const Int left = m_den / g;
    const Int right = other.m_den / g;
    Int a, b, sum, den;
    if (__builtin_mul_overflow(m_num, right, &a) || __builtin_mul_overflow(other.m_num, left, &b)
        || __builtin_add_overflow(a, b, &sum) || __builtin_mul_overflow(m_den, right, &den))
        return std::nullopt;
    return make(sum, den);
}

std::optional<ExactTime> ExactTime::minus(const ExactTime &other) const
{
    ExactTime negated = other;
    negated.m_num = -other.m_num;
    return plus(negated);
}

std::strong_ordering ExactTime::operator<=>(const ExactTime &other) const
{
    // a/b against c/d: whole parts first, then the remainders through their reciprocals
    // (a continued-fraction walk), so no product is ever formed.
    auto floorDiv = [](Int n, Int d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0)) ? 1 : 0); };
    Int a = m_num, b = m_den, c = other.m_num, d = other.m_den;
    for (;;) {
        const Int wholeLeft = floorDiv(a, b);
        const Int wholeRight = floorDiv(c, d);
        if (wholeLeft != wholeRight)
            return wholeLeft < wholeRight ? std::strong_ordering::less : std::strong_ordering::greater;
        const Int restLeft = a - wholeLeft * b;
        const Int restRight = c - wholeRight * d;
        if (restLeft == 0 || restRight == 0) {
            if (restLeft == restRight)
                return std::strong_ordering::equal;
            return restLeft == 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        // restLeft/b < restRight/d exactly when d/restRight < b/restLeft.
        const Int nextA = d, nextB = restRight, nextC = b, nextD = restLeft;
        a = nextA;
        b = nextB;
        c = nextC;
        d = nextD;
    }
}

std::string ExactTime::toText() const
{
    // The decimal form is exact when the denominator divides 10^6.
    constexpr Int million = 1000000;
    if (million % m_den == 0) {
        const Int scaled = m_num * (million / m_den);
        const bool negative = scaled < 0;
        const Int magnitude = absolute(scaled);
        std::string text = (negative ? "-" : "") + toDecimal(magnitude / million);
        std::string fraction = toDecimal(magnitude % million);
        if (magnitude % million != 0) {
            fraction.insert(0, 6 - fraction.size(), '0');
            fraction.erase(fraction.find_last_not_of('0') + 1);
            text += "." + fraction;
        }
        return text + "s";
    }
    return toDecimal(m_num) + "/" + toDecimal(m_den) + "s";
}

std::optional<ExactTime> parseExactTime(const std::optional<std::string> &text)
{
    if (!text)
        return ExactTime();
    std::string rest;
    const auto pieces = splitTimeText(*text, rest);
    ExactTime value;
    if (pieces.size() != 2) {
        switch (readExactNumber(rest, value)) {
        case Reading::ok: return value;
        case Reading::notANumber: return ExactTime();
        case Reading::tooLarge: return std::nullopt;
        }
    }
    ExactTime numerator;
    ExactTime denominator = *ExactTime::make(1, 1);
    if (readExactNumber(pieces[0], numerator) == Reading::tooLarge)
        return std::nullopt;
    const Reading d = readExactNumber(pieces[1], denominator);
    if (d == Reading::tooLarge)
        return std::nullopt;
    if (d == Reading::notANumber)
        denominator = *ExactTime::make(1, 1);
    if (denominator.isZero())
        return std::nullopt;
    // (a/b) / (c/d) = (a*d) / (b*c)
    Int n, m;
    if (__builtin_mul_overflow(numerator.numerator(), denominator.denominator(), &n)
        || __builtin_mul_overflow(numerator.denominator(), denominator.numerator(), &m))
        return std::nullopt;
    return ExactTime::make(n, m);
}

} // namespace Quorvane

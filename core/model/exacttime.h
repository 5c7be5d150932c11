#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

// Wide enough for products of FCPXML's time fractions.
__extension__ typedef __int128 Int128;

// An exact time in seconds, num/den in lowest terms with den > 0. The relink writer
// computes new clip starts with it so that a clip stays on its frame.
class ExactTime
{
public:
    ExactTime() = default;
    static std::optional<ExactTime> make(Int128 numerator, Int128 denominator);

    Int128 numerator() const { return m_num; }
    Int128 denominator() const { return m_den; }
    bool isZero() const { return m_num == 0; }

    // nullopt when the result does not fit.
    std::optional<ExactTime> plus(const ExactTime &other) const;
    std::optional<ExactTime> minus(const ExactTime &other) const;

    // "3603.6s" when six fraction digits or fewer say it exactly, else "12357345/30000s".
    std::string toText() const;

    bool operator==(const ExactTime &) const = default;
    // Exact order, without products that could overflow.
    std::strong_ordering operator<=>(const ExactTime &other) const;

private:
    Int128 m_num = 0;
    Int128 m_den = 1;
};

// Reads a time text the way the document reader does (a numerator that does not read
// counts as 0, a denominator that does not read as 1) but exactly. nullopt when the value
// is not finite (a zero denominator) or too large to hold exactly.
std::optional<ExactTime> parseExactTime(const std::optional<std::string> &text);

} // namespace Quorvane

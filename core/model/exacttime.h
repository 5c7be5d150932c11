#pragma once

// <optional> first: Qt's moc cannot read <concepts> when <compare> brings it in on its own.
#include <optional>
#include <compare>

namespace Quorvane {

// Wide enough for products of FCPXML's time fractions.
__extension__ typedef __int128 Int128;

// An exact time in seconds, num/den in lowest terms with den > 0, both below 2^100. The relink
// computes with it so that a clip stays on its frame; fcpxmltime.h reads and writes it.
class ExactTime
{
public:
    ExactTime() = default;
    // nullopt for a zero denominator or a value too large to hold.
    static std::optional<ExactTime> make(Int128 numerator, Int128 denominator);

    Int128 numerator() const { return m_num; }
    Int128 denominator() const { return m_den; }
    bool isZero() const { return m_num == 0; }
    bool isNegative() const { return m_num < 0; }
    double seconds() const { return static_cast<double>(m_num) / static_cast<double>(m_den); }

    // nullopt when the result does not fit (or, for dividedBy, the divisor is 0).
    std::optional<ExactTime> plus(const ExactTime &other) const;
    std::optional<ExactTime> minus(const ExactTime &other) const;
    std::optional<ExactTime> times(const ExactTime &factor) const;
    std::optional<ExactTime> dividedBy(const ExactTime &divisor) const;
    ExactTime negated() const;

    bool operator==(const ExactTime &) const = default;
    // Exact order, without products that could overflow.
    std::strong_ordering operator<=>(const ExactTime &other) const;

private:
    Int128 m_num = 0;
    Int128 m_den = 1;
};

} // namespace Quorvane

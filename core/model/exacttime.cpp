#include "exacttime.h"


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
    return plus(other.negated());
}

ExactTime ExactTime::negated() const
{
    ExactTime t = *this;
    t.m_num = -m_num;
    return t;
}

std::optional<ExactTime> ExactTime::times(const ExactTime &factor) const
{
    // Cross-reduce first so that the products stay as small as the result.
    const Int a = gcd(m_num, factor.m_den);
    const Int b = gcd(factor.m_num, m_den);
    const Int n1 = a > 1 ? m_num / a : m_num;
    const Int d2 = a > 1 ? factor.m_den / a : factor.m_den;
    const Int n2 = b > 1 ? factor.m_num / b : factor.m_num;
    const Int d1 = b > 1 ? m_den / b : m_den;
    Int n, d;
    if (__builtin_mul_overflow(n1, n2, &n) || __builtin_mul_overflow(d1, d2, &d))
        return std::nullopt;
    return make(n, d);
}

std::optional<ExactTime> ExactTime::dividedBy(const ExactTime &divisor) const
{
    if (divisor.m_num == 0)
        return std::nullopt;
    ExactTime reciprocal;
    reciprocal.m_num = divisor.m_den;
    reciprocal.m_den = divisor.m_num;
    if (reciprocal.m_den < 0) {
        reciprocal.m_num = -reciprocal.m_num;
        reciprocal.m_den = -reciprocal.m_den;
    }
    return times(reciprocal);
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

} // namespace Quorvane

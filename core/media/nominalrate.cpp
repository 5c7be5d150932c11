/*
 * Maps measured frame rates to standard ones and to frame durations. standardRate compares a rate
 * against the table by relative difference. nominalFrameDuration prefers any stated rate that is
 * standard over an earlier rate that is only plausible.
 */
#include "nominalrate.h"

#include <array>
#include <cmath>

namespace Quorvane {

namespace {

constexpr std::array<Rate, 20> standardRates = { {
    { 8, 1 }, { 12, 1 }, { 25, 2 }, { 15, 1 }, { 24000, 1001 }, { 24, 1 }, { 25, 1 }, { 30000, 1001 },
    { 30, 1 }, { 48000, 1001 }, { 48, 1 }, { 50, 1 }, { 60000, 1001 }, { 60, 1 }, { 90, 1 }, { 100, 1 },
    { 120000, 1001 }, { 120, 1 }, { 240000, 1001 }, { 240, 1 },
} };

double value(Rate rate)
{
    return static_cast<double>(rate.num) / static_cast<double>(rate.den);
}

bool isPlausible(Rate rate)
{
    return rate.num > 0 && rate.den > 0 && value(rate) >= 0.5 && value(rate) <= 1000;
}

} // namespace

std::optional<Rate> standardRate(Rate measured)
{
    if (!isPlausible(measured))
        return std::nullopt;
    const double rate = value(measured);
    for (const Rate standard : standardRates) {
        // For example, 2997/100 = 29.97 lies 0.00003 from 30000/1001 ≈ 29.97003, well under the
        // 0.0029970 allowed.
        if (std::abs(rate - value(standard)) <= value(standard) * 1e-4)
            return standard;
    }
    return std::nullopt;
}

std::optional<ExactTime> nominalFrameDuration(std::initializer_list<Rate> stated)
{
    for (const Rate rate : stated) {
        if (const auto standard = standardRate(rate))
            return ExactTime::make(standard->den, standard->num);
    }
    for (const Rate rate : stated) {
        if (isPlausible(rate))
            return ExactTime::make(rate.den, rate.num);
    }
    return std::nullopt;
}

bool isNTSCRate(const ExactTime &frameDuration)
{
    // 1001/30000 counts as NTSC; 1/25 does not.
    return frameDuration.numerator() == 1001 && frameDuration.denominator() % 1000 == 0;
}

} // namespace Quorvane

// Pictures reduced to 32 x 32 grey, compared: a perceptual hash of the lowest frequencies (robust
// to scaling, compression and tone changes) and the correlation of two such pictures.

#include "mediadecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace Quorvane {

namespace {

// The DCT-II basis for 32 points.
const std::array<std::array<double, 32>, 32> &dctBasis()
{
    static const auto basis = [] {
        std::array<std::array<double, 32>, 32> b {};
        for (int u = 0; u < 32; ++u) {
            for (int x = 0; x < 32; ++x)
                b[u][x] = std::cos((2 * x + 1) * u * M_PI / 64);
        }
        return b;
    }();
    return basis;
}

} // namespace

uint64_t pictureHash(const uint8_t *grey)
{
    const auto &basis = dctBasis();
    // Rows first, then columns, of the 8 x 8 lowest frequencies only.
    std::array<std::array<double, 32>, 8> rows {};
    for (int u = 0; u < 8; ++u) {
        for (int y = 0; y < 32; ++y) {
            double sum = 0;
            for (int x = 0; x < 32; ++x)
                sum += grey[y * 32 + x] * basis[u][x];
            rows[u][y] = sum;
        }
    }
    std::array<double, 64> coefficients {};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 32; ++y)
                sum += rows[u][y] * basis[v][y];
            coefficients[v * 8 + u] = sum;
        }
    }
    // The median without the mean brightness (coefficient 0), which a tone change moves most.
    std::array<double, 63> sorted {};
    std::copy(coefficients.begin() + 1, coefficients.end(), sorted.begin());
    std::nth_element(sorted.begin(), sorted.begin() + 31, sorted.end());
    const double median = sorted[31];
    uint64_t hash = 0;
    for (int i = 1; i < 64; ++i) {
        if (coefficients[i] > median)
            hash |= uint64_t(1) << i;
    }
    return hash;
}

double pictureCorrelation(const std::array<uint8_t, 32 * 32> &a, const std::array<uint8_t, 32 * 32> &b)
{
    double ma = 0;
    double mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double x = a[i] - ma;
        const double y = b[i] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

int hammingDistance(uint64_t a, uint64_t b)
{
    return std::popcount(a ^ b);
}

} // namespace Quorvane

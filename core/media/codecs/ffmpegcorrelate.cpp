// Cross-correlation of two signals with FFmpeg's real FFT (libavutil's tx).

#include "ffmpegcodecs.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <algorithm>

namespace Quorvane {

// Σ short[n]·long[n + lag] for every lag at which short lies wholly in long, by FFT.
std::vector<double> Codecs::correlate(const std::vector<float> &shorter, const std::vector<float> &longer)
{
    // Counts the lags at which the shorter signal lies wholly inside the longer. For example, 10
    // and 4 samples give 7 lags, 0 to 6.
    const size_t lags = longer.size() - shorter.size() + 1;
    // The FFT size is the smallest power of two, at least 2, that reaches the sum of both lengths,
    // so the circular convolution cannot wrap onto the wanted lags. 10 + 4 = 14 gives 16.
    size_t size = 2;
    while (size < longer.size() + shorter.size())
        size *= 2;
    AVTXContext *forward = nullptr;
    AVTXContext *inverse = nullptr;
    av_tx_fn forwardFn = nullptr;
    av_tx_fn inverseFn = nullptr;
    float scale = 1.0f;
    // The inverse transform is unnormalized, so its scale divides by size to give back true sums.
    float inverseScale = 1.0f / float(size);
    std::vector<double> result;
    if (av_tx_init(&forward, &forwardFn, AV_TX_FLOAT_RDFT, 0, int(size), &scale, 0) < 0
        || av_tx_init(&inverse, &inverseFn, AV_TX_FLOAT_RDFT, 1, int(size), &inverseScale, 0) < 0) {
        av_tx_uninit(&forward);
        av_tx_uninit(&inverse);
        // On a setup failure the result is an empty vector. Both contexts are released whichever
        // init failed.
        return result;
    }
    const size_t bins = size / 2 + 1;
    // The zeroed allocations supply the padding past each signal's end. Buffer a is reused below
    // as the output of the inverse transform.
    float *a = static_cast<float *>(av_mallocz((size + 2) * sizeof(float)));
    float *b = static_cast<float *>(av_mallocz((size + 2) * sizeof(float)));
    auto *fa = static_cast<AVComplexFloat *>(av_mallocz(bins * sizeof(AVComplexFloat)));
    auto *fb = static_cast<AVComplexFloat *>(av_mallocz(bins * sizeof(AVComplexFloat)));
    // Correlation is convolution with the shorter signal reversed.
    for (size_t i = 0; i < shorter.size(); ++i)
        a[i] = shorter[shorter.size() - 1 - i];
    std::copy(longer.begin(), longer.end(), b);
    forwardFn(forward, fa, a, sizeof(AVComplexFloat));
    forwardFn(forward, fb, b, sizeof(AVComplexFloat));
    for (size_t k = 0; k < bins; ++k) {
        // The product of the two spectra, stored over fa, is the spectrum of their convolution.
        const float re = fa[k].re * fb[k].re - fa[k].im * fb[k].im;
        const float im = fa[k].re * fb[k].im + fa[k].im * fb[k].re;
        fa[k] = { re, im };
    }
    inverseFn(inverse, a, fa, sizeof(AVComplexFloat));
    result.resize(lags);
    for (size_t lag = 0; lag < lags; ++lag)
        result[lag] = a[lag + shorter.size() - 1];
    av_free(a);
    av_free(b);
    av_free(fa);
    av_free(fb);
    av_tx_uninit(&forward);
    av_tx_uninit(&inverse);
    return result;
}

} // namespace Quorvane

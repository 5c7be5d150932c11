// The module's entry point: the one symbol it shows (the rest is hidden), handing out the codecs.

#include "ffmpegcodecs.h"

namespace Quorvane {

namespace {

class FFmpegCodecs final : public MediaCodecs
{
public:
    ProbeResult probe(const std::filesystem::path &path, const ProbeLimits &limits) override
    {
        return Codecs::probe(path, limits);
    }
    std::unique_ptr<MediaDecoder> openDecoder(const std::filesystem::path &path, const ProbeLimits &limits,
                                              std::string &problem) override
    {
        return Codecs::openDecoder(path, limits, problem);
    }
    std::vector<double> correlate(const std::vector<float> &shorter, const std::vector<float> &longer) override
    {
        return Codecs::correlate(shorter, longer);
    }
};

} // namespace

} // namespace Quorvane

extern "C" __attribute__((visibility("default"))) Quorvane::MediaCodecs *quorvaneMediaCodecs()
{
    static Quorvane::FFmpegCodecs codecs;
    return &codecs;
}

#pragma once

#include "mediadecoder.h"
#include "mediaprobe.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// What reads and decodes media files through FFmpeg's libraries. It lives in a module of its own,
// loaded the first time a media file is read: FFmpeg's libraries and the codecs they pull in
// cost about 20 MB of memory and a few milliseconds at start, which a run that reads no media
// (inspecting or relinking a document) should not pay.
class MediaCodecs
{
public:
    virtual ~MediaCodecs() = default;

    virtual ProbeResult probe(const std::filesystem::path &path, const ProbeLimits &limits) = 0;
    virtual std::unique_ptr<MediaDecoder> openDecoder(const std::filesystem::path &path, const ProbeLimits &limits,
                                                      std::string &problem) = 0;
    // Σ shorter[n]·longer[n + lag] for every lag at which shorter lies wholly in longer, by FFT;
    // empty when it cannot be computed.
    virtual std::vector<double> correlate(const std::vector<float> &shorter, const std::vector<float> &longer) = 0;
};

// The module, loaded once for the process and kept; null when it cannot be loaded, with the
// reason in problem.
MediaCodecs *mediaCodecs(std::string *problem = nullptr);

// The module's one entry point, by this name.
inline constexpr const char *mediaCodecsEntryPoint = "quorvaneMediaCodecs";

} // namespace Quorvane

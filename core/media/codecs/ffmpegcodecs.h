#pragma once

// Inside the media codecs module: the FFmpeg work behind MediaCodecs.

#include "mediacodecs.h"

namespace Quorvane::Codecs {

ProbeResult probe(const std::filesystem::path &path, const ProbeLimits &limits);
std::unique_ptr<MediaDecoder> openDecoder(const std::filesystem::path &path, const ProbeLimits &limits, std::string &problem);
std::vector<double> correlate(const std::vector<float> &shorter, const std::vector<float> &longer);

} // namespace Quorvane::Codecs

#pragma once

#include "mediaprobe.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// One decoded picture, reduced to what comparing pictures needs: a perceptual hash of a small grey
// image (64 bits: the signs of its low DCT frequencies against their median, so that size, codec,
// compression and a mild tone change such as a proxy's LUT leave it nearly as it is) and how much
// detail the picture holds (the grey image's standard deviation, 0 for black or a flat colour).
struct PictureSample
{
    double time = 0; // seconds from the media's first frame
    uint64_t hash = 0;
    float detail = 0;
};

// A decoded frame with its small grey image kept, for comparing runs of frames closely.
struct PictureFrame : PictureSample
{
    std::array<uint8_t, 32 * 32> grey {};
};

// How alike two small grey images are: their normalised cross-correlation, 1 for the same picture
// under any brightness and contrast, about 0 for unrelated ones.
double pictureCorrelation(const std::array<uint8_t, 32 * 32> &a, const std::array<uint8_t, 32 * 32> &b);

// A picture for people: RGB, 8 bits per channel, rows packed.
struct RGBImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Decodes parts of one media file, never more than asked: pictures near sample points (seeking to
// the keyframe before each), runs of consecutive frames, and sound as loudness or samples. Every
// call stops at the limits' deadline (counted from the decoder's opening) or cancel flag.
// Decodes parts of one media file. Made by the media codecs module (see mediacodecs.h).
class MediaDecoder
{
public:
    // nullptr with the reason when the file cannot be opened (or media cannot be read at all).
    static std::unique_ptr<MediaDecoder> open(const std::filesystem::path &path, const ProbeLimits &limits, std::string &problem);
    virtual ~MediaDecoder() = default;

    virtual bool hasPictures() const = 0;
    virtual bool hasSound() const = 0;
    virtual double duration() const = 0;      // seconds; 0 when unknown
    virtual double frameInterval() const = 0; // seconds per frame; 0 without pictures
    virtual bool isStopped() const = 0;       // the deadline passed or cancel was set

    // A picture at or after each sample point, every step seconds, taking the keyframe a seek lands
    // on (so that long-GOP media is not decoded whole); one sample per keyframe.
    virtual std::vector<PictureSample> samplePictures(double step) = 0;
    // Every frame from `from` up to `to` seconds, in order.
    virtual std::vector<PictureFrame> decodeFrames(double from, double to) = 0;
    // Loudness (log RMS) of the sound mixed to one channel, `rate` values a second, from the first
    // sample for at most maxSeconds.
    virtual std::vector<float> loudness(double rate, double maxSeconds) = 0;
    // The sound mixed to one channel at `rate` samples a second, from `from` up to `to` seconds.
    virtual std::vector<float> sound(double from, double to, int rate) = 0;
    // The frame shown at `time`, scaled to width (keeping its shape).
    virtual std::optional<RGBImage> frameAt(double time, int width) = 0;
};

uint64_t pictureHash(const uint8_t *grey32);
int hammingDistance(uint64_t a, uint64_t b);

} // namespace Quorvane

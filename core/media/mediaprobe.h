#pragma once

#include "exacttime.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Quorvane {

// What a media file says of itself. What the file does not say is absent (nullopt), never a
// default that reads as a value: a file without timecode has no start.
struct MediaProbe
{
    std::filesystem::path path;
    std::optional<ExactTime> duration;        // on the frame grid (video) or the sample grid (audio); 0s for a still
    std::optional<ExactTime> frameDuration;   // one video frame at the nominal rate; nullopt without video and for stills
    std::optional<int64_t> width;             // the picture as displayed (1080, not the coded 1088)
    std::optional<int64_t> height;
    std::optional<std::string> fieldOrder;    // "upper first" or "lower first" for interlaced video, as FCPXML writes it
    std::optional<std::string> colorSpace;    // "1-1-1 (Rec. 709)": primaries, transfer and matrix; nullopt when unstated
    std::optional<ExactTime> start;           // the start timecode as media time; nullopt without one
    std::optional<std::string> timecode;      // as the file writes it ("10:00:00:00", "01:00:00;00")
    std::optional<ExactTime> timecodeFrameDuration; // the rate the timecode counts at (25 fps for 50p media, often)
    bool isDropFrame = false;
    bool hasVideo = false;
    bool hasAudio = false;
    bool isStill = false;                     // a single picture
    int audioStreams = 0;
    std::optional<int64_t> audioChannels;     // summed over the audio streams
    std::optional<int64_t> audioRate;         // of the first audio stream
    std::string codec;                        // of the first video stream, else of the first audio one
};

// A media file that cannot be read, or a folder that cannot be walked: the reason, in words.
struct ProbeFailure
{
    std::filesystem::path path;
    std::string reason;
};

// How long a file may take, and a flag that stops it in the middle (a scan's Cancel).
struct ProbeLimits
{
    std::chrono::milliseconds deadline { 5000 };
    const std::atomic<bool> *cancel = nullptr;
};

struct ProbeResult
{
    std::optional<MediaProbe> probe;
    std::optional<ProbeFailure> failure;
    bool isCancelled = false; // stopped by limits.cancel; neither probe nor failure
};

// Reads what the file says through FFmpeg's libraries: its container's header, and the stream
// information a few packets give where the header lacks it (MPEG transport and program streams,
// DV, variable-rate phone video). The nominal frame rate, not the average; the timecode at the
// timecode's own rate (a QuickTime `tmcd` track, an MXF timecode component, also without video;
// a broadcast WAV's `time_reference` over its sample rate); every audio stream; the displayed
// picture size, field order and colour. A file whose media data ends before its index says (a
// copy cut short), one past its deadline and one that is not a regular file (a FIFO, a device)
// is a failure with its reason. Never throws.
ProbeResult probeMediaFile(const std::filesystem::path &path, const ProbeLimits &limits = {});

} // namespace Quorvane

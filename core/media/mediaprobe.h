#pragma once

#include "exacttime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Quorvane {

// What a media file says of itself, read from its container without decoding a frame. Times are
// exact where the container's are (a stream's duration on its own time base).
struct MediaProbe
{
    std::filesystem::path path;
    std::optional<ExactTime> duration;
    std::optional<ExactTime> frameDuration;   // one video frame; nullopt without video
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    std::optional<ExactTime> start;           // the start timecode in seconds; nullopt without one
    std::optional<std::string> timecode;      // as the file writes it ("10:00:00:00", "01:00:00;00")
    bool isDropFrame = false;
    bool hasVideo = false;
    bool hasAudio = false;
    std::optional<int64_t> audioChannels;
    std::optional<int64_t> audioRate;
    std::string codec;                        // of the first video stream, else of the first audio one
};

// A media file that cannot be read: the reason, in words.
struct ProbeFailure
{
    std::filesystem::path path;
    std::string reason;
};

// Reads what the file's container says: its duration, video frame rate and size, its start
// timecode (a `timecode` tag of the container or a stream: QuickTime `tmcd`, MXF; a WAV's
// `time_reference` in samples over its sample rate) and whether it is drop-frame, its audio
// channels and rate, whether it has video and audio, and its codec. Read-only; never throws.
struct ProbeResult
{
    std::optional<MediaProbe> probe;
    std::optional<ProbeFailure> failure;
};
ProbeResult probeMediaFile(const std::filesystem::path &path);

} // namespace Quorvane

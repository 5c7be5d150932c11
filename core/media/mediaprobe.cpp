// The one place that speaks to FFmpeg: the container's header is opened and read, no packet is
// decoded (stream information is not searched for, so nothing is decoded to find it).

#include "mediaprobe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/timecode.h>
}

#include <cstdlib>
#include <memory>

namespace Quorvane {

namespace {

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::optional<ExactTime> exact(int64_t count, AVRational unit)
{
    if (count == AV_NOPTS_VALUE || count <= 0 || unit.den == 0)
        return std::nullopt;
    return ExactTime::make(Int128(count) * unit.num, unit.den);
}

const char *tag(const AVDictionary *metadata, const char *key)
{
    const AVDictionaryEntry *entry = av_dict_get(metadata, key, nullptr, 0);
    return entry ? entry->value : nullptr;
}

// A video stream's frame rate from its header: the rate the container states, else (MXF) its edit
// rate, which is the stream's time base there; none when neither says it.
AVRational headerFrameRate(const AVStream *video)
{
    if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
        return video->avg_frame_rate;
    if (video->r_frame_rate.num > 0 && video->r_frame_rate.den > 0)
        return video->r_frame_rate;
    const AVRational base = video->time_base;
    if (base.num > 0 && base.den > 0 && base.den / base.num <= 120 && base.den >= base.num)
        return AVRational { base.den, base.num };
    return AVRational { 0, 1 };
}

struct InputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

} // namespace

ProbeResult probeMediaFile(const std::filesystem::path &path)
{
    // A file that cannot be read is reported to the caller; FFmpeg's own messages would only
    // reach the terminal.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    ProbeResult result;
    auto fail = [&](std::string reason) {
        result.failure = ProbeFailure { path, std::move(reason) };
        return result;
    };
    AVFormatContext *opened = nullptr;
    if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0)
        return fail(errorText(code));
    const std::unique_ptr<AVFormatContext, InputCloser> context(opened);

    MediaProbe probe;
    probe.path = path;
    const AVStream *video = nullptr;
    const AVStream *audio = nullptr;
    const char *timecode = tag(context->metadata, "timecode");
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVCodecParameters *parameters = stream->codecpar;
        // Cover art is a picture attached to an audio file, not its video.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && !video)
            video = stream;
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && !audio)
            audio = stream;
        if (!timecode)
            timecode = tag(stream->metadata, "timecode");
    }
    if (!video && !audio)
        return fail("it holds neither video nor audio");

    if (video) {
        probe.hasVideo = true;
        const AVCodecParameters *parameters = video->codecpar;
        if (parameters->width > 0 && parameters->height > 0) {
            probe.width = parameters->width;
            probe.height = parameters->height;
        }
        const AVRational rate = headerFrameRate(video);
        if (rate.num > 0)
            probe.frameDuration = ExactTime::make(rate.den, rate.num);
        probe.duration = exact(video->duration, video->time_base);
        probe.codec = avcodec_get_name(parameters->codec_id);
    }
    if (audio) {
        probe.hasAudio = true;
        const AVCodecParameters *parameters = audio->codecpar;
        if (parameters->ch_layout.nb_channels > 0)
            probe.audioChannels = parameters->ch_layout.nb_channels;
        if (parameters->sample_rate > 0)
            probe.audioRate = parameters->sample_rate;
        if (!probe.duration)
            probe.duration = exact(audio->duration, audio->time_base);
        if (probe.codec.empty())
            probe.codec = avcodec_get_name(parameters->codec_id);
    }
    if (!probe.duration)
        probe.duration = exact(context->duration, AVRational { 1, AV_TIME_BASE });

    // The start timecode: a `timecode` tag counted in frames at the video's rate, or a broadcast
    // WAV's `time_reference` counted in samples.
    if (timecode && probe.frameDuration) {
        AVTimecode parsed {};
        if (av_timecode_init_from_string(&parsed, headerFrameRate(video), timecode, nullptr) >= 0) {
            probe.timecode = timecode;
            probe.isDropFrame = (parsed.flags & AV_TIMECODE_FLAG_DROPFRAME) != 0;
            probe.start = ExactTime::make(Int128(parsed.start) * probe.frameDuration->numerator(), probe.frameDuration->denominator());
        }
    } else if (const char *reference = tag(context->metadata, "time_reference"); reference && audio && probe.audioRate) {
        char *end = nullptr;
        const long long samples = std::strtoll(reference, &end, 10);
        if (end && *end == '\0' && samples >= 0)
            probe.start = ExactTime::make(samples, *probe.audioRate);
    }
    result.probe = std::move(probe);
    return result;
}

} // namespace Quorvane

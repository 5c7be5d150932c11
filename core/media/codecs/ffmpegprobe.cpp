// The one place that speaks to FFmpeg's demuxers. A file is opened with an interrupt callback
// that the deadline and the caller's cancel flag reach in the middle of a read, so that a file
// of zeros behind a valid header (a pre-allocated or half-copied file) cannot hold a scan.

#include "ffmpegcodecs.h"

#include "mxftimecode.h"
#include "readinterrupt.h"
#include "nominalrate.h"
#include "timecodetext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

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
    if (count == AV_NOPTS_VALUE || count <= 0 || unit.den <= 0 || unit.num <= 0)
        return std::nullopt;
    return ExactTime::make(Int128(count) * unit.num, unit.den);
}

const char *tag(const AVDictionary *metadata, const char *key)
{
    const AVDictionaryEntry *entry = av_dict_get(metadata, key, nullptr, 0);
    return entry ? entry->value : nullptr;
}

Rate rateOf(AVRational rational)
{
    return { rational.num, rational.den };
}

// A time rounded to the nearest whole step (a frame, a sample), halves up.
std::optional<ExactTime> onGrid(const ExactTime &time, const ExactTime &step)
{
    const auto steps = time.dividedBy(step);
    if (!steps)
        return std::nullopt;
    const Int128 whole = (steps->numerator() * 2 + steps->denominator()) / (steps->denominator() * 2);
    return ExactTime::make(whole * step.numerator(), step.denominator());
}

// As FCPXML writes a format's `fieldOrder`: absent for progressive (or unstated) video.
std::optional<std::string> fieldOrderText(AVFieldOrder order)
{
    switch (order) {
    case AV_FIELD_TT:
    case AV_FIELD_BT: // bottom coded first, top shown first
        return "upper first";
    case AV_FIELD_BB:
    case AV_FIELD_TB:
        return "lower first";
    default:
        return std::nullopt;
    }
}

// As FCPXML writes a format's `colorSpace`: the primaries, transfer and matrix code points of
// ITU-T H.273, with the name Final Cut Pro adds to those it knows. Transfers with the Rec. 709
// curve and the two Rec. 601 matrices are written as Final Cut Pro writes them (1 and 6).
std::optional<std::string> colorSpaceText(const AVCodecParameters *parameters)
{
    int primaries = parameters->color_primaries;
    int transfer = parameters->color_trc;
    int matrix = parameters->color_space;
    const bool unstated = primaries == AVCOL_PRI_UNSPECIFIED || primaries == AVCOL_PRI_RESERVED0
            || primaries == AVCOL_PRI_RESERVED || transfer == AVCOL_TRC_UNSPECIFIED || transfer == AVCOL_TRC_RESERVED0
            || transfer == AVCOL_TRC_RESERVED || matrix == AVCOL_SPC_UNSPECIFIED || matrix == AVCOL_SPC_RESERVED;
    if (unstated)
        return std::nullopt;
    if (transfer == AVCOL_TRC_SMPTE170M || transfer == AVCOL_TRC_BT2020_10 || transfer == AVCOL_TRC_BT2020_12)
        transfer = AVCOL_TRC_BT709;
    if (matrix == AVCOL_SPC_BT470BG)
        matrix = AVCOL_SPC_SMPTE170M;
    std::string text = std::to_string(primaries) + "-" + std::to_string(transfer) + "-" + std::to_string(matrix);
    const std::pair<std::string_view, std::string_view> names[] = {
        { "1-1-1", " (Rec. 709)" }, { "5-1-6", " (Rec. 601 (PAL))" }, { "6-1-6", " (Rec. 601 (NTSC))" },
        { "9-1-9", " (Rec. 2020)" }, { "9-18-9", " (Rec. 2020 HLG)" }, { "9-16-9", " (Rec. 2020 PQ)" },
    };
    for (const auto &[codes, name] : names) {
        if (text == codes)
            return text + std::string(name);
    }
    return text;
}

bool isStillFormat(const AVFormatContext *context)
{
    const std::string_view name = context->iformat->name;
    return name == "image2" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

// Whether the header left out what the streams need to be described: then a few packets are read.
bool needsStreamInfo(const AVFormatContext *context)
{
    const std::string_view name = context->iformat->name;
    // Containers whose header describes nothing (MPEG transport and program streams, DV).
    if (name == "mpegts" || name == "mpeg" || name == "dv" || name == "avi" || name == "matroska,webm")
        return true;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVCodecParameters *parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            // The displayed size of MPEG-2 and DNx lies in the stream; variable-rate video states no nominal rate.
            if (parameters->width <= 0 || parameters->height <= 0 || stream->r_frame_rate.num <= 0
                || parameters->codec_id == AV_CODEC_ID_MPEG2VIDEO || parameters->codec_id == AV_CODEC_ID_DNXHD
                || parameters->codec_id == AV_CODEC_ID_MPEG4 || parameters->field_order == AV_FIELD_UNKNOWN)
                return true;
        }
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0))
            return true;
    }
    return false;
}

std::string headerBytes(const std::filesystem::path &path, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The rate the timecode text counts at: a QuickTime timecode track's own; an MXF timecode
// component's rounded base (the video's NTSC rate where it rounds to it); else the video's.
std::optional<ExactTime> timecodeRate(const AVFormatContext *context, const AVStream *timecodeTrack,
                                      const std::optional<ExactTime> &videoFrame, const std::filesystem::path &path,
                                      bool &isDropFrame)
{
    if (timecodeTrack) {
        if (auto frame = nominalFrameDuration({ rateOf(timecodeTrack->avg_frame_rate), rateOf(timecodeTrack->r_frame_rate) }))
            return frame;
    }
    if (std::string_view(context->iformat->name) == "mxf") {
        if (const auto base = mxfTimecodeBase(headerBytes(path, size_t(1) << 20))) {
            isDropFrame = isDropFrame || base->isDropFrame;
            if (videoFrame && isNTSCRate(*videoFrame)) {
                const Int128 videoRounded = (videoFrame->denominator() / 1000);
                if (videoRounded == base->rounded)
                    return videoFrame;
                if (videoRounded == Int128(base->rounded) * 2)
                    return ExactTime::make(1001, Int128(base->rounded) * 1000);
            }
            return ExactTime::make(1, base->rounded);
        }
    }
    return videoFrame;
}

// Whether the media data reaches as far as the container says: an index entry past the end of
// the file, or no packet where the last ones should be, is a copy cut short.
bool isCutShort(AVFormatContext *context, const AVStream *primary)
{
    const int64_t size = avio_size(context->pb);
    if (size <= 0)
        return false;
    bool hasIndex = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream *stream = context->streams[i];
        const int entries = avformat_index_get_entries_count(stream);
        if (entries <= 0)
            continue;
        hasIndex = true;
        const AVIndexEntry *last = avformat_index_get_entry(stream, entries - 1);
        if (last && last->pos + last->size > size)
            return true;
    }
    if (hasIndex || primary->duration == AV_NOPTS_VALUE || primary->duration <= 0)
        return false;
    // No index of every sample (MXF without one, WAV): the last packets must be there.
    const int64_t first = primary->start_time == AV_NOPTS_VALUE ? 0 : primary->start_time;
    const int64_t step = av_rescale_q(1, AVRational { 1, 10 }, primary->time_base);
    const int64_t target = first + std::max<int64_t>(0, primary->duration - std::max<int64_t>(step, 1));
    if (avformat_seek_file(context, primary->index, INT64_MIN, target, target, 0) < 0)
        return false; // cannot seek there: nothing to tell
    const std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    for (int reads = 0; reads < 256; ++reads) {
        if (av_read_frame(context, packet.get()) < 0)
            return true;
        const bool isPrimary = packet->stream_index == primary->index && !(packet->flags & AV_PKT_FLAG_CORRUPT);
        av_packet_unref(packet.get());
        if (isPrimary)
            return false;
    }
    return false;
}

std::string secondsText(std::chrono::milliseconds duration)
{
    const auto tenths = (duration.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

struct InputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

} // namespace

ProbeResult Codecs::probe(const std::filesystem::path &path, const ProbeLimits &limits)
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
    // A FIFO would block the open, a device would be read without end.
    std::error_code statError;
    const auto status = std::filesystem::status(path, statError);
    if (statError)
        return fail(statError.message());
    if (!std::filesystem::is_regular_file(status))
        return fail("it is not a regular file");

    ReadInterrupt interrupt(limits);
    AVFormatContext *opened = avformat_alloc_context();
    if (!opened)
        return fail("out of memory");
    opened->interrupt_callback = { &ReadInterrupt::check, &interrupt };
    opened->probesize = 8 << 20;
    opened->max_analyze_duration = AV_TIME_BASE; // a second of packets at most
    auto interrupted = [&]() -> std::optional<ProbeResult> {
        if (interrupt.isCancelled) {
            result.isCancelled = true;
            return result;
        }
        if (interrupt.isLate)
            return fail("it took too long to read (more than " + secondsText(limits.deadline) + ")");
        return std::nullopt;
    };
    if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0) {
        if (auto stopped = interrupted())
            return *stopped;
        return fail(errorText(code));
    }
    const std::unique_ptr<AVFormatContext, InputCloser> context(opened);
    if (needsStreamInfo(context.get()) && avformat_find_stream_info(context.get(), nullptr) < 0) {
        if (auto stopped = interrupted())
            return *stopped;
    }
    if (auto stopped = interrupted())
        return *stopped;

    MediaProbe probe;
    probe.path = path;
    const AVStream *video = nullptr;
    const AVStream *audio = nullptr;
    const AVStream *timecodeTrack = nullptr;
    const char *timecode = tag(context->metadata, "timecode");
    int64_t channels = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVCodecParameters *parameters = stream->codecpar;
        // Cover art is a picture attached to an audio file, not its video.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            if (!video)
                video = stream;
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (!audio)
                audio = stream;
            ++probe.audioStreams;
            channels += std::max(0, parameters->ch_layout.nb_channels);
        }
        if (parameters->codec_tag == MKTAG('t', 'm', 'c', 'd') && tag(stream->metadata, "timecode")) {
            timecodeTrack = stream;
            timecode = tag(stream->metadata, "timecode");
        }
        if (!timecode)
            timecode = tag(stream->metadata, "timecode");
    }
    if (!video && !audio)
        return fail("it holds neither video nor audio");

    probe.isStill = video && isStillFormat(context.get());
    if (video) {
        probe.hasVideo = true;
        const AVCodecParameters *parameters = video->codecpar;
        if (parameters->width > 0 && parameters->height > 0) {
            probe.width = parameters->width;
            probe.height = parameters->height;
        }
        if (!probe.isStill) {
            probe.frameDuration = nominalFrameDuration({ rateOf(video->r_frame_rate), rateOf(video->avg_frame_rate) });
            probe.duration = exact(video->duration, video->time_base);
            probe.fieldOrder = fieldOrderText(parameters->field_order);
        } else {
            probe.duration = ExactTime();
        }
        probe.colorSpace = colorSpaceText(parameters);
        probe.codec = avcodec_get_name(parameters->codec_id);
    }
    if (audio) {
        probe.hasAudio = true;
        const AVCodecParameters *parameters = audio->codecpar;
        if (channels > 0)
            probe.audioChannels = channels;
        if (parameters->sample_rate > 0)
            probe.audioRate = parameters->sample_rate;
        if (!probe.duration)
            probe.duration = exact(audio->duration, audio->time_base);
        if (probe.codec.empty())
            probe.codec = avcodec_get_name(parameters->codec_id);
    }
    if (!probe.duration)
        probe.duration = exact(context->duration, AVRational { 1, AV_TIME_BASE });
    // Lengths as Final Cut Pro counts them: whole frames, or whole samples for sound alone.
    if (probe.duration && probe.frameDuration)
        probe.duration = onGrid(*probe.duration, *probe.frameDuration);
    else if (probe.duration && !probe.hasVideo && probe.audioRate)
        probe.duration = onGrid(*probe.duration, *ExactTime::make(1, *probe.audioRate));

    // The start timecode: a timecode text at the timecode's own rate, or a broadcast WAV's
    // `time_reference` counted in samples.
    if (timecode) {
        bool isDropFrame = isDropFrameText(timecode);
        if (const auto rate = timecodeRate(context.get(), timecodeTrack, probe.frameDuration, path, isDropFrame)) {
            if (const auto start = timecodeTime(timecode, *rate, isDropFrame)) {
                probe.timecode = timecode;
                probe.isDropFrame = isDropFrame;
                probe.timecodeFrameDuration = rate;
                probe.start = start;
            }
        }
    } else if (const char *reference = tag(context->metadata, "time_reference"); reference && audio && probe.audioRate) {
        char *end = nullptr;
        const long long samples = std::strtoll(reference, &end, 10);
        if (end && end != reference && *end == '\0' && samples >= 0)
            probe.start = ExactTime::make(samples, *probe.audioRate);
    }

    if (!probe.isStill && isCutShort(context.get(), video ? video : audio)) {
        if (auto stopped = interrupted())
            return *stopped;
        return fail("its media data ends before where its index says (a copy cut short)");
    }
    if (auto stopped = interrupted())
        return *stopped;
    result.probe = std::move(probe);
    return result;
}

} // namespace Quorvane

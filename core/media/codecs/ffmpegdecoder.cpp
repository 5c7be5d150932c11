// Decoding parts of a media file with FFmpeg's libraries: pictures reduced to 32 x 32 grey (or
// scaled for people) by libswscale, sound mixed to one channel by libswresample.

#include "ffmpegcodecs.h"

#include "readinterrupt.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>

namespace Quorvane {

namespace {

// Lets unique_ptr free a codec context with avcodec_free_context, which takes the pointer's
// address.
struct CodecCloser
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};

// Returns null when the codec is unknown, the parameters cannot be copied or opening fails.
// openDecoder then leaves that stream's decoder empty.
std::unique_ptr<AVCodecContext, CodecCloser> openStreamDecoder(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    // Slices only: frame threads would hold frames back after a seek.
    context->thread_count = 2;
    context->thread_type = FF_THREAD_SLICE;
    // Gives the decoder the stream's time base, the same one timeOf uses to turn frame timestamps
    // into seconds.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

float standardDeviation(const uint8_t *grey, size_t count)
{
    double sum = 0;
    double squares = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += grey[i];
        squares += double(grey[i]) * grey[i];
    }
    const double mean = sum / double(count);
    // Computes the grey levels' spread in one pass as sqrt(E[x²] − mean²). The clamp at 0 absorbs
    // rounding that could make the difference slightly negative. A flat picture gives 0.
    return static_cast<float>(std::sqrt(std::max(0.0, squares / double(count) - mean * mean)));
}

// Owns the FFmpeg objects of one opened file. The decoder's methods share its packet, frame and
// grey scaler, so calls on one decoder must not overlap.
struct DecoderState
{
    // Built with default limits. openDecoder replaces it with the caller's limits before pointing
    // the interrupt callback at it.
    ReadInterrupt stop { ProbeLimits {} };
    AVFormatContext *format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    std::unique_ptr<AVCodecContext, CodecCloser> video;
    std::unique_ptr<AVCodecContext, CodecCloser> audio;
    SwsContext *grey = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();

    // The codec contexts are freed by their unique_ptrs after this body runs, since members are
    // destroyed after the destructor body.
    ~DecoderState()
    {
        sws_freeContext(grey);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (format)
            avformat_close_input(&format);
    }

    const AVStream *stream(int index) const { return format->streams[index]; }

    double startOf(int index) const
    {
        const AVStream *s = stream(index);
        // A stream with no start time is taken to start at 0.
        return s->start_time == AV_NOPTS_VALUE ? 0 : double(s->start_time) * av_q2d(s->time_base);
    }

    // A decoded frame's time in seconds from the stream's first.
    double timeOf(int index, const AVFrame *decoded) const
    {
        // Prefers best_effort_timestamp and falls back to pts. -1 marks a frame with no time at
        // all. For example, pts 3003 in time base 1/30000 with start 0 gives 0.1001 s.
        const int64_t pts = decoded->best_effort_timestamp != AV_NOPTS_VALUE ? decoded->best_effort_timestamp : decoded->pts;
        return pts == AV_NOPTS_VALUE ? -1 : double(pts) * av_q2d(stream(index)->time_base) - startOf(index);
    }

    bool seek(int index, double seconds)
    {
        const AVStream *s = stream(index);
        // Turns seconds from the stream's first frame back into the stream's own time base, adding
        // its start. Negative seconds clamp to 0, so 2 s with start 0 and time base 1/1000 gives
        // 2000.
        const int64_t target = int64_t(std::floor((std::max(0.0, seconds) + startOf(index)) / av_q2d(s->time_base)));
        // Asks to land at or before the target. A backward av_seek_frame is the fallback when the
        // first call fails.
        if (avformat_seek_file(format, index, INT64_MIN, target, target, 0) < 0
            && av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Flushing drops frames buffered from before the seek, so the next frame received comes
        // from the new position.
        if (video)
            avcodec_flush_buffers(video.get());
        if (audio)
            avcodec_flush_buffers(audio.get());
        return true;
    }

    // Decodes the stream's frames in order, handing each to take until it returns false or the
    // stream ends.
    template<typename Take>
    void decode(int index, AVCodecContext *codec, Take take)
    {
        bool more = true;
        bool draining = false;
        // The read interrupt is checked on every turn, so a stop ends decoding even between
        // packets.
        while (more && !stop.isStopped()) {
            int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                more = take(frame);
                av_frame_unref(frame);
                continue;
            }
            if (received == AVERROR_EOF || (received != AVERROR(EAGAIN)))
                break;
            // After the null packet has been sent, no more input is read, so a further EAGAIN ends
            // the loop.
            if (draining)
                break;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // At the end of the file, a null packet puts the decoder into draining so the
                // frames it still holds come out.
                avcodec_send_packet(codec, nullptr);
                draining = true;
                continue;
            }
            // Packets of other streams are read and dropped. Every packet is unreferenced whether
            // it was sent or not.
            if (packet->stream_index == index)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    std::optional<PictureFrame> frameOf(const AVFrame *picture)
    {
        PictureFrame frame;
        // The fast luma path is tried first, and libswscale handles other formats and small
        // pictures. The result is empty only when neither can reduce the picture.
        if (!lumaReduced(picture, frame.grey)) {
            if (!greyScaled(picture, frame.grey))
                return std::nullopt;
        }
        frame.time = timeOf(videoIndex, picture);
        frame.hash = pictureHash(frame.grey.data());
        frame.detail = standardDeviation(frame.grey.data(), frame.grey.size());
        return frame;
    }

    // For planar YUV pictures, the luma plane averaged in 32 x 32 blocks: what libswscale's area
    // filter gives, at a fraction of its cost on large pictures.
    static bool lumaReduced(const AVFrame *picture, std::array<uint8_t, 32 * 32> &grey)
    {
        const AVPixelFormat format = AVPixelFormat(picture->format);
        const bool isEightBitLuma = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUV422P
                || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUV444P || format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_NV12;
        // Needs an 8-bit luma plane in data[0] and at least 64 pixels each way, so each of the 32
        // x 32 blocks spans at least two rows and two columns.
        if (!isEightBitLuma || picture->width < 64 || picture->height < 64)
            return false;
        // Full-range pictures (yuvj) and limited-range ones differ in their grey levels only by
        // a scale, which the hash and the correlation do not see.
        for (int by = 0; by < 32; ++by) {
            // Integer division spreads the remainder over the blocks. A height of 100 gives the
            // rows 0–3, 3–6 and 6–9 for the first three blocks.
            const int y0 = by * picture->height / 32;
            const int y1 = (by + 1) * picture->height / 32;
            for (int bx = 0; bx < 32; ++bx) {
                const int x0 = bx * picture->width / 32;
                const int x1 = (bx + 1) * picture->width / 32;
                uint64_t sum = 0;
                // Every other row and column: plenty for an average.
                int count = 0;
                for (int y = y0; y < y1; y += 2) {
                    const uint8_t *row = picture->data[0] + ptrdiff_t(y) * picture->linesize[0];
                    for (int x = x0; x < x1; x += 2) {
                        sum += row[x];
                        ++count;
                    }
                }
                grey[size_t(by * 32 + bx)] = uint8_t(count ? sum / uint64_t(count) : 0);
            }
        }
        return true;
    }

    bool greyScaled(const AVFrame *picture, std::array<uint8_t, 32 * 32> &pixels)
    {
        // Reuses the stored context while the source size and format stay the same, so frames of
        // one stream do not rebuild it.
        grey = sws_getCachedContext(grey, picture->width, picture->height, AVPixelFormat(picture->format), 32, 32, AV_PIX_FMT_GRAY8,
                                    SWS_AREA, nullptr, nullptr, nullptr);
        if (!grey)
            return false;
        uint8_t *planes[4] = { pixels.data(), nullptr, nullptr, nullptr };
        // The 32 x 32 grey destination has rows of exactly 32 bytes.
        int strides[4] = { 32, 0, 0, 0 };
        sws_scale(grey, picture->data, picture->linesize, 0, picture->height, planes, strides);
        return true;
    }

    std::optional<PictureSample> sampleOf(const AVFrame *picture)
    {
        const auto frame = frameOf(picture);
        // Empty when the picture could not be reduced, which samplePictures treats as no sample.
        return frame ? std::optional<PictureSample>(*frame) : std::nullopt;
    }
};

// Each decoding method starts with a seek of its own, and duration and frameInterval read only
// stream headers, so the methods may be called in any order.
class FFmpegDecoder final : public MediaDecoder
{
public:
    explicit FFmpegDecoder(std::unique_ptr<DecoderState> state) : m(std::move(state)) { }

    bool hasPictures() const override;
    bool hasSound() const override;
    double duration() const override;
    double frameInterval() const override;
    bool isStopped() const override;
    std::vector<PictureSample> samplePictures(double step) override;
    std::vector<PictureFrame> decodeFrames(double from, double to) override;
    std::vector<float> loudness(double rate, double maxSeconds) override;
    std::vector<float> sound(double from, double to, int rate) override;
    std::optional<RGBImage> frameAt(double time, int width) override;

private:
    std::unique_ptr<DecoderState> m;
};

} // namespace

std::unique_ptr<MediaDecoder> Codecs::openDecoder(const std::filesystem::path &path, const ProbeLimits &limits, std::string &problem)
{
    // Silences FFmpeg's logging once per process, on the first open.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    std::error_code error;
    // Anything that is not a regular file is refused before FFmpeg is involved. The error_code
    // form keeps the check from throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "it is not there";
        return nullptr;
    }
    auto state = std::make_unique<DecoderState>();
    state->stop = ReadInterrupt(limits);
    state->format = avformat_alloc_context();
    // Lets ReadInterrupt stop FFmpeg's blocking reads. The problem text below tells a deadline
    // apart from an unreadable file.
    state->format->interrupt_callback = { &ReadInterrupt::check, &state->stop };
    // Probing reads at most 8 MiB and analyses at most one second (AV_TIME_BASE units).
    state->format->probesize = 8 << 20;
    state->format->max_analyze_duration = AV_TIME_BASE;
    if (avformat_open_input(&state->format, path.c_str(), nullptr, nullptr) < 0) {
        state->format = nullptr; // freed by a failed open
        problem = state->stop.isStopped() ? "the deadline passed" : "it cannot be read";
        return nullptr;
    }
    // Stream information costs a few decoded packets: asked for only where the header lacks it.
    bool lacksInformation = std::string_view(state->format->iformat->name) == "mpegts"
            || std::string_view(state->format->iformat->name) == "mpeg" || std::string_view(state->format->iformat->name) == "dv";
    for (unsigned i = 0; i < state->format->nb_streams; ++i) {
        const AVCodecParameters *parameters = state->format->streams[i]->codecpar;
        // Any video stream without a width or pixel format, or audio stream without a sample rate
        // or sample format, also calls for the stream probe.
        if ((parameters->codec_type == AVMEDIA_TYPE_VIDEO && (parameters->width <= 0 || parameters->format < 0))
            || (parameters->codec_type == AVMEDIA_TYPE_AUDIO && (parameters->sample_rate <= 0 || parameters->format < 0)))
            lacksInformation = true;
    }
    if (lacksInformation)
        avformat_find_stream_info(state->format, nullptr);
    for (unsigned i = 0; i < state->format->nb_streams; ++i) {
        const AVStream *stream = state->format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // Uses the first video stream that is not an attached picture (cover art) and the first
        // audio stream. Later streams are ignored.
        if (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && state->videoIndex < 0)
            state->videoIndex = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO && state->audioIndex < 0)
            state->audioIndex = int(i);
    }
    if (state->videoIndex >= 0)
        state->video = openStreamDecoder(state->stream(state->videoIndex));
    if (state->audioIndex >= 0)
        state->audio = openStreamDecoder(state->stream(state->audioIndex));
    // A file with only one kind that decodes still opens, and hasPictures and hasSound tell which.
    if (!state->video && !state->audio) {
        problem = "it has no pictures or sound that can be decoded";
        return nullptr;
    }
    return std::make_unique<FFmpegDecoder>(std::move(state));
}

bool FFmpegDecoder::hasPictures() const { return m->video != nullptr; }
bool FFmpegDecoder::hasSound() const { return m->audio != nullptr; }
bool FFmpegDecoder::isStopped() const { return m->stop.isStopped(); }

double FFmpegDecoder::duration() const
{
    // Takes the picture stream when it decodes and otherwise the sound stream. It falls back to
    // the container's duration in AV_TIME_BASE units, then to 0.
    const int index = m->videoIndex >= 0 && m->video ? m->videoIndex : m->audioIndex;
    if (index >= 0) {
        const AVStream *stream = m->stream(index);
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    return m->format->duration > 0 ? double(m->format->duration) / AV_TIME_BASE : 0;
}

double FFmpegDecoder::frameInterval() const
{
    if (!m->video)
        return 0;
    const AVStream *stream = m->stream(m->videoIndex);
    // Prefers r_frame_rate to avg_frame_rate. With neither known it assumes 0.04 s, so 30000/1001
    // gives about 0.0334 s.
    const AVRational rate = stream->r_frame_rate.num > 0 ? stream->r_frame_rate : stream->avg_frame_rate;
    return rate.num > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
}

std::vector<PictureSample> FFmpegDecoder::samplePictures(double step)
{
    std::vector<PictureSample> samples;
    if (!m->video)
        return samples;
    const double length = duration();
    // The bound is the larger of length and step, so at least one point is tried even when the
    // duration is unknown (0).
    for (double at = 0; at < std::max(length, step) && !m->stop.isStopped(); at += step) {
        if (!samples.empty() && samples.back().time >= at)
            continue; // a keyframe already taken lies at or past this point
        if (!m->seek(m->videoIndex, at))
            break;
        // The keyframe the seek lands on; with keyframes far apart (a transcode's long GOP), the
        // frame at the point, decoded forward.
        std::optional<PictureSample> taken;
        m->decode(m->videoIndex, m->video.get(), [&](const AVFrame *picture) {
            const double time = m->timeOf(m->videoIndex, picture);
            // Frames more than a second before the point are decoded past. The first at or after
            // at − 1 s is taken, which is the keyframe itself when the seek lands within that
            // second.
            if (time < at - 1.0)
                return true;
            taken = m->sampleOf(picture);
            return false;
        });
        // Two points that land on the same keyframe give the same time, and that frame is kept
        // only once.
        if (taken && (samples.empty() || taken->time > samples.back().time + 1e-6))
            samples.push_back(*taken);
    }
    return samples;
}

std::vector<PictureFrame> FFmpegDecoder::decodeFrames(double from, double to)
{
    std::vector<PictureFrame> frames;
    if (!m->video || !m->seek(m->videoIndex, from))
        return frames;
    // Half a frame of slack on each end keeps frames whose timestamps sit just outside from or to.
    const double half = frameInterval() / 2;
    m->decode(m->videoIndex, m->video.get(), [&](const AVFrame *picture) {
        const double time = m->timeOf(m->videoIndex, picture);
        // Decoding stops at the first frame past the range.
        if (time > to + half)
            return false;
        if (time >= from - half) {
            if (auto frame = m->frameOf(picture))
                frames.push_back(*frame);
        }
        return true;
    });
    return frames;
}

namespace {

// Mixes any channel layout down to mono float samples at the given rate. The context is freed with
// the struct.
struct Resampler
{
    SwrContext *context = nullptr;
    ~Resampler() { swr_free(&context); }

    bool open(const AVCodecContext *codec, int rate)
    {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        return swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, rate, const_cast<AVChannelLayout *>(&codec->ch_layout), codec->sample_fmt, codec->sample_rate, 0,
                                   nullptr) >= 0
                && swr_init(context) >= 0;
    }

    // The frame's sound, mixed and resampled.
    std::vector<float> convert(const AVFrame *frame, int rate)
    {
        // Sizes the output from what this frame plus the buffered input can yield, with a margin
        // of 32 samples.
        const int most = swr_get_out_samples(context, frame->nb_samples) + 32;
        std::vector<float> out(size_t(std::max(most, 0)));
        uint8_t *planes[1] = { reinterpret_cast<uint8_t *>(out.data()) };
        const int made = swr_convert(context, planes, most, const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        // Shrinks the output to the count actually written. An error count gives an empty vector.
        out.resize(size_t(std::max(made, 0)));
        (void)rate;
        return out;
    }
};

} // namespace

std::vector<float> FFmpegDecoder::loudness(double rate, double maxSeconds)
{
    std::vector<float> values;
    constexpr int sampleRate = 8000;
    Resampler resampler;
    if (!m->audio || !resampler.open(m->audio.get(), sampleRate) || !m->seek(m->audioIndex, 0))
        return values;
    // Samples per value. A rate of 100 values per second gives 80 samples each, and rates above
    // 8000 still use windows of 1 sample.
    const size_t window = size_t(std::max(1.0, sampleRate / rate));
    // Caps the number of values: 60 s at 100 values per second gives 6000.
    const size_t most = size_t(maxSeconds * rate);
    double squares = 0;
    size_t filled = 0;
    bool started = false;
    m->decode(m->audioIndex, m->audio.get(), [&](const AVFrame *frame) {
        if (!started) {
            // Sound before the first value's time (a frame the seek landed before) is left out;
            // silence fills a stream that starts late.
            const double time = m->timeOf(m->audioIndex, frame);
            if (time > 0)
                values.assign(size_t(time * rate), std::log10(1e-5f));
            started = true;
        }
        for (const float sample : resampler.convert(frame, sampleRate)) {
            squares += double(sample) * sample;
            if (++filled == window) {
                // Each value is log10 of the window's RMS plus 1e-5, so a silent window gives −5
                // rather than negative infinity.
                values.push_back(float(std::log10(std::sqrt(squares / double(window)) + 1e-5)));
                squares = 0;
                filled = 0;
            }
        }
        // Stops once enough values exist. The last frame can overshoot, and the excess is trimmed
        // below.
        return values.size() < most;
    });
    if (values.size() > most)
        values.resize(most);
    return values;
}

std::vector<float> FFmpegDecoder::sound(double from, double to, int rate)
{
    std::vector<float> samples;
    Resampler resampler;
    if (!m->audio || to <= from || !resampler.open(m->audio.get(), rate) || !m->seek(m->audioIndex, from))
        return samples;
    // The requested length in samples: 1.5 s to 3.5 s at 16000 gives 32000.
    const size_t wanted = size_t((to - from) * rate);
    std::optional<double> firstTime;
    m->decode(m->audioIndex, m->audio.get(), [&](const AVFrame *frame) {
        if (!firstTime)
            firstTime = m->timeOf(m->audioIndex, frame);
        const std::vector<float> converted = resampler.convert(frame, rate);
        samples.insert(samples.end(), converted.begin(), converted.end());
        // Keeps decoding until the collected samples, counted from the first frame's time, reach
        // the end point to.
        return double(samples.size()) / rate + *firstTime < to;
    });
    if (!firstTime)
        return {};
    // From the first sample's time to `from`: drop what lies before, pad a late start.
    const long skip = std::lround((from - *firstTime) * rate);
    if (skip > 0)
        samples.erase(samples.begin(), samples.begin() + std::min<long>(skip, long(samples.size())));
    else if (skip < 0)
        samples.insert(samples.begin(), size_t(-skip), 0.0f);
    // Trimmed to the wanted length. The result can be shorter when the stream ends first.
    if (samples.size() > wanted)
        samples.resize(wanted);
    return samples;
}

std::optional<RGBImage> FFmpegDecoder::frameAt(double time, int width)
{
    if (!m->video || !m->seek(m->videoIndex, time))
        return std::nullopt;
    const double half = frameInterval() / 2;
    std::optional<RGBImage> image;
    m->decode(m->videoIndex, m->video.get(), [&](const AVFrame *picture) {
        // Frames more than half a frame before time are skipped, and the first one at or after is
        // converted.
        if (m->timeOf(m->videoIndex, picture) < time - half)
            return true;
        // Keeps the aspect ratio, rounded down to an even height of at least 2. Width 320 of a
        // 1920 x 1080 picture gives 180.
        const int height = std::max(2, int(std::lround(double(width) * picture->height / std::max(1, picture->width))) & ~1);
        // Builds a scaler for this one call and frees it right after, unlike the cached grey
        // scaler.
        SwsContext *scale = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format), width, height, AV_PIX_FMT_RGB24,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scale)
            return false;
        RGBImage made { width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3) };
        uint8_t *planes[4] = { made.pixels.data(), nullptr, nullptr, nullptr };
        int strides[4] = { width * 3, 0, 0, 0 };
        sws_scale(scale, picture->data, picture->linesize, 0, picture->height, planes, strides);
        sws_freeContext(scale);
        image = std::move(made);
        // Both branches return false, so only the first frame that qualifies is decoded. A scaler
        // that cannot be made leaves the result empty.
        return false;
    });
    return image;
}

} // namespace Quorvane

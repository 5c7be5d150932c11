// Comparing pictures and sound. Pictures: perceptual hashes of frames sampled along both files
// vote for an offset; a run of consecutive frames around the best one decides it to the frame,
// and it must stand clearly above the next best. Sound: the loudness of both, cross-correlated
// with FFmpeg's FFT (in the media codecs module) for the offset and its standard score, then the
// samples around it for the exact sample. Pictures or sound that hardly change prove nothing.

#include "contentcompare.h"

#include "mediacodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <set>

namespace Quorvane {

namespace {

constexpr int hashMatch = 16;       // bits of 64 that two looks at one picture may differ in
constexpr float detailFloor = 4.0f; // grey levels of spread: less is black or a flat colour
// Seconds of loudness decoded from each file and the most of a candidate's loudness searched.
constexpr double maxSoundSeconds = 600;
// Only this many seconds from the start of the target are slid along the candidate.
constexpr double targetSoundSeconds = 60;
constexpr int runFrames = 12;       // consecutive frames compared around a picture match

// Appends each value as its raw in-memory bytes, in the host's byte order and type sizes, so the
// result reads back through Reader only where both share them; a text is written as its length as
// uint32_t followed by its bytes.
class Writer
{
public:
    template<typename T>
    void put(T value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void putText(const std::string &text)
    {
        put(uint32_t(text.size()));
        m_bytes += text;
    }
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Reads Writer's layout back; any read past the end clears m_ok for good and returns a zeroed
// value, so a caller can read a whole record and check once at the end.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) { }
    template<typename T>
    T get()
    {
        T value {};
        if (m_at + sizeof value > m_bytes.size()) {
            m_ok = false;
            return value;
        }
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    std::string getText()
    {
        const uint32_t size = get<uint32_t>();
        // The stated length is checked against the bytes that remain before anything is copied, so
        // a damaged length cannot build a huge string.
        if (!m_ok || m_at + size > m_bytes.size()) {
            m_ok = false;
            return {};
        }
        std::string text(m_bytes.substr(m_at, size));
        m_at += size;
        return text;
    }
    // Besides no overrun, every byte must have been read: trailing bytes mean the record is not
    // the layout expected and it is rejected.
    bool isComplete() const { return m_ok && m_at == m_bytes.size(); }
    bool ok() const { return m_ok; }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

constexpr uint32_t printMagic = 0x50435651; // "QVCP"
constexpr uint32_t pairMagic = 0x52505651;  // "QVPR"

double mean(const std::vector<float> &values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double deviation(const std::vector<float> &values)
{
    const double m = mean(values);
    double sum = 0;
    for (const float v : values)
        sum += (v - m) * (v - m);
    // Population deviation, divided by n rather than n - 1; an empty vector gives 0.
    return values.empty() ? 0 : std::sqrt(sum / double(values.size()));
}

// Loudness with its slow course taken out: what changes from moment to moment, which two
// recordings of one sound share whatever their levels.
std::vector<float> changes(const std::vector<float> &loudness, size_t most)
{
    const size_t n = std::min(loudness.size(), most);
    std::vector<float> out(n);
    // Each value loses the mean of its neighbours up to 25 on each side. At i = 30 the window is
    // 5..55, 51 values; at i = 0 it is only 0..25, since the window is cut at the ends.
    constexpr size_t half = 25;
    double sum = 0;
    size_t count = 0;
    size_t low = 0;
    size_t high = 0;
    for (size_t i = 0; i < n; ++i) {
        while (high < n && high <= i + half) {
            sum += loudness[high++];
            ++count;
        }
        while (low + half < i) {
            sum -= loudness[low++];
            --count;
        }
        // count is at least 1 here, because the loop above has always added index i itself.
        out[i] = float(loudness[i] - sum / double(count));
    }
    return out;
}

} // namespace

// Layout: magic, version, duration, frame interval, a flag byte (1 pictures, 2 sound), then the
// counted picture samples and the counted loudness values; deserialisePrint reads the same order.
std::string serialisePrint(const ContentPrint &print)
{
    Writer out;
    out.put(printMagic);
    out.put(int32_t(ContentPrint::version));
    out.put(print.duration);
    out.put(print.frameInterval);
    out.put(uint8_t((print.hasPictures ? 1 : 0) | (print.hasSound ? 2 : 0)));
    out.put(uint32_t(print.pictures.size()));
    for (const PictureSample &sample : print.pictures) {
        out.put(sample.time);
        out.put(sample.hash);
        out.put(sample.detail);
    }
    out.put(uint32_t(print.loudness.size()));
    for (const float value : print.loudness)
        out.put(value);
    return out.take();
}

std::optional<ContentPrint> deserialisePrint(std::string_view bytes)
{
    Reader in(bytes);
    // A record of another version is rejected, so a new ContentPrint::version makes every stored
    // print be made again; the cache keys carry the version as well.
    if (in.get<uint32_t>() != printMagic || in.get<int32_t>() != ContentPrint::version)
        return std::nullopt;
    ContentPrint print;
    print.duration = in.get<double>();
    print.frameInterval = in.get<double>();
    const auto flags = in.get<uint8_t>();
    print.hasPictures = flags & 1;
    print.hasSound = flags & 2;
    const auto pictures = in.get<uint32_t>();
    // A picture sample takes 20 bytes (8 + 8 + 4), so a count above bytes / 20 cannot fit and is
    // rejected before anything is read for it.
    if (!in.ok() || pictures > bytes.size() / 20)
        return std::nullopt;
    for (uint32_t i = 0; i < pictures; ++i) {
        PictureSample sample;
        sample.time = in.get<double>();
        sample.hash = in.get<uint64_t>();
        sample.detail = in.get<float>();
        print.pictures.push_back(sample);
    }
    const auto values = in.get<uint32_t>();
    // The same bound for loudness at 4 bytes a value keeps the resize below within the size of the
    // input.
    if (!in.ok() || values > bytes.size() / 4)
        return std::nullopt;
    print.loudness.resize(values);
    for (float &value : print.loudness)
        value = in.get<float>();
    // A record that is short, or has bytes left over, is dropped rather than used.
    if (!in.isComplete())
        return std::nullopt;
    return print;
}

// One pair's outcome, in the form kept in the persistent cache under the two file keys and in
// memory under the two content digests; compare turns it into ContentEvidence.
struct ContentComparer::Relative
{
    ContentVerdict picture = ContentVerdict::unknown;
    ContentVerdict sound = ContentVerdict::unknown;
    std::string pictureReason;
    std::string soundReason;
    std::optional<double> pictureOffset; // the candidate's time (from its start) of the target's first frame
    // Seconds, in the same sense as pictureOffset; negative when the target starts before the
    // candidate does.
    std::optional<double> soundOffset;
    // For pictures, the margin of the runner-up cost over the best cost divided by the best cost;
    // for sound, the peak's standard score over the other lags.
    double pictureScore = 0;
    double soundScore = 0;

    std::string serialise() const
    {
        Writer out;
        out.put(pairMagic);
        out.put(int32_t(ContentPrint::version));
        out.put(uint8_t(picture));
        out.put(uint8_t(sound));
        out.putText(pictureReason);
        out.putText(soundReason);
        out.put(uint8_t(pictureOffset ? 1 : 0));
        // An absent offset still writes a zero double, so every record has one layout; deserialise
        // reads that double and discards it.
        out.put(pictureOffset.value_or(0));
        out.put(uint8_t(soundOffset ? 1 : 0));
        out.put(soundOffset.value_or(0));
        out.put(pictureScore);
        out.put(soundScore);
        return out.take();
    }

    static std::optional<Relative> deserialise(std::string_view bytes)
    {
        Reader in(bytes);
        if (in.get<uint32_t>() != pairMagic || in.get<int32_t>() != ContentPrint::version)
            return std::nullopt;
        Relative r;
        const auto picture = in.get<uint8_t>();
        const auto sound = in.get<uint8_t>();
        // A verdict byte above 2 is taken for damage and the record is rejected.
        if (picture > 2 || sound > 2)
            return std::nullopt;
        r.picture = ContentVerdict(picture);
        r.sound = ContentVerdict(sound);
        r.pictureReason = in.getText();
        r.soundReason = in.getText();
        if (in.get<uint8_t>())
            r.pictureOffset = in.get<double>();
        else
            in.get<double>();
        if (in.get<uint8_t>())
            r.soundOffset = in.get<double>();
        else
            in.get<double>();
        r.pictureScore = in.get<double>();
        r.soundScore = in.get<double>();
        if (!in.isComplete())
            return std::nullopt;
        return r;
    }
};

ContentComparer::ContentComparer(ContentCache *cache, ProbeLimits limits) : m_cache(cache), m_limits(limits) { }

// Looks for the print in memory, then in the persistent cache, then decodes the file; a decoded
// print is stored in both. The key holds the file key and the print version, so a changed file, or
// a new version, misses.
std::shared_ptr<const ContentPrint> ContentComparer::printOf(const std::filesystem::path &file, const std::optional<std::string> &fileKey,
                                                             std::string &problem)
{
    if (!fileKey) {
        problem = "it is not there";
        return nullptr;
    }
    const std::string key = "print\n" + *fileKey + "\n" + std::to_string(ContentPrint::version);
    {
        // The lock covers only the lookup, not the decoding, so two threads asking for one new
        // file may both decode it; keep then holds on to whichever is inserted first and both get
        // that one.
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_prints.find(key); found != m_prints.end())
            return found->second;
    }
    auto keep = [this, &key](ContentPrint print, const std::string &bytes) {
        // The digest hashes the serialised bytes, so files with identical content get equal
        // digests whatever their paths; compareFiles shares results between such copies by it.
        print.digest = std::hash<std::string>()(bytes);
        auto shared = std::make_shared<const ContentPrint>(std::move(print));
        const std::lock_guard lock(m_mutex);
        // emplace keeps an entry already there, and returning the map's element makes every caller
        // share one print for a key.
        return m_prints.emplace(key, std::move(shared)).first->second;
    };
    if (m_cache) {
        if (const auto stored = m_cache->find(key)) {
            // A stored value that does not read back is passed over; the file is decoded again and
            // the new bytes overwrite it in store.
            if (auto print = deserialisePrint(*stored))
                return keep(std::move(*print), *stored);
        }
    }
    const auto decoder = MediaDecoder::open(file, m_limits, problem);
    if (!decoder)
        return nullptr;
    ContentPrint print;
    print.duration = decoder->duration();
    print.frameInterval = decoder->frameInterval();
    print.hasPictures = decoder->hasPictures();
    print.hasSound = decoder->hasSound();
    if (print.hasPictures)
        print.pictures = decoder->samplePictures(std::max(0.5, print.duration / 120));
    if (print.hasSound)
        print.loudness = decoder->loudness(ContentPrint::loudnessRate, maxSoundSeconds);
    // A print cut short by the deadline is neither cached nor kept, so a later call reads the file
    // again.
    if (decoder->isStopped()) {
        problem = "it took too long to read";
        return nullptr;
    }
    const std::string bytes = serialisePrint(print);
    if (m_cache)
        m_cache->store(key, bytes);
    return keep(std::move(print), bytes);
}

ContentComparer::Relative ContentComparer::compareFiles(const std::filesystem::path &targetFile, const std::filesystem::path &candidateFile,
                                                         double candidateRate)
{
    Relative result;
    const auto targetKey = ContentCache::fileKey(targetFile);
    const auto candidateKey = ContentCache::fileKey(candidateFile);
    // A missing file leaves its part of the key empty; such a key is never looked up or stored,
    // since both keys must exist.
    const std::string pairKey = "pair\n" + targetKey.value_or("") + "\n" + candidateKey.value_or("") + "\n"
            + std::to_string(ContentPrint::version);
    if (m_cache && targetKey && candidateKey) {
        if (const auto stored = m_cache->find(pairKey)) {
            if (auto found = Relative::deserialise(*stored))
                return *found;
        }
    }
    std::string problem;
    const auto target = printOf(targetFile, targetKey, problem);
    if (!target) {
        // The target is read first; if it cannot be, the candidate is not read and both reasons
        // name the clip.
        result.pictureReason = result.soundReason = "the clip's media cannot be read: " + problem;
        return result;
    }
    const auto candidate = printOf(candidateFile, candidateKey, problem);
    if (!candidate) {
        result.pictureReason = result.soundReason = "the candidate cannot be read: " + problem;
        return result;
    }
    // Copies of one file (a card backed up twice) have one print: compared once.
    const std::pair<size_t, size_t> contents { target->digest, candidate->digest };
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_byContent.find(contents); found != m_byContent.end()) {
            if (auto known = Relative::deserialise(found->second))
                return *known;
        }
    }
    // Only a comparison that ran to its end is cached; a deadline reached while decoding pictures
    // clears this.
    bool isComplete = true;

    // Sound first: where it matches, its offset is the first the pictures try.
    if (!target->hasSound || !candidate->hasSound) {
        result.soundReason = "no sound on both sides";
    } else {
        const std::vector<float> targetChanges = changes(target->loudness, size_t(targetSoundSeconds * ContentPrint::loudnessRate));
        std::vector<float> shorter = targetChanges;
        std::vector<float> longer = changes(candidate->loudness, size_t(maxSoundSeconds * ContentPrint::loudnessRate));
        // If the candidate's loudness is the shorter, the roles swap so the shorter always slides
        // along the longer; the offset's sign is turned back where coarse is worked out.
        const bool isSwapped = shorter.size() > longer.size();
        if (isSwapped)
            std::swap(shorter, longer);
        const double shortSpread = deviation(shorter);
        // Fewer than 100 values, or a spread below 0.02 on either side, ends the sound comparison
        // before any correlation.
        if (shorter.size() < 100 || shortSpread < 0.02 || deviation(longer) < 0.02) {
            result.soundReason = shorter.size() < 100 ? "too little sound" : "the sound hardly changes";
        } else {
            const double shortMean = mean(shorter);
            for (float &value : shorter)
                value = float((value - shortMean) / shortSpread);
            std::string unavailable;
            MediaCodecs *codecs = mediaCodecs(&unavailable);
            const std::vector<double> sums = codecs ? codecs->correlate(shorter, longer) : std::vector<double>();
            if (sums.empty()) {
                result.soundReason = codecs ? "the sound cannot be compared" : unavailable;
            } else {
                // Pearson's correlation at each lag, from the longer signal's running sums.
                std::vector<double> prefix(longer.size() + 1, 0);
                std::vector<double> prefixSquares(longer.size() + 1, 0);
                for (size_t i = 0; i < longer.size(); ++i) {
                    prefix[i + 1] = prefix[i] + longer[i];
                    prefixSquares[i + 1] = prefixSquares[i] + double(longer[i]) * longer[i];
                }
                const double n = double(shorter.size());
                std::vector<double> pearson(sums.size(), 0);
                for (size_t lag = 0; lag < sums.size(); ++lag) {
                    const double sum = prefix[lag + shorter.size()] - prefix[lag];
                    const double squares = prefixSquares[lag + shorter.size()] - prefixSquares[lag];
                    // The floor keeps the square root and the division defined where rounding
                    // makes a flat window's variance zero or slightly negative.
                    const double spread = std::sqrt(std::max(1e-12, squares / n - (sum / n) * (sum / n)));
                    // Covariance over the window's deviation, with the shorter's deviation 1, is
                    // Pearson's r at this lag.
                    pearson[lag] = sums[lag] / (n * spread);
                }
                // On ties the earliest lag wins.
                const size_t peak = size_t(std::max_element(pearson.begin(), pearson.end()) - pearson.begin());
                // It must stand out: as a standard score over the other lags, or clearly above the
                // next best lag (sound that repeats, such as a rhythm, has several good ones).
                double score = 0;
                double nextBest = -1;
                if (pearson.size() >= 10) {
                    std::vector<float> others;
                    for (size_t lag = 0; lag < pearson.size(); ++lag) {
                        // Lags within 10 of the peak are left out: neighbouring lags of one match
                        // correlate too and would raise the mean and the next best.
                        if (lag + 10 < peak || lag > peak + 10) {
                            others.push_back(float(pearson[lag]));
                            nextBest = std::max(nextBest, pearson[lag]);
                        }
                    }
                    const double spread = deviation(others);
                    score = spread > 0 ? (pearson[peak] - mean(others)) / spread : 0;
                }
                // Example: a peak of 0.7 over others with mean 0.05 and deviation 0.1 scores 6.5
                // and stands; a peak of 0.7 with a score of 3 and the next best at 0.6 does not.
                const bool stands = pearson.size() < 10 || score >= 6 || pearson[peak] - nextBest >= 0.15;
                // A standing peak of at least 0.6 is the same sound; a peak below 0.3 is
                // different; anything between gives no verdict.
                if (pearson[peak] >= 0.6 && stands) {
                    result.sound = ContentVerdict::same;
                    result.soundScore = score;
                    // The peak lag, counted in loudness values, divided by their rate gives
                    // seconds.
                    const double coarse = (isSwapped ? -double(peak) : double(peak)) / ContentPrint::loudnessRate;
                    result.soundOffset = coarse;
                    // The exact sample: both decoded around the loudest change the target holds.
                    std::string openProblem;
                    const auto targetDecoder = MediaDecoder::open(targetFile, m_limits, openProblem);
                    const auto candidateDecoder = MediaDecoder::open(candidateFile, m_limits, openProblem);
                    // The target's largest change, skipping its first 10 and last 30 values, whose
                    // matching candidate time lies over 0.2 s after the candidate's start and 0.4
                    // s before its end, so the windows decoded below fit. loudest stays 0, and the
                    // exact step is skipped, when no such value exceeds the first one.
                    size_t loudest = 0;
                    for (size_t i = 10; i + 30 < targetChanges.size(); ++i) {
                        const double at = double(i) / ContentPrint::loudnessRate + coarse;
                        if (at > 0.2 && at + 0.4 < candidate->duration && targetChanges[i] > targetChanges[loudest])
                            loudest = i;
                    }
                    if (targetDecoder && candidateDecoder && loudest > 0) {
                        // Both files are decoded at the candidate's sample rate, so a lag in
                        // samples turns into seconds with it.
                        const int rate = int(candidateRate);
                        const double at = double(loudest) / ContentPrint::loudnessRate;
                        constexpr double reach = 0.03;
                        const std::vector<float> mine = targetDecoder->sound(at - 0.1, at + 0.3, rate);
                        // The candidate's window is the target's 0.4 s moved by coarse and widened
                        // by 0.03 s on each side, so lags 0 to theirs - mine span coarse ± 0.03 s;
                        // at 48000 Hz, mine holds 19200 samples and there are about 2880 lags.
                        const std::vector<float> theirs = candidateDecoder->sound(at + coarse - 0.1 - reach, at + coarse + 0.3 + reach, rate);
                        double bestCorrelation = 0;
                        long bestLag = -1;
                        const long lags = long(theirs.size()) - long(mine.size());
                        double mineEnergy = 0;
                        for (const float v : mine)
                            mineEnergy += double(v) * v;
                        for (long lag = 0; lag <= lags && mineEnergy > 0; ++lag) {
                            double product = 0;
                            double energy = 0;
                            for (size_t i = 0; i < mine.size(); ++i) {
                                product += double(mine[i]) * theirs[size_t(lag) + i];
                                energy += double(theirs[size_t(lag) + i]) * theirs[size_t(lag) + i];
                            }
                            // The cosine between the target's window and the candidate's window at
                            // this lag: 1 for the same shape at any level.
                            const double correlation = energy > 0 ? product / std::sqrt(mineEnergy * energy) : 0;
                            if (correlation > bestCorrelation) {
                                bestCorrelation = correlation;
                                bestLag = lag;
                            }
                        }
                        // Lag 0 stands for coarse - 0.03 s: at 48000 Hz a best lag of 1440 gives
                        // coarse itself. A best correlation below 0.5 keeps the coarse offset.
                        if (bestLag >= 0 && bestCorrelation >= 0.5)
                            result.soundOffset = coarse - reach + double(bestLag) / rate;
                    }
                } else if (pearson[peak] < 0.3) {
                    result.sound = ContentVerdict::different;
                } else {
                    result.soundReason = "no match stands out";
                }
            }
        }
    }
    // Pictures: offsets proposed by the sound (where it matched) and by the sampled pictures'
    // votes, each tried on a run of consecutive frames.
    if (!target->hasPictures || !candidate->hasPictures) {
        result.pictureReason = "no pictures on both sides";
    } else {
        std::vector<const PictureSample *> usable;
        for (const PictureSample &sample : target->pictures) {
            // Only target samples with enough detail take part; black or flat frames would look
            // like anything.
            if (sample.detail >= detailFloor)
                usable.push_back(&sample);
        }
        int spread = 0;
        for (size_t i = 0; i < usable.size(); ++i) {
            for (size_t j = i + 1; j < usable.size(); ++j)
                spread = std::max(spread, hammingDistance(usable[i]->hash, usable[j]->hash));
        }
        // Fewer than two detailed samples, or a most-different pair under 8 of 64 bits apart,
        // means the target shows one unchanging picture.
        if (usable.size() < 2 || spread < 8) {
            result.pictureReason = "the pictures hardly change";
        } else {
            std::vector<std::pair<double, size_t>> votes;
            for (size_t i = 0; i < usable.size(); ++i) {
                for (const PictureSample &other : candidate->pictures) {
                    if (other.detail >= detailFloor && hammingDistance(usable[i]->hash, other.hash) <= hashMatch)
                        votes.emplace_back(other.time - usable[i]->time, i);
                }
            }
            std::sort(votes.begin(), votes.end());
            constexpr double window = 0.6;
            std::set<size_t> bestVoters;
            double bestOffset = 0;
            // A 0.6 s window slides over the sorted offsets; the window with the most distinct
            // target samples wins, so one target sample matching many like candidate frames counts
            // once. The offset is the midpoint of that window's first and last votes; the earliest
            // window wins ties.
            for (size_t low = 0, high = 0; low < votes.size(); ++low) {
                while (high < votes.size() && votes[high].first - votes[low].first <= window)
                    ++high;
                std::set<size_t> voters;
                for (size_t k = low; k < high; ++k)
                    voters.insert(votes[k].second);
                if (voters.size() > bestVoters.size()) {
                    bestVoters = std::move(voters);
                    bestOffset = (votes[low].first + votes[high - 1].first) / 2;
                }
            }
            // Of the target's pictures that would lie within the candidate at the best offset, enough
            // must look alike before any frame is decoded for it: a few chance likenesses between
            // two shots are not worth a run.
            size_t overlapping = 0;
            for (const PictureSample *sample : usable) {
                const double at = sample->time + bestOffset;
                if (at >= -window && at <= candidate->duration + window)
                    ++overlapping;
            }
            // Example: with 20 detailed target samples falling inside the candidate at the best
            // offset, ceil(0.3 × 20) = 6 distinct voters are needed, and never fewer than 2.
            const bool fewAlike = bestVoters.size() < std::max<size_t>(2, size_t(std::ceil(0.3 * double(overlapping))));
            std::vector<double> proposals;
            if (result.soundOffset && result.sound == ContentVerdict::same)
                proposals.push_back(*result.soundOffset);
            // The sound's offset comes first; the votes' offset is added only when they are not
            // few and it lies more than 0.6 s from the sound's.
            if (!fewAlike && (proposals.empty() || std::abs(proposals.front() - bestOffset) > window))
                proposals.push_back(bestOffset);
            // No sound match and too few alike pictures: judged different without decoding a
            // frame.
            if (proposals.empty()) {
                result.picture = ContentVerdict::different;
            } else {
                std::string openProblem;
                const auto targetDecoder = MediaDecoder::open(targetFile, m_limits, openProblem);
                const auto candidateDecoder = MediaDecoder::open(candidateFile, m_limits, openProblem);
                // The run starts at the target's most detailed sample that leaves room for it.
                const PictureSample *anchor = usable.front();
                for (const PictureSample *sample : usable) {
                    if (sample->detail > anchor->detail && sample->time + runFrames * target->frameInterval < target->duration)
                        anchor = sample;
                }
                // Costs are 1 minus a correlation; 2 starts above any cost a correlation of at
                // least -1 gives, so an untouched 2 means nothing was scored.
                double best = 2;
                double second = 2;
                double bestAt = 0;
                // Frames count as lined up within the coarser frame interval of the two files.
                const double tolerance = std::max(target->frameInterval, candidate->frameInterval);
                if (targetDecoder && candidateDecoder) {
                    const std::vector<PictureFrame> run
                            = targetDecoder->decodeFrames(anchor->time, anchor->time + (runFrames - 0.5) * target->frameInterval);
                    for (size_t p = 0; p < proposals.size(); ++p) {
                        const double proposal = proposals[p];
                        // The sound's offset is good to a hundredth of a second; the pictures' votes
                        // to a GOP.
                        const bool isSoundProposal = p == 0 && result.sound == ContentVerdict::same;
                        // The sound's offset is searched within 0.1 s plus one frame interval; the
                        // votes' within 0.8 s.
                        const double reach = isSoundProposal ? 0.1 + tolerance : window + 0.2;
                        const double from = std::max(0.0, anchor->time + proposal - reach);
                        const std::vector<PictureFrame> around
                                = candidateDecoder->decodeFrames(from, anchor->time + proposal + reach + runFrames * target->frameInterval);
                        // Fewer than 3 target frames make no run: nothing is scored and best stays
                        // 2.
                        if (run.size() < 3)
                            break;
                        // Each decoded candidate frame is tried as the partner of the run's first
                        // frame.
                        for (const PictureFrame &start : around) {
                            const double offset = start.time - run.front().time;
                            double total = 0;
                            size_t compared = 0;
                            for (const PictureFrame &frame : run) {
                                const double wanted = frame.time + offset;
                                auto it = std::lower_bound(around.begin(), around.end(), wanted,
                                                           [](const PictureFrame &f, double t) { return f.time < t; });
                                const PictureFrame *match = nullptr;
                                // Of the candidate frame at or after the wanted time and the one
                                // before it, the nearer within 0.6 of a frame interval is taken;
                                // none means this start cannot place the whole run.
                                for (auto c : { it, it == around.begin() ? it : std::prev(it) }) {
                                    if (c != around.end() && std::abs(c->time - wanted) <= tolerance * 0.6
                                        && (!match || std::abs(c->time - wanted) < std::abs(match->time - wanted)))
                                        match = &*c;
                                }
                                if (!match)
                                    break;
                                total += 1 - pictureCorrelation(frame.grey, match->grey);
                                ++compared;
                            }
                            // A start whose run reaches past the decoded candidate frames is not
                            // scored.
                            if (compared != run.size())
                                continue;
                            const double cost = total / double(compared);
                            if (cost < best) {
                                // second keeps the best cost at least 1.5 frame intervals from the
                                // best, so the winner's neighbours, near-copies in slow footage,
                                // do not count against it; when the best moves that far, the old
                                // best becomes second.
                                if (std::abs(offset - bestAt) > 1.5 * tolerance)
                                    second = best;
                                best = cost;
                                bestAt = offset;
                            } else if (std::abs(offset - bestAt) > 1.5 * tolerance) {
                                second = std::min(second, cost);
                            }
                        }
                    }
                    // Results are still returned after the deadline, but this keeps them out of
                    // both caches.
                    isComplete = !targetDecoder->isStopped() && !candidateDecoder->isStopped();
                }
                // Alike to the frame, and clearly less alike a frame or more away: the same shot,
                // placed. Frames that change too little to tell the offset prove nothing.
                if (best <= 0.15 && second - best >= std::max(0.01, best)) {
                    result.picture = ContentVerdict::same;
                    result.pictureOffset = bestAt;
                    result.pictureScore = (second - best) / std::max(best, 0.001);
                } else if (best > 0.4) {
                    result.picture = ContentVerdict::different;
                } else if (!isComplete) {
                    result.pictureReason = "the deadline passed";
                } else if (best <= 0.15) {
                    result.pictureReason = "the pictures hardly change";
                } else {
                    result.pictureReason = "no match stands out";
                }
            }
        }
    }

    // Kept across runs under the two file keys, and for this comparer under the two content
    // digests.
    if (isComplete) {
        if (m_cache && targetKey && candidateKey)
            m_cache->store(pairKey, result.serialise());
        const std::lock_guard lock(m_mutex);
        // Kept serialised so that a hit reads back through Relative::deserialise, as the
        // persistent record does.
        m_byContent.emplace(contents, result.serialise());
    }
    return result;
}

ContentEvidence ContentComparer::compare(const MediaSide &target, const MediaSide &candidate)
{
    // A candidate with no stated audio rate is compared at 48000 Hz.
    const Relative relative = compareFiles(target.path, candidate.path, double(candidate.audioRate.value_or(48000)));
    ContentEvidence evidence;
    evidence.picture = relative.picture;
    evidence.sound = relative.sound;
    evidence.pictureReason = relative.pictureReason;
    evidence.soundReason = relative.soundReason;
    std::optional<double> offset;
    // The pictures' placement is used unless the sound says different; the sound's is used unless
    // the pictures say different.
    if (relative.picture == ContentVerdict::same && evidence.sound != ContentVerdict::different) {
        offset = relative.pictureOffset;
        evidence.alignedBy = ContentAlignment::picture;
        evidence.score = relative.pictureScore;
    } else if (relative.sound == ContentVerdict::same && evidence.picture != ContentVerdict::different) {
        offset = relative.soundOffset;
        evidence.alignedBy = ContentAlignment::sound;
        evidence.score = relative.soundScore;
    }
    if (offset) {
        // On the candidate's grid: its frames, or its samples where sound alone is placed.
        const bool onFrames = candidate.frameDuration && ExactTime() < *candidate.frameDuration
                && (evidence.alignedBy == ContentAlignment::picture || target.hasPictures);
        const ExactTime step = onFrames ? *candidate.frameDuration : *ExactTime::make(1, candidate.audioRate.value_or(48000));
        // Example: 1.02 s on frames of 1001/30000 s is 30.57 frames, rounded to 31, which moves
        // the candidate's start by 31031/30000 s.
        const auto steps = std::llround(*offset / step.seconds());
        const auto moved = ExactTime::make(Int128(steps) * step.numerator(), step.denominator());
        // If the rounded time cannot be made, the verdicts and alignedBy stay set but no offset is
        // given.
        if (moved)
            evidence.offset = candidate.start.plus(*moved);
    }
    return evidence;
}

} // namespace Quorvane

#pragma once

#include "contentcache.h"
#include "contentevidence.h"
#include "mediadecoder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// A file's content in brief: pictures sampled along it and the loudness of its sound.
struct ContentPrint
{
    static constexpr int version = 1;
    std::vector<PictureSample> pictures; // in time order
    std::vector<float> loudness;         // loudnessRate values a second from its start
    static constexpr double loudnessRate = 100;
    double duration = 0;
    double frameInterval = 0;
    bool hasPictures = false;
    bool hasSound = false;
    size_t digest = 0; // of its bytes as kept: two files with one digest have one content (not kept)
};

// One side of a comparison: a media file and where its media lies in its own timecode.
struct MediaSide
{
    std::filesystem::path path;
    ExactTime start;                       // the media time of its first frame (its `start`)
    std::optional<ExactTime> frameDuration; // the grid of its media times; none for sound alone
    std::optional<int64_t> audioRate;
    bool hasPictures = true;                // a sound-only clip is placed to the sample
};

// Compares pictures and sound, decoding only near sample points and short runs around a match,
// with each file's deadline, keeping what it read in the cache (may be null) so that a second run
// reads nothing again. Safe to use from several threads.
class ContentComparer
{
public:
    ContentComparer(ContentCache *cache, ProbeLimits limits);

    // The evidence for the candidate standing in for the target: pictures and sound each same,
    // different or unknown (with the reason), and where the target's first frame lies in the
    // candidate's media time.
    ContentEvidence compare(const MediaSide &target, const MediaSide &candidate);

private:
    // A file's print, by its cache key (ContentCache::fileKey); null with the reason when the file
    // cannot be read. Read once a run: later calls share it.
    std::shared_ptr<const ContentPrint> printOf(const std::filesystem::path &file, const std::optional<std::string> &fileKey,
                                                std::string &problem);

    struct Relative; // a comparison's outcome, with the offset in seconds from the files' starts
    Relative compareFiles(const std::filesystem::path &target, const std::filesystem::path &candidate, double candidateRate);

    ContentCache *m_cache;
    ProbeLimits m_limits;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const ContentPrint>> m_prints; // by file key, for this run
    std::map<std::pair<size_t, size_t>, std::string> m_byContent; // results as kept, by the two prints' digests, for this run
};

// The bytes a print is kept as, and back; nullopt for bytes that do not read as one.
std::string serialisePrint(const ContentPrint &print);
std::optional<ContentPrint> deserialisePrint(std::string_view bytes);

} // namespace Quorvane

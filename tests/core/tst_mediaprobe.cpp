#include "fcpxmltime.h"
#include "mediafiles.h"
#include "mediascan.h"

#include <atomic>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

MediaFiles &media()
{
    return standardMedia();
}

std::string text(const std::optional<ExactTime> &time)
{
    return time ? writeTime(*time).value_or("?") : "none";
}

} // namespace

// What each kind of file says of itself: rate, size, timecode (as frames at its rate, or samples
// at its sample rate), audio, exact durations.
TEST(MediaProbe, ReadsWhatTheContainerSays)
{
    struct Case
    {
        const char *file;
        const char *frameDuration;
        const char *start;
        const char *duration;
        bool dropFrame, video, audio;
        std::optional<int64_t> channels, rate;
    };
    const Case cases[] = {
        { "Card A/A001C003.mov", "1/25s", "36000s", "2s", false, true, true, 2, 48000 },
        // 01:00:00;00 drop-frame at 29.97 is frame 107892: 107892 x 1001/30000 s.
        { "Card A/Drop Frame 2997.mov", "1001/30000s", "8999991/2500s", "", true, true, false, std::nullopt, std::nullopt },
        { "Card B/B002C001.mxf", "1/25s", "7200s", "1s", false, true, false, std::nullopt, std::nullopt },
        { "Sound/Scène 1.wav", "none", "3600s", "1s", false, false, true, 1, 48000 },
        { "Phone/IMG_0001.mp4", "1/24s", "none", "1s", false, true, false, std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ProbeResult result = probeMediaFile(media() / c.file);
        ASSERT_TRUE(result.probe) << (result.failure ? result.failure->reason : "");
        const MediaProbe &probe = *result.probe;
        EXPECT_EQ(text(probe.frameDuration), c.frameDuration);
        EXPECT_EQ(text(probe.start), c.start);
        if (*c.duration) {
            EXPECT_EQ(text(probe.duration), c.duration);
        }
        EXPECT_EQ(probe.isDropFrame, c.dropFrame);
        EXPECT_EQ(probe.hasVideo, c.video);
        EXPECT_EQ(probe.hasAudio, c.audio);
        EXPECT_EQ(probe.audioChannels, c.channels);
        EXPECT_EQ(probe.audioRate, c.rate);
        if (c.video) {
            EXPECT_EQ(probe.width, std::optional<int64_t>(320));
            EXPECT_EQ(probe.height, std::optional<int64_t>(240));
        }
        EXPECT_FALSE(probe.codec.empty());
    }
}

TEST(MediaProbe, SaysWhyAFileCannotBeRead)
{
    for (const char *file : { "Broken/Cut Short.mov", "Nowhere/missing.mov" }) {
        const ProbeResult result = probeMediaFile(media() / file);
        EXPECT_FALSE(result.probe) << file;
        ASSERT_TRUE(result.failure) << file;
        EXPECT_FALSE(result.failure->reason.empty()) << file;
    }
    writeFile(media() / "Text/notes.mov", "not a movie at all");
    EXPECT_TRUE(probeMediaFile(media() / "Text/notes.mov").failure);
}

// A folder is walked for media files: hidden files, bundles' insides and sidecars are passed over;
// the scan reports each file it cannot read and stops when asked.
TEST(MediaScan, WalksFoldersAndCanBeCancelled)
{
    MediaFiles &files = media();
    writeFile(files / "Card A/A001C003.xml", "<sidecar/>");
    writeFile(files / "Text/notes.mov", "not a movie at all");
    writeFile(files / "Card A/.A001C003.mov", "hidden");
    writeFile(files / "Library.fcpbundle/Media/inside.mov", "bundle");
    std::vector<std::string> found;
    for (const auto &path : mediaFilesIn({ files.folder() }).files)
        found.push_back(path.lexically_relative(files.folder()).string());
    EXPECT_EQ(found, (std::vector<std::string> { "Broken/Cut Short.mov", "Card A/A001C003.mov", "Card A/Drop Frame 2997.mov",
                                                 "Card B/B002C001.mxf", "Phone/IMG_0001.mp4", "Sound/Sc\u00e8ne 1.wav",
                                                 "Text/notes.mov" }));

    std::atomic<bool> cancel = false;
    size_t reported = 0;
    const MediaScan scan = scanMediaFolders({ files.folder() }, [&](size_t done, size_t total) {
        reported = done;
        EXPECT_EQ(total, found.size());
    }, cancel);
    EXPECT_EQ(scan.files.size(), 5u);
    EXPECT_EQ(scan.failures.size(), 2u);
    EXPECT_EQ(reported, found.size());
    EXPECT_FALSE(scan.isCancelled);

    const MediaScan stopped = scanMediaFolders({ files.folder() }, [&](size_t done, size_t) {
        if (done == 2)
            cancel = true;
    }, cancel);
    EXPECT_TRUE(stopped.isCancelled);
    EXPECT_EQ(stopped.files.size() + stopped.failures.size(), 2u);

    EXPECT_TRUE(mediaFilesIn({ files / "Nowhere" }).files.empty()) << "a folder that is not there holds nothing";
}

TEST(MediaScan, AFileIsACandidateByItsPath)
{
    const MediaAsset candidate = fileCandidate(*probeMediaFile(media() / "Sound/Sc\u00e8ne 1.wav").probe);
    EXPECT_TRUE(candidate.isOnDisk());
    EXPECT_EQ(candidate.id(), (media() / "Sound/Sc\u00e8ne 1.wav").string());
    EXPECT_EQ(candidate.displayName(), "Sc\u00e8ne 1.wav");
    EXPECT_EQ(candidate.start(), std::optional<std::string>("3600s"));
    EXPECT_TRUE(candidate.isAudioOnly());
    EXPECT_EQ(fileURL("/Volumes/A B/#1 100%/\u00e9t\u00e9.mov"), "file:///Volumes/A%20B/%231%20100%25/%C3%A9t%C3%A9.mov");
}

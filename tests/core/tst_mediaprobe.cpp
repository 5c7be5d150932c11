#include "fcpxmltime.h"
#include "mediafiles.h"
#include "mediascan.h"
#include "unicodetext.h"

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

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

// Files as cameras, phones and recorders write them: what is not in the file stays absent ("none").
TEST(MediaProbe, ReadsWhatCamerasPhonesAndRecordersWrite)
{
    struct Case
    {
        const char *file;
        const char *frameDuration;
        const char *start;
        const char *duration; // "" when the container's rounding is not the point
        std::optional<int64_t> width, height;
        std::optional<int64_t> channels;
        int audioStreams;
        std::optional<std::string> fieldOrder, colorSpace;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        // An OP-Atom sound track: its timecode without any video to count it at.
        { "Boom/Boom 1.mxf", "none", "35990s", "1s", none, none, 1, 1, none, none },
        // 50p with its timecode track at 25: frame 12 of 25 is 0.48 s.
        { "Rates/Fifty.mov", "1/50s", "900012/25s", "1/2s", 320, 240, none, 0, none, none },
        // 12.5 fps counts real seconds: 01:00:00:00 is 3600 s.
        { "Rates/Twelve.mov", "2/25s", "3600s", "", 320, 240, none, 0, none, none },
        // 23.976 on a 90 kHz clock, a phone's 30 with dropped frames, 29.97 on a 2997 clock with
        // drop-frame timecode (01:00:00;00 is frame 107892).
        { "Rates/Clock 90k.mp4", "1001/24000s", "none", "1001/1000s", 320, 240, none, 0, none, none },
        { "Rates/Phone.mov", "1/30s", "none", "", 320, 240, none, 0, none, none },
        { "Rates/On 2997.mov", "1001/30000s", "8999991/2500s", "", 320, 240, none, 0, none, none },
        // Matroska keeps milliseconds: 31 frames are 31031/30000 s, not 1.034 s.
        { "Rates/Web.mkv", "1001/30000s", "none", "31031/30000s", 320, 240, none, 0, none, none },
        { "Sound/Four Mono.mov", "1/25s", "none", "", 320, 240, 4, 4, none, none },
        // The displayed 1080 lines, not the coded 1088.
        { "HD/M2 1080.mxf", "1/25s", "3600s", "1/5s", 1920, 1080, none, 0, none, none },
        { "HD/DNx 1080.mxf", "1/25s", "", "", 1920, 1080, none, 0, none, none },
        { "Old/MPEG-4.mov", "1/25s", "none", "", 320, 240, none, 0, none, none },
        { "HD/HLG 50i.mov", "1/25s", "none", "1/5s", 320, 240, none, 0, "upper first", "9-18-9 (Rec. 2020 HLG)" },
        // Containers whose header says nothing: AVCHD, MPEG program streams, DV.
        { "AVCHD/00001.MTS", "1001/30000s", "none", "", 320, 240, 1, 1, none, none },
        { "Old/Tape.mpg", "1/25s", "none", "", 352, 288, 1, 1, none, none },
        { "Old/Tape.dv", "1/25s", "", "1/5s", 720, 576, 2, 1, none, none },
        { "Stills/Frame.png", "none", "none", "0s", 320, 240, none, 0, none, none },
    };
    MediaFiles &files = shootMedia();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ProbeResult result = probeMediaFile(files / c.file);
        ASSERT_TRUE(result.probe) << (result.failure ? result.failure->reason : "");
        const MediaProbe &probe = *result.probe;
        EXPECT_EQ(text(probe.frameDuration), c.frameDuration);
        if (*c.start) {
            EXPECT_EQ(text(probe.start), c.start);
        }
        if (*c.duration) {
            EXPECT_EQ(text(probe.duration), c.duration);
        }
        EXPECT_EQ(probe.width, c.width);
        EXPECT_EQ(probe.height, c.height);
        EXPECT_EQ(probe.audioChannels, c.channels);
        EXPECT_EQ(probe.audioStreams, c.audioStreams);
        EXPECT_EQ(probe.fieldOrder, c.fieldOrder);
        EXPECT_EQ(probe.colorSpace, c.colorSpace);
        EXPECT_EQ(probe.isStill, std::string(c.file) == "Stills/Frame.png");
    }
    EXPECT_EQ(text(probeMediaFile(files / "Rates/Fifty.mov").probe->timecodeFrameDuration), "1/25s");
    EXPECT_TRUE(probeMediaFile(files / "Rates/On 2997.mov").probe->isDropFrame);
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

    // Copies cut short, whose index promises more than the file holds.
    MediaFiles &files = shootMedia();
    for (const char *file : { "Broken/Faststart Cut.mov", "Broken/Card Cut.mxf" }) {
        const ProbeResult result = probeMediaFile(files / file);
        EXPECT_FALSE(result.probe) << file;
        ASSERT_TRUE(result.failure) << file;
        EXPECT_EQ(result.failure->reason, "its media data ends before where its index says (a copy cut short)") << file;
    }
    for (const char *file : { "Whole/Faststart.mov", "Whole/Card.mxf" })
        EXPECT_TRUE(probeMediaFile(files / file).probe) << file;

    // A FIFO would block the open, a folder named like a movie is none.
    const std::filesystem::path fifo = files / "Special/pipe.mov";
    std::filesystem::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(files / "Special/folder.mov");
    for (const char *file : { "Special/pipe.mov", "Special/folder.mov" }) {
        const ProbeResult result = probeMediaFile(files / file);
        ASSERT_TRUE(result.failure) << file;
        EXPECT_EQ(result.failure->reason, "it is not a regular file") << file;
    }
}

// A valid header followed by zeros (a pre-allocated or half-copied file) makes a demuxer search
// the zeros: the deadline, and a cancel flag, stop it in the middle of the file.
TEST(MediaProbe, AFileThatTakesTooLongIsStopped)
{
    MediaFiles files;
    ASSERT_TRUE(files.make("Card/Header.mxf", "-f lavfi -i testsrc=size=320x240:rate=25 -t 1 -c:v mpeg2video -f mxf"));
    files.truncate("Card/Header.mxf", "Card/Zeros.mxf", 60000);
    std::filesystem::resize_file(files / "Card/Zeros.mxf", uintmax_t(1) << 31); // sparse: no disk space taken
    const ProbeResult late = probeMediaFile(files / "Card/Zeros.mxf", { std::chrono::milliseconds(200) });
    ASSERT_TRUE(late.failure);
    EXPECT_EQ(late.failure->reason, "it took too long to read (more than 0.2 s)");

    std::atomic<bool> cancel = true;
    const ProbeResult stopped = probeMediaFile(files / "Card/Zeros.mxf", { std::chrono::seconds(60), &cancel });
    EXPECT_TRUE(stopped.isCancelled);
    EXPECT_FALSE(stopped.probe);
    EXPECT_FALSE(stopped.failure);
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

    const MediaWalk nowhere = mediaFilesIn({ files / "Nowhere" });
    EXPECT_TRUE(nowhere.files.empty());
    ASSERT_EQ(nowhere.unreadable.size(), 1u) << "a folder that is not there is named";
    EXPECT_EQ(nowhere.unreadable[0].path, files / "Nowhere");
}

// Folders given twice, or one inside another, are one set: each file is listed once, by its
// folder's real path; the walk goes on past a folder it cannot read.
TEST(MediaScan, FoldersAreOneSetByRealPath)
{
    MediaFiles &files = media();
    const std::filesystem::path link = files / "Link to Card A";
    std::error_code ignored;
    std::filesystem::create_directory_symlink(files / "Card A", link, ignored);
    const MediaWalk walk = mediaFilesIn({ files / "Card A", files.folder(), files / "Card A/../Card A", link, files / "Gone" });
    std::vector<std::string> found;
    for (const auto &path : walk.files)
        found.push_back(path.lexically_relative(files.folder()).string());
    EXPECT_EQ(std::count(found.begin(), found.end(), "Card A/A001C003.mov"), 1) << ::testing::PrintToString(found);
    EXPECT_EQ(std::count(found.begin(), found.end(), "Link to Card A/A001C003.mov"), 0) << "a link to a folder is not followed";
    ASSERT_EQ(walk.unreadable.size(), 1u);
    EXPECT_EQ(walk.unreadable[0].path, files / "Gone");
}

// A file name that is not UTF-8, or holds a control character, is shown and written readable; the
// exact bytes stay in its path and, percent-encoded, in its URL.
TEST(MediaScan, NamesThatAreNotUTF8StayReadable)
{
    MediaFiles files;
    ASSERT_TRUE(files.make("Sc\xe8ne\x01.mov", "-f lavfi -i testsrc=size=320x240:rate=25 -t 0.2 -c:v prores_ks -profile:v 0"));
    const MediaAsset file = fileCandidate(*probeMediaFile(files / "Sc\xe8ne\x01.mov").probe);
    EXPECT_EQ(file.displayName(), "Sc\u00e8ne\uFFFD.mov");
    EXPECT_EQ(file.id(), (files / "Sc\xe8ne\x01.mov").string());
    EXPECT_EQ(file.sourceURL()->substr(file.sourceURL()->size() - 14), "Sc%E8ne%01.mov");
    EXPECT_EQ(readableText("A\xc3\xa9\xff\xef\xbf\xbe\t"), "A\u00e9\u00ff\uFFFD\uFFFD");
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

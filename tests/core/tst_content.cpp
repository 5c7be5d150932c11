// Proving pairs by picture and sound, on media made with ffmpeg: distinct generated pictures
// with pink-noise sound, proxies scaled, re-encoded and trimmed without timecode, two phones'
// IMG_0001, a re-used card's name and timecode on another picture, a recorder's long file and the
// scratch sound cut from it.

#include "contentjudge.h"
#include "fcpxmltime.h"
#include "matching.h"
#include "mediafiles.h"
#include "mediascan.h"
#include "relinkqueue.h"


using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// A shot: its own part of the Mandelbrot set, zooming in, and its own pink noise; the same every
// time it is made.
std::string shot(int seed, const std::string &size = "480x270", double seconds = 12)
{
    static const char *const places[] = { "-0.75:start_y=0.1", "-0.1011:start_y=0.9563", "-1.25066:start_y=0.02012",
                                          "0.2821:start_y=0.01", "-0.7453:start_y=0.1127", "-0.16:start_y=1.0405" };
    return "-f lavfi -i mandelbrot=s=" + size + ":r=25:start_scale=2:end_scale=0.002:end_pts=" + std::to_string(int(seconds * 25))
            + ":start_x=" + places[seed % 6]
            + " -f lavfi -i anoisesrc=color=pink:r=48000:seed=" + std::to_string(seed) + " -t " + std::to_string(seconds) + " ";
}

MediaFiles &shootWithProxies()
{
    static MediaFiles files;
    static const bool made = [] {
        const std::string camera = "-c:v libx264 -preset ultrafast -g 12 -pix_fmt yuv420p -c:a pcm_s16le ";
        return files.make("Card A/A001C007.mov", shot(1) + "-timecode 10:00:00:00 " + camera)
                && files.make("Card A/A001C008.mov", shot(2) + "-timecode 10:00:12:00 " + camera)
                // A re-used card: the same name and timecode, another day's picture.
                && files.make("Card B/A001C007.mov", shot(3) + "-timecode 10:00:00:00 " + camera)
                // Two phones' IMG_0001, no timecode.
                && files.make("Phone 1/IMG_0001.MOV", shot(4, "480x270", 6) + camera)
                && files.make("Phone 2/IMG_0001.MOV", shot(5, "480x270", 6) + camera)
                // A recorder's long file.
                && files.make("Sound/ZOOM0001.WAV", "-f lavfi -i anoisesrc=color=pink:r=48000:seed=6 -t 30 -c:a pcm_s24le")
                && files.make("Black/Black.mov", "-f lavfi -i color=black:s=480x270:r=25 -t 6 -c:v libx264 -preset ultrafast -pix_fmt yuv420p")
                // Proxies: scaled, a tone change, re-encoded, trimmed 3 s in, renamed, no timecode.
                && files.make("Proxies/Transcode 17.mp4", "-ss 3 -i '" + (files / "Card A/A001C007.mov").string()
                                                          + "' -t 6 -vf scale=320:180,eq=gamma=1.2:saturation=0.8 -c:v libx264 -preset ultrafast"
                                                            " -pix_fmt yuv420p -c:a aac")
                && files.make("Proxies/IMG_0001 Proxy.mp4", "-ss 2 -i '" + (files / "Phone 2/IMG_0001.MOV").string()
                                                              + "' -t 3 -vf scale=320:180 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac")
                // The scratch sound: 8 s from 12.5 s into the recording.
                && files.make("Scratch/Scratch.wav", "-ss 12.5 -i '" + (files / "Sound/ZOOM0001.WAV").string() + "' -t 8 -c:a pcm_s16le");
    }();
    EXPECT_TRUE(made) << "ffmpeg could not make the test media";
    return files;
}

MediaSide side(const std::filesystem::path &file, const std::string &start = "0s", bool pictures = true)
{
    return { file, *readTime(start), pictures ? readTime("1/25s") : std::nullopt, 48000, pictures };
}

std::string text(const std::optional<ExactTime> &time)
{
    return time ? writeTime(*time).value_or("?") : "none";
}

} // namespace

// Each comparison's verdicts and offset: the candidate's media time of the target's first frame.
TEST(Content, ComparesPicturesAndSound)
{
    MediaFiles &files = shootWithProxies();
    ContentComparer comparer(nullptr, { std::chrono::seconds(30) });
    struct Case
    {
        const char *name;
        MediaSide target;
        MediaSide candidate;
        ContentVerdict picture, sound;
        const char *offset;
        ContentAlignment by;
    };
    const Case cases[] = {
        { "a trimmed proxy in its original", side(files / "Proxies/Transcode 17.mp4"), side(files / "Card A/A001C007.mov", "36000s"),
          ContentVerdict::same, ContentVerdict::same, "36003s", ContentAlignment::picture },
        { "another shot", side(files / "Proxies/Transcode 17.mp4"), side(files / "Card A/A001C008.mov", "36012s"), ContentVerdict::different,
          ContentVerdict::different, "none", ContentAlignment::none },
        { "a re-used card's name and timecode", side(files / "Proxies/Transcode 17.mp4"), side(files / "Card B/A001C007.mov", "36000s"),
          ContentVerdict::different, ContentVerdict::different, "none", ContentAlignment::none },
        { "the other phone", side(files / "Proxies/IMG_0001 Proxy.mp4"), side(files / "Phone 1/IMG_0001.MOV"), ContentVerdict::different,
          ContentVerdict::different, "none", ContentAlignment::none },
        { "the right phone", side(files / "Proxies/IMG_0001 Proxy.mp4"), side(files / "Phone 2/IMG_0001.MOV"), ContentVerdict::same,
          ContentVerdict::same, "2s", ContentAlignment::picture },
        // Sound alone is placed to the sample: 12.5 s is 600000 samples at 48 kHz.
        { "scratch sound in the recording", side(files / "Scratch/Scratch.wav", "0s", false),
          { files / "Sound/ZOOM0001.WAV", *readTime("3600s"), std::nullopt, 48000, false }, ContentVerdict::unknown, ContentVerdict::same,
          "7225/2s", ContentAlignment::sound },
        { "black proves nothing", side(files / "Black/Black.mov"), side(files / "Card A/A001C007.mov", "36000s"), ContentVerdict::unknown,
          ContentVerdict::unknown, "none", ContentAlignment::none },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ContentEvidence evidence = comparer.compare(c.target, c.candidate);
        EXPECT_EQ(evidence.picture, c.picture) << evidence.pictureReason;
        EXPECT_EQ(evidence.sound, c.sound) << evidence.soundReason;
        EXPECT_EQ(text(evidence.offset), c.offset);
        EXPECT_EQ(evidence.alignedBy, c.by);
    }
    const ContentEvidence black = comparer.compare(side(files / "Black/Black.mov"), side(files / "Card A/A001C007.mov", "36000s"));
    EXPECT_EQ(black.pictureReason, "the pictures hardly change");
}

// Matching with content: the renamed proxy finds its original among files whose names fit
// nothing, the relinked clip starts where its frames lie; a re-used card's take is never sure, and
// a hand-made pair with it is blocked.
TEST(Content, DecidesPairsAndTheirAlignment)
{
    MediaFiles &files = shootWithProxies();
    const std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\" width=\"320\" height=\"180\"/>\n"
                                  "<asset id=\"p\" name=\"Transcode 17\" start=\"0s\" duration=\"6s\" hasVideo=\"1\" format=\"r1\" hasAudio=\"1\" "
                                  "audioChannels=\"1\" audioRate=\"48000\">"
                                  "<media-rep kind=\"original-media\" src=\"file:///Volumes/Gone/Transcode%2017.mov\"/>"
                                  "<media-rep kind=\"proxy-media\" src=\"" + fileURL(files / "Proxies/Transcode 17.mp4") + "\"/></asset>\n";
    FCPXMLDocument document;
    document.loadData(fcpxml(resources, "<asset-clip ref=\"p\" offset=\"0s\" start=\"2s\" duration=\"2s\"/>"));
    const std::atomic<bool> never = false;
    std::vector<MediaAsset> candidates;
    for (const MediaProbe &probe : scanMediaFolders({ files / "Card A", files / "Card B" }, {}, never).files)
        candidates.push_back(fileCandidate(probe));
    TemporaryFolder cacheFolder;
    ContentCache cache(cacheFolder.path() / "fingerprints.sqlite");
    ContentComparer comparer(&cache, { std::chrono::seconds(30) });
    const MatchResult match = matchTargets(document, candidates, contentJudge(comparer));
    ASSERT_EQ(match.pairs.size(), 1u);
    const SurePair &sure = match.pairs.front();
    EXPECT_EQ(sure.pair.replacement.id(), (files / "Card A/A001C007.mov").string());
    EXPECT_EQ(sure.alignment.by, ContentAlignment::picture);
    EXPECT_EQ(text(sure.alignment.delta), "36003s");

    const RelinkRun run = runRelink(document, { sure.pair }, RelinkOptions {});
    ASSERT_TRUE(run.isWritten);
    EXPECT_NE(document.xmlDoc()->serialise().find("start=\"36005s\" duration=\"2s\""), std::string::npos)
            << "the clip reads 2 s into the proxy, 3 s into the original's timecode 10:00:00:00";
    EXPECT_EQ(run.changes.front().alignedBy, std::optional<std::string>("picture"));

    FCPXMLDocument again;
    again.loadData(fcpxml(resources, "<asset-clip ref=\"p\" offset=\"0s\" start=\"2s\" duration=\"2s\"/>"));
    MatchPair byHand(assetWithID(again, "p"), fileCandidate(*probeMediaFile(files / "Card B/A001C007.mov").probe));
    byHand.content = contentJudge(comparer)(byHand.source, byHand.replacement);
    const auto findings = pairWarnings(again, byHand, RelinkOptions {});
    const auto blocked = std::find_if(findings.begin(), findings.end(), [](const ReplaceWarning &w) { return w.kind == WarningKind::content; });
    ASSERT_NE(blocked, findings.end()) << messagesOf(findings).front();
    EXPECT_TRUE(blocked->isHard);
    EXPECT_EQ(blocked->message, "The pictures differ: \u201CA001C007.mov\u201D is not the shot this clip uses.");
}

// The cache keeps prints and pair results between runs; a damaged database is set aside and made
// anew, never trusted.
TEST(Content, TheCacheLastsAndADamagedOneIsRebuilt)
{
    MediaFiles &files = shootWithProxies();
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "fingerprints.sqlite";
    {
        ContentCache cache(path);
        ContentComparer comparer(&cache, { std::chrono::seconds(30) });
        comparer.compare(side(files / "Proxies/Transcode 17.mp4"), side(files / "Card A/A001C007.mov", "36000s"));
    }
    {
        ContentCache cache(path);
        EXPECT_TRUE(cache.error().empty()) << cache.error();
        const auto key = ContentCache::fileKey(files / "Card A/A001C007.mov");
        ASSERT_TRUE(key);
        const auto stored = cache.find("print\n" + *key + "\n" + std::to_string(ContentPrint::version));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(deserialisePrint(*stored));
        EXPECT_FALSE(deserialisePrint(stored->substr(0, stored->size() / 2))) << "a cut value does not read";
    }
    writeFile(path, std::string(4096, 'x'));
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
    ContentCache rebuilt(path);
    EXPECT_TRUE(rebuilt.error().empty()) << rebuilt.error();
    EXPECT_TRUE(std::filesystem::exists(path.string() + ".damaged"));
    rebuilt.store("k", "v");
    EXPECT_EQ(rebuilt.find("k"), std::optional<std::string>("v"));
}

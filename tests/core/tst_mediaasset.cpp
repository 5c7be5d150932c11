/*
 * Checks MediaAsset's derived values on assets read from a one-asset FCPXML document: display
 * name, identity, on-disk state, resolution, extension, frame count, rate and the audio-only flag.
 * makeAsset builds each document around asset r2 and format r1. It keeps every document in a
 * static vector, so no asset outlives the document it was read from. The path helpers
 * pathExtension and lastPathComponent are checked on their own.
 */
#include "testsupport.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// One asset r2 with the given attributes (and format r1 of the given frame duration and size).
MediaAsset makeAsset(const std::string &assetAttributes, const std::string &formatAttributes = "frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"")
{
    // Each call appends one document, and the documents are held until the test program ends.
    static std::vector<std::unique_ptr<FCPXMLDocument>> keep;
    keep.push_back(loadedDocument(fcpxml("<format id=\"r1\" " + formatAttributes + "/>\n<asset id=\"r2\" " + assetAttributes + "/>\n", "")));
    // at(0) throws if the asset attributes failed to produce an asset.
    return keep.back()->assets().at(0);
}

} // namespace

TEST(MediaAsset, DisplayNameFallsBackToTheId)
{
    EXPECT_EQ(makeAsset("name=\"A001.mov\"").displayName(), "A001.mov");
    // An empty name falls back to the id, the same as a missing one.
    EXPECT_EQ(makeAsset("name=\"\"").displayName(), "r2");
    EXPECT_EQ(makeAsset("").displayName(), "r2");
}

TEST(MediaAsset, EqualityAndHashUseTheIdAlone)
{
    // Different names and durations, but both assets have id r2, so they compare equal and hash
    // alike.
    const MediaAsset a = makeAsset("name=\"One\"");
    const MediaAsset b = makeAsset("name=\"Two\" duration=\"5s\"");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MediaAsset>()(a), std::hash<MediaAsset>()(b));
}

TEST(MediaAsset, OnlineStateFollowsTheFileSystem)
{
    TemporaryFolder folder;
    const std::filesystem::path media = folder.path() / "Clip 01.mov";
    // The src URL has %20 for the space and must decode to the file written below.
    const MediaAsset asset = makeAsset("name=\"Clip 01.mov\" src=\"file://" + folder.path().string() + "/Clip%2001.mov\"");
    // fileExists is checked live: the same asset turns online once the file is written, and
    // statusSortValue moves from 0 to 1.
    EXPECT_FALSE(asset.fileExists());
    EXPECT_EQ(asset.statusSortValue(), 0);
    writeFile(media, "x");
    EXPECT_TRUE(asset.fileExists());
    EXPECT_EQ(asset.statusSortValue(), 1);

    const MediaAsset folderAsset = makeAsset("src=\"file://" + folder.path().string() + "\"");
    EXPECT_TRUE(folderAsset.fileExists()) << "a folder counts";

    const MediaAsset noPath = makeAsset("name=\"Clip.mov\"");
    EXPECT_FALSE(noPath.fileExists());
    EXPECT_EQ(noPath.fileExtension(), "MOV") << "taken from the name without a path";
}

TEST(MediaAsset, DerivedTexts)
{
    struct Case
    {
        std::string asset;
        std::string format;
        std::string resolution, extension, frames, rate;
    };
    const std::string hd = "frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"";
    // 10s at 1/25s is 250 frames, and a 1/50s duration still shows 1 frame. A sign-mangled width,
    // a fractional height or a missing size gives an em dash, while "+1920" parses. An unknown
    // format gives "--". A zero frame duration shows its raw text. An audio-named file, or one
    // without hasVideo, shows "audio".
    const Case cases[] = {
        { "name=\"A001.mov\" hasVideo=\"1\" duration=\"10s\" format=\"r1\"", hd, "1920\u00D71080", "MOV", "250 frames", "25.00 fps" },
        { "name=\"A001\" hasVideo=\"1\" format=\"r1\"", hd, "1920\u00D71080", "\u2014", "0 frames", "25.00 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" duration=\"1001/24000s\" format=\"r1\"", "frameDuration=\"1001/24000s\"", "\u2014", "MOV", "1 frames", "23.98 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\"", "frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080.5\"", "\u2014", "MOV", "0 frames", "29.97 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r9\" duration=\"10s\"", hd, "\u2014", "MOV", "--", "--" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\"", "frameDuration=\"1/25s\" width=\"+-1920\" height=\"1080\"", "\u2014", "MOV", "0 frames", "25.00 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\"", "frameDuration=\"1/25s\" width=\"+1920\" height=\"1080\"", "1920\u00D71080", "MOV", "0 frames", "25.00 fps" },
        { "name=\"Clip.\u00e9pi\" hasVideo=\"1\" format=\"r1\"", hd, "1920\u00D71080", "\u00C9PI", "0 frames", "25.00 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\"", "frameDuration=\"1s\"", "\u2014", "MOV", "0 frames", "1.00 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\" duration=\"1/50s\"", hd, "1920\u00D71080", "MOV", "1 frames", "25.00 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\" duration=\"abc\"", hd, "1920\u00D71080", "MOV", "0 frames", "25.00 fps" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\"", "frameDuration=\"0/25s\"", "\u2014", "MOV", "--", "0/25" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\"", "frameDuration=\"s\"", "\u2014", "MOV", "--", "--" },
        { "name=\"A.mov\" hasVideo=\"1\" format=\"r1\" duration=\"1e300s\"", "frameDuration=\"1e-300s\"", "\u2014", "MOV", "--", "1e-300" },
        { "name=\"Interview.WAV\" hasVideo=\"1\" format=\"r1\"", hd, "1920\u00D71080", "WAV", "0 frames", "audio" },
        { "name=\"A.mov\" src=\"file:///x/clip.mxf\" format=\"r1\"", hd, "1920\u00D71080", "MXF", "0 frames", "audio" },
    };
    for (const Case &c : cases) {
        // Names the failing row, since one test covers every case.
        SCOPED_TRACE(c.asset + " / " + c.format);
        const MediaAsset asset = makeAsset(c.asset, c.format);
        EXPECT_EQ(asset.resolution(), c.resolution);
        EXPECT_EQ(asset.fileExtension(), c.extension);
        EXPECT_EQ(asset.durationFrames(), c.frames);
        EXPECT_EQ(asset.frameRateDisplay(), c.rate);
    }
}

TEST(MediaAsset, AudioOnlyByNameOrMissingVideo)
{
    // Only hasVideo="1" counts as video ("true" does not), and an audio extension makes a file
    // audio-only even when it claims video.
    const std::pair<std::string, bool> cases[] = {
        { "name=\"Interview.WAV\" hasVideo=\"1\"", true },
        { "name=\"Track.flac\" hasVideo=\"1\"", true },
        { "name=\"A001.mov\" hasVideo=\"1\"", false },
        { "name=\"A001.mov\"", true },
        { "name=\"A001.mov\" hasVideo=\"0\"", true },
        { "name=\"A001.mov\" hasVideo=\"\"", true },
        { "name=\"A001.mov\" hasVideo=\"true\"", true },
    };
    for (const auto &[attributes, audioOnly] : cases) {
        const MediaAsset asset = makeAsset(attributes);
        EXPECT_EQ(asset.isAudioOnly(), audioOnly) << attributes;
        EXPECT_EQ(asset.isAudioFile(), audioOnly) << attributes;
    }
}

TEST(PathExtension, FollowsThePlatformRule)
{
    // The extension comes after the last dot of the last component, with its case kept; a dot in a
    // folder name does not count. lastPathComponent ignores a trailing slash and leaves the root
    // as "/".
    EXPECT_EQ(pathExtension("Interview.WAV"), "WAV");
    EXPECT_EQ(pathExtension("A001"), "");
    EXPECT_EQ(pathExtension("/a.b/c"), "");
    EXPECT_EQ(pathExtension("/x/clip.tar.gz"), "gz");
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("/"), "/");
}

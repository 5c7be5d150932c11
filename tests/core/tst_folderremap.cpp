// Moving media folders: which sources a remap rewrites, to what, what happens to their bookmarks
// and to files that are not there, and whether a moved file still fits its clips.

#include "folderremap.h"
#include "mediascan.h"
#include "remapfit.h"
#include "testsupport.h"
#include "usedrange.h"

#include <functional>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Three assets: r2 with an original media-rep holding a bookmark and a proxy media-rep under
// /Volumes/Shoot, r3 under /Volumes/Shoot2, and r4 with a percent-encoded non-ASCII name under
// /Volumes/Shoot/Sound. Only r2 is used by the project. The expected output is this text edited by
// hand, so the whitespace around the bookmark matters.
const char *const travelled = R"(<?xml version="1.0" encoding="UTF-8"?>
<fcpxml version="1.11">
    <resources>
        <format id="r1" frameDuration="1/25s" width="1920" height="1080"/>
        <asset id="r2" name="A001" start="0s" duration="2s" hasVideo="1" format="r1">
            <media-rep kind="original-media" src="file:///Volumes/Shoot/Card%20A/A001.mov">
                <bookmark>Ym9va21hcms=</bookmark>
            </media-rep>
            <media-rep kind="proxy-media" src="file:///Volumes/Shoot/Proxies/A001.mov"/>
        </asset>
        <asset id="r3" name="B001" start="0s" duration="2s" hasVideo="1" format="r1">
            <media-rep kind="original-media" src="file:///Volumes/Shoot2/B001.mov"/>
        </asset>
        <asset id="r4" name="Été" start="0s" duration="2s" hasVideo="1" format="r1">
            <media-rep kind="original-media" src="file:///Volumes/Shoot/Sound/%C3%89t%C3%A9.wav"/>
        </asset>
    </resources>
    <library>
        <event name="E">
            <project name="P">
                <sequence format="r1" duration="2s">
                    <spine>
                        <asset-clip ref="r2" offset="0s" duration="2s"/>
                    </spine>
                </sequence>
            </project>
        </event>
    </library>
</fcpxml>
)";

} // namespace

// Whole path components only, subfolders kept, the longest prefix first; a source whose new file
// is missing stays unless missing ones are allowed; a rewritten source loses its bookmark.
TEST(FolderRemap, RewritesSourcesUnderTheOldFolder)
{
    FCPXMLDocument document;
    document.loadData(travelled);
    // Any path containing Sound counts as missing, so only r4's new file is absent.
    const FileCheck exists = [](const std::string &path) { return path.find("Sound") == std::string::npos; };
    // The rules overlap. The Proxies rule is the longer, so it wins for the proxy media-rep
    // although it is listed second, and its trailing slash leaves no double slash in the new path.
    const RemapPlan plan = planRemap(document, { { "/Volumes/Shoot", "/mnt/grade/Shoot Day 1" }, { "/Volumes/Shoot/Proxies/", "/mnt/proxies" } },
                                     exists);
    // r4 is planned although no clip uses it, so sources come from every asset and not only the
    // project's.
    ASSERT_EQ(plan.sources.size(), 3u) << "/Volumes/Shoot2 is another folder";
    EXPECT_EQ(plan.sources[0].newPath, "/mnt/grade/Shoot Day 1/Card A/A001.mov");
    EXPECT_TRUE(plan.sources[0].hasBookmark);
    EXPECT_EQ(plan.sources[1].newPath, "/mnt/proxies/A001.mov");
    EXPECT_TRUE(plan.sources[1].isProxy);
    EXPECT_EQ(plan.sources[2].newPath, "/mnt/grade/Shoot Day 1/Sound/\u00c9t\u00e9.wav");
    EXPECT_FALSE(plan.sources[2].exists);
    EXPECT_EQ(plan.missingCount(), 1u);

    // With missing files not allowed, r4's source is left out, leaving the two media-reps of r2.
    const auto changes = writeRemap(plan, false);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].sourcePath, std::optional<std::string>("/Volumes/Shoot/Card A/A001.mov"));
    EXPECT_EQ(changes[0].replacementPath, std::optional<std::string>("/mnt/grade/Shoot Day 1/Card A/A001.mov"));
    EXPECT_EQ(changes[0].element, "media-rep");

    // Expected text: the original media-rep's src is re-encoded with %20 for the new spaces and
    // its bookmark element is removed with its indentation, and the proxy src is rewritten; the
    // rest stays byte for byte.
    std::string expected = travelled;
    expected.replace(expected.find("file:///Volumes/Shoot/Card%20A/A001.mov\">\n                <bookmark>Ym9va21hcms=</bookmark>"),
                     std::string("file:///Volumes/Shoot/Card%20A/A001.mov\">\n                <bookmark>Ym9va21hcms=</bookmark>").size(),
                     "file:///mnt/grade/Shoot%20Day%201/Card%20A/A001.mov\">");
    expected.replace(expected.find("file:///Volumes/Shoot/Proxies/A001.mov"), std::string("file:///Volumes/Shoot/Proxies/A001.mov").size(),
                     "file:///mnt/proxies/A001.mov");
    EXPECT_EQ(document.xmlDoc()->serialise(), expected);

    FCPXMLDocument again;
    again.loadData(travelled);
    // Passing true writes missing files too, so r4's source changes as well and is percent-encoded
    // again.
    const auto all = writeRemap(planRemap(again, { { "/Volumes/Shoot", "/mnt/grade" } }, exists), true);
    EXPECT_EQ(all.size(), 3u) << "missing files allowed";
    EXPECT_NE(again.xmlDoc()->serialise().find("file:///mnt/grade/Sound/%C3%89t%C3%A9.wav"), std::string::npos);
    // An empty rule list plans nothing.
    EXPECT_TRUE(planRemap(again, {}, exists).sources.empty());
}

namespace {

// A 25p camera clip used from 01:00:00:00 for two seconds, and a 29.97 clip counted in drop-frame.
const char *const cut = R"(<?xml version="1.0" encoding="UTF-8"?>
<fcpxml version="1.11">
    <resources>
        <format id="r1" frameDuration="1/25s" width="1920" height="1080"/>
        <format id="r2" frameDuration="1001/30000s" width="1920" height="1080"/>
        <asset id="a1" name="A001" start="3600s" duration="20s" hasVideo="1" hasAudio="1" format="r1">
            <media-rep kind="original-media" src="file:///Volumes/Shoot/A001.mov"/>
        </asset>
        <asset id="a2" name="N001" start="0s" duration="10s" hasVideo="1" format="r2">
            <media-rep kind="original-media" src="file:///Volumes/Shoot/N001.mov"/>
        </asset>
    </resources>
    <library>
        <event name="E">
            <project name="P">
                <sequence format="r1" duration="4s">
                    <spine>
                        <asset-clip ref="a1" offset="0s" start="3600s" duration="2s"/>
                        <asset-clip ref="a2" offset="2s" start="60060/30000s" duration="60060/30000s" tcFormat="DF"/>
                    </spine>
                </sequence>
            </project>
        </event>
    </library>
</fcpxml>
)";

// Seconds as numerator over denominator; it dereferences the optional that ExactTime::make
// returns.
ExactTime seconds(int64_t numerator, int64_t denominator = 1)
{
    return *ExactTime::make(numerator, denominator);
}

} // namespace

// A moved file is held against what its clips need: the rate, the picture (not a proxy's), and
// the stretch of timecode they use; what the file does not say is not held against it.
TEST(FolderRemap, FoundFileFitsItsClips)
{
    FCPXMLDocument document;
    document.loadData(cut);
    const MediaAsset &camera = *document.assetWithID("a1");
    // A probe matching a1 exactly: 25 fps, 1920×1080, starting at 3600s for 20s. Each case changes
    // its own copy.
    MediaProbe same;
    same.path = "/mnt/Shoot/A001.mov";
    same.hasVideo = same.hasAudio = true;
    same.frameDuration = seconds(1, 25);
    same.width = 1920;
    same.height = 1080;
    same.start = seconds(3600);
    same.duration = seconds(20);

    struct Case
    {
        const char *what;
        std::function<void(MediaProbe &)> change;
        bool isProxy;
        std::vector<std::string> misfits;
    };
    // Misfits come in the order rate, picture, timecode stretch, as the last case shows. Timecode
    // is counted at the clips' 25 fps: a start of 3600s is 01:00:00:00, and a 1s duration ends at
    // 01:00:01:00, short of the 01:00:02:00 the clip reaches. A file without a start is counted
    // from zero. Without video, only the rate is reported, and an unknown size is not held against
    // the file.
    const std::vector<Case> cases = {
        { "the same media", [](MediaProbe &) {}, false, {} },
        { "another rate", [](MediaProbe &p) { p.frameDuration = seconds(1001, 30000); }, false,
          { "runs at 29.97 fps, its clips need 25.00 fps" } },
        { "sound alone", [](MediaProbe &p) { p.hasVideo = false; p.frameDuration.reset(); p.width.reset(); p.height.reset(); }, false,
          { "has no video, its clips need 25.00 fps" } },
        { "a smaller picture", [](MediaProbe &p) { p.width = 320; p.height = 180; }, false, { "is 320\u00D7180, its clips need 1920\u00D71080" } },
        { "a proxy's smaller picture", [](MediaProbe &p) { p.width = 960; p.height = 540; }, true, {} },
        { "no picture size said", [](MediaProbe &p) { p.width.reset(); p.height.reset(); }, false, {} },
        { "too short", [](MediaProbe &p) { p.duration = seconds(1); }, false,
          { "holds 01:00:00:00\u201301:00:01:00, its clips use 01:00:00:00\u201301:00:02:00" } },
        { "other timecode", [](MediaProbe &p) { p.start = seconds(36000); }, false,
          { "holds 10:00:00:00\u201310:00:20:00, its clips use 01:00:00:00\u201301:00:02:00" } },
        { "no timecode", [](MediaProbe &p) { p.start.reset(); }, false,
          { "has no timecode and holds 00:00:00:00\u201300:00:20:00, its clips use 01:00:00:00\u201301:00:02:00" } },
        { "another file altogether", [](MediaProbe &p) { p.frameDuration = seconds(1, 50); p.width = 1280; p.height = 720; p.duration = seconds(1); }, false,
          { "runs at 50.00 fps, its clips need 25.00 fps", "is 1280\u00D7720, its clips need 1920\u00D71080",
            "holds 01:00:00:00\u201301:00:01:00, its clips use 01:00:00:00\u201301:00:02:00" } },
    };
    for (const Case &c : cases) {
        MediaProbe probe = same;
        c.change(probe);
        // fileCandidate turns the probe into what remapMisfits checks; with isProxy set, a smaller
        // picture is not a misfit.
        EXPECT_EQ(remapMisfits(document, camera, fileCandidate(probe), c.isProxy), c.misfits) << c.what;
    }
}

// The used stretch is counted as the clips count it: drop-frame where they say so.
TEST(FolderRemap, UsedRangeCountsAsItsClips)
{
    FCPXMLDocument document;
    document.loadData(cut);
    // a2's clip starts at 60060/30000s. With frames of 1001/30000s that is frame 60, shown as
    // 00:00:02;00 with the drop-frame separator because the clip says tcFormat DF, while a1 is
    // counted non-drop at 25 fps.
    EXPECT_EQ(usedTimecodeRange(document, *document.assetWithID("a1")), std::optional<std::string>("01:00:00:00\u201301:00:02:00"));
    EXPECT_EQ(usedTimecodeRange(document, *document.assetWithID("a2")), std::optional<std::string>("00:00:02;00\u201300:00:04;00"));
}

// A found file that does not fit is not rewritten unless the editor accepted it; one not yet
// checked (the command line does not probe) is.
TEST(FolderRemap, MisfitChangesOnlyWhenAccepted)
{
    // Every new file exists here. Source 0 gets a misfit, source 1 an empty misfit list (checked
    // and fitting), and source 2 no list at all, so it counts as unchecked.
    for (const bool accepted : { false, true }) {
        FCPXMLDocument document;
        document.loadData(travelled);
        RemapPlan plan = planRemap(document, { { "/Volumes/Shoot", "/mnt/Shoot" } }, [](const std::string &) { return true; });
        ASSERT_EQ(plan.sources.size(), 3u);
        plan.sources[0].misfits = std::vector<std::string> { "is 320\u00D7180, its clips need 1920\u00D71080" };
        plan.sources[1].misfits = std::vector<std::string>();
        plan.sources[0].isAccepted = accepted;
        EXPECT_EQ(plan.misfitCount(), 1u);
        EXPECT_EQ(plan.uncheckedCount(), 1u);
        // The fitting and the unchecked sources are written either way, and the misfit only when
        // accepted: three changes or two.
        EXPECT_EQ(writeRemap(plan, false).size(), accepted ? 3u : 2u);
        // Source 0 is the misfit, so its new URL appears only when it was accepted.
        EXPECT_EQ(document.xmlDoc()->serialise().find("file:///mnt/Shoot/Card%20A/A001.mov") != std::string::npos, accepted);
    }
}

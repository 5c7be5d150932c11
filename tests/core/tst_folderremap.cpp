// Moving media folders: which sources a remap rewrites, to what, and what happens to their
// bookmarks and to files that are not there.

#include "folderremap.h"
#include "testsupport.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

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
    const FileCheck exists = [](const std::string &path) { return path.find("Sound") == std::string::npos; };
    const RemapPlan plan = planRemap(document, { { "/Volumes/Shoot", "/mnt/grade/Shoot Day 1" }, { "/Volumes/Shoot/Proxies/", "/mnt/proxies" } },
                                     exists);
    ASSERT_EQ(plan.sources.size(), 3u) << "/Volumes/Shoot2 is another folder";
    EXPECT_EQ(plan.sources[0].newPath, "/mnt/grade/Shoot Day 1/Card A/A001.mov");
    EXPECT_TRUE(plan.sources[0].hasBookmark);
    EXPECT_EQ(plan.sources[1].newPath, "/mnt/proxies/A001.mov");
    EXPECT_TRUE(plan.sources[1].isProxy);
    EXPECT_EQ(plan.sources[2].newPath, "/mnt/grade/Shoot Day 1/Sound/\u00c9t\u00e9.wav");
    EXPECT_FALSE(plan.sources[2].exists);
    EXPECT_EQ(plan.missingCount(), 1u);

    const auto changes = writeRemap(plan, false);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].sourcePath, std::optional<std::string>("/Volumes/Shoot/Card A/A001.mov"));
    EXPECT_EQ(changes[0].replacementPath, std::optional<std::string>("/mnt/grade/Shoot Day 1/Card A/A001.mov"));
    EXPECT_EQ(changes[0].element, "media-rep");

    std::string expected = travelled;
    expected.replace(expected.find("file:///Volumes/Shoot/Card%20A/A001.mov\">\n                <bookmark>Ym9va21hcms=</bookmark>"),
                     std::string("file:///Volumes/Shoot/Card%20A/A001.mov\">\n                <bookmark>Ym9va21hcms=</bookmark>").size(),
                     "file:///mnt/grade/Shoot%20Day%201/Card%20A/A001.mov\">");
    expected.replace(expected.find("file:///Volumes/Shoot/Proxies/A001.mov"), std::string("file:///Volumes/Shoot/Proxies/A001.mov").size(),
                     "file:///mnt/proxies/A001.mov");
    EXPECT_EQ(document.xmlDoc()->serialise(), expected);

    FCPXMLDocument again;
    again.loadData(travelled);
    const auto all = writeRemap(planRemap(again, { { "/Volumes/Shoot", "/mnt/grade" } }, exists), true);
    EXPECT_EQ(all.size(), 3u) << "missing files allowed";
    EXPECT_NE(again.xmlDoc()->serialise().find("file:///mnt/grade/Sound/%C3%89t%C3%A9.wav"), std::string::npos);
    EXPECT_TRUE(planRemap(again, {}, exists).sources.empty());
}

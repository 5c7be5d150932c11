// The window's state for media files on disk: folders scanned off the interface thread (and
// cancelled), their files as replacements, whether files are there, and moving media folders.

#include "../core/mediafiles.h"
#include "../support/fakeservices.h"
#include "fcpxmltime.h"
#include "fileurl.h"
#include "workspace.h"

#include <cstdlib>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

class WorkspaceMediaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(m_folder.path() / "Shoot.fcpxml", readFixture("offline-shoot.fcpxml"));
        ASSERT_TRUE(workspace.openDocument(m_folder.path() / "Shoot.fcpxml"));
    }

    std::vector<std::string> browserIDs() const
    {
        std::vector<std::string> result;
        for (const MediaAsset &asset : workspace.sortedBrowserAssets())
            result.push_back(asset.id());
        return result;
    }

    TemporaryFolder m_folder;
    FakeServices services;
    Workspace workspace { services };
};

} // namespace

// A folder's files join the event table marked as on disk; Auto-Match pairs with them, the
// relink adds their assets, and the chooser lists them.
TEST_F(WorkspaceMediaTest, FilesOfAFolderAreReplacements)
{
    MediaFiles &media = standardMedia();
    workspace.media().addMediaFolder(media / "Card A");
    workspace.media().addMediaFolder(media / "Sound");
    EXPECT_FALSE(workspace.media().mediaScan());
    const std::string camera = (media / "Card A/A001C003.mov").string();
    EXPECT_EQ(browserIDs(), (std::vector<std::string> { camera, (media / "Card A/Drop Frame 2997.mov").string(),
                                                        (media / "Sound/Sc\u00e8ne 1.wav").string() }));
    EXPECT_EQ(workspace.media().mediaFolders().size(), 2u);
    EXPECT_EQ(workspace.media().isReachable(workspace.media().mediaFiles().front()), std::optional(true));

    workspace.openChooser("r2");
    ASSERT_FALSE(workspace.chooser().candidates().empty());
    EXPECT_EQ(workspace.chooser().candidates().front().asset.id(), camera);
    workspace.closeChooser();

    workspace.addSuggestedMatches();
    ASSERT_EQ(workspace.queue().size(), 2u);
    EXPECT_EQ(workspace.queue().front().replacement.id(), camera);
    workspace.executeQueue(workspace.queue());
    ASSERT_TRUE(workspace.resultData());
    EXPECT_NE(workspace.resultData()->find("<asset id=\"r5\" name=\"A001C003\""), std::string::npos);
    EXPECT_EQ(workspace.relinkChanges().back().element, "asset");

    // Scanned again, a folder replaces what it gave, and so does the folder that holds it, or the
    // same folder by another path: each file is listed once. Pairing by hand works as with event
    // clips.
    workspace.media().addMediaFolder(media / "Card A");
    EXPECT_EQ(workspace.media().mediaFiles().size(), 3u);
    workspace.media().addMediaFolder(media / "Card A/../Card A");
    workspace.media().addMediaFolder(media.folder());
    EXPECT_EQ(std::count_if(workspace.media().mediaFiles().begin(), workspace.media().mediaFiles().end(),
                            [&camera](const MediaAsset &file) { return file.id() == camera; }),
              1);
    workspace.setSelectedProjectIDs({ "r3" });
    workspace.setSelectedBrowserIDs({ (media / "Sound/Sc\u00e8ne 1.wav").string() });
    EXPECT_TRUE(workspace.canAddPair()) << "a selected file is a replacement for Add Pair";
    workspace.tryAddSelectedToQueue();
    ASSERT_EQ(workspace.queue().size(), 1u);
    EXPECT_TRUE(workspace.queue().front().replacement.isOnDisk());
    workspace.setReplacementFromSelection();
    ASSERT_TRUE(workspace.replaceAsset());
    EXPECT_TRUE(workspace.replaceAsset()->isOnDisk());
}

// The scan runs on a worker: the interface learns its progress and result only through posted
// tasks; Cancel keeps nothing, also of a scan whose result was already on its way.
TEST_F(WorkspaceMediaTest, ScanRunsOffTheInterfaceThreadAndCanBeCancelled)
{
    MediaFiles &media = standardMedia();
    services.holdBackground = true;
    workspace.media().addMediaFolder(media.folder());
    ASSERT_TRUE(workspace.media().mediaScan());
    EXPECT_EQ(workspace.media().mediaScan()->folder, media.folder());
    EXPECT_TRUE(workspace.media().mediaFiles().empty());
    services.runBackground();
    EXPECT_TRUE(workspace.media().mediaFiles().empty()) << "nothing reaches the workspace from the worker directly";
    ASSERT_FALSE(services.posted.empty());
    services.runPosted();
    EXPECT_FALSE(workspace.media().mediaScan());
    EXPECT_GE(workspace.media().mediaFiles().size(), 5u);
    ASSERT_TRUE(workspace.media().mediaNotice()) << "the truncated file is named";
    EXPECT_NE(workspace.media().mediaNotice()->find("could not be read"), std::string::npos);

    TemporaryFolder other;
    workspace.media().addMediaFolder(media / "Card B");
    workspace.media().addMediaFolder(other.path());
    services.runBackground();
    workspace.media().cancelMediaScan();
    services.runPosted();
    services.runBackground();
    EXPECT_FALSE(workspace.media().mediaScan());
    EXPECT_TRUE(services.background.empty()) << "folders waiting are dropped with the scan";
    EXPECT_EQ(workspace.media().mediaFolders().size(), 1u);

    services.holdBackground = false;
    workspace.media().dismissMediaNotice();
    workspace.media().addMediaFolder(other.path());
    ASSERT_TRUE(workspace.media().mediaNotice());
    EXPECT_NE(workspace.media().mediaNotice()->find("holds no media files"), std::string::npos);
}

// Whether a file is there is not known before the worker has looked.
TEST_F(WorkspaceMediaTest, ReachabilityIsLookedForOffTheInterfaceThread)
{
    EXPECT_EQ(workspace.media().isReachable(*workspace.fcpDoc().assetWithID("r2")), std::optional(false));
    FakeServices held;
    held.holdBackground = true;
    Workspace fresh(held);
    ASSERT_TRUE(fresh.openDocument(m_folder.path() / "Shoot.fcpxml"));
    const MediaAsset camera = *fresh.fcpDoc().assetWithID("r2");
    EXPECT_EQ(fresh.media().isReachable(camera), std::nullopt);
    held.runBackground();
    EXPECT_EQ(fresh.media().isReachable(camera), std::nullopt);
    held.runPosted();
    EXPECT_EQ(fresh.media().isReachable(camera), std::optional(false));
}

// "Change Media Folder…": proposes the folder the offline media share, previews, checks each
// found file against its clips (a file of another size is named and changes only when ticked),
// changes what is there (or all), keeps the result and finds the files there afterwards.
TEST_F(WorkspaceMediaTest, ChangeMediaFolder)
{
    MediaFiles moved;
    ASSERT_TRUE(moved.make("A001C003.mov", "-f lavfi -i testsrc=size=320x240:rate=25 -t 1 -timecode 10:00:00:00 -c:v prores_ks -profile:v 0"));
    workspace.openRemap();
    ASSERT_TRUE(workspace.remapRequest());
    EXPECT_EQ(workspace.remapRequest()->from, "/Volumes/Gone");
    EXPECT_FALSE(workspace.remap().canApply());
    workspace.remap().setTo(moved.folder().string());
    ASSERT_TRUE(workspace.remapRequest()->preview);
    const RemapPlan &preview = *workspace.remapRequest()->preview;
    ASSERT_EQ(preview.sources.size(), 2u);
    EXPECT_EQ(preview.missingCount(), 1u);
    EXPECT_EQ(preview.sources[0].misfits, std::optional(std::vector<std::string> { "is 320\u00D7240, its clips need 1920\u00D71080" }));
    EXPECT_FALSE(workspace.remap().canApply()) << "the only file found does not fit";
    workspace.remap().setAccepted(0, true);
    ASSERT_TRUE(workspace.remap().canApply());
    workspace.applyRemap();
    EXPECT_FALSE(workspace.remapRequest());
    ASSERT_TRUE(workspace.resultData());
    EXPECT_NE(workspace.resultData()->find(fileURL(moved / "A001C003.mov")), std::string::npos);
    EXPECT_NE(workspace.resultData()->find("file:///Volumes/Gone/Sc%C3%A8ne%201.wav"), std::string::npos) << "not there: kept";
    EXPECT_TRUE(workspace.hasUnsavedResult());
    EXPECT_EQ(workspace.resultMessage(), "Changed the folder of 1 media file.");
    EXPECT_EQ(workspace.relinkChanges().size(), 1u);
    EXPECT_EQ(workspace.media().isReachable(*workspace.fcpDoc().assetWithID("r2")), std::optional(true));
}

// A file that fits changes without a word; one that cannot be read as media is named so; a new
// folder typed while the files are read drops what was read for the old one.
TEST_F(WorkspaceMediaTest, ChangeMediaFolderReadsFilesOffTheInterfaceThread)
{
    MediaFiles fits;
    ASSERT_TRUE(fits.make("A001C003.mov", "-f lavfi -i testsrc=size=1920x1080:rate=25 -t 2 -timecode 10:00:00:00 -c:v mpeg4"));
    MediaFiles standIn;
    writeFile(standIn.folder() / "A001C003.mov", "stand-in");

    FakeServices held;
    held.holdBackground = true;
    Workspace fresh(held);
    ASSERT_TRUE(fresh.openDocument(m_folder.path() / "Shoot.fcpxml"));
    held.runBackground();
    held.runPosted();
    fresh.openRemap();
    fresh.remap().setTo(standIn.folder().string());
    fresh.remap().setTo(fits.folder().string());
    held.runBackground();
    held.runPosted();
    ASSERT_TRUE(fresh.remapRequest()->preview);
    EXPECT_EQ(fresh.remapRequest()->preview->sources[0].misfits, std::optional(std::vector<std::string>())) << "the stand-in's round was dropped";
    EXPECT_TRUE(fresh.remap().canApply());

    fresh.remap().setTo(standIn.folder().string());
    held.runBackground();
    held.runPosted();
    const auto &misfits = fresh.remapRequest()->preview->sources[0].misfits;
    ASSERT_TRUE(misfits && misfits->size() == 1u);
    EXPECT_EQ(misfits->front().rfind("cannot be read as media: ", 0), 0u) << misfits->front();
    EXPECT_FALSE(fresh.remap().canApply());
}

// "Compare Pictures and Sound": Auto-Match compares content on the worker; a renamed, trimmed
// proxy that can be read finds its original among files whose names fit nothing, and its pair is
// aligned by picture. The option is remembered through the platform's settings.
TEST(WorkspaceContent, AutoMatchComparesPicturesAndSound)
{
    TemporaryFolder folder;
    ::setenv("XDG_CACHE_HOME", (folder.path() / "cache").c_str(), 1);
    MediaFiles media;
    const std::string shot = "-f lavfi -i mandelbrot=s=320x180:r=25:start_scale=2:end_scale=0.002:end_pts=200:start_x=-0.75:start_y=0.1 "
                             "-f lavfi -i anoisesrc=color=pink:r=48000:seed=3 -t 8 ";
    ASSERT_TRUE(media.make("Card/C0007.MP4", shot + "-timecode 10:00:00:00 -c:v libx264 -preset ultrafast -g 12 -pix_fmt yuv420p -c:a aac"));
    ASSERT_TRUE(media.make("Proxy/Transcode 3.mp4", "-ss 2 -i '" + (media / "Card/C0007.MP4").string()
                                                        + "' -t 4 -vf scale=160:90 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"));
    const std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\" width=\"160\" height=\"90\"/>\n"
                                  "<asset id=\"p\" name=\"Transcode 3\" start=\"0s\" duration=\"4s\" hasVideo=\"1\" format=\"r1\" hasAudio=\"1\" "
                                  "audioChannels=\"1\" audioRate=\"48000\"><media-rep kind=\"original-media\" src=\"file:///Volumes/Gone/T3.mov\"/>"
                                  "<media-rep kind=\"proxy-media\" src=\"" + fileURL(media / "Proxy/Transcode 3.mp4") + "\"/></asset>\n";
    writeFile(folder.path() / "Cut.fcpxml", fcpxml(resources, "<asset-clip ref=\"p\" offset=\"0s\" start=\"1s\" duration=\"2s\"/>"));
    FakeServices services;
    Workspace workspace(services);
    ASSERT_TRUE(workspace.openDocument(folder.path() / "Cut.fcpxml"));
    workspace.media().addMediaFolder(media / "Card");
    workspace.addSuggestedMatches();
    EXPECT_TRUE(workspace.queue().empty()) << "by name alone nothing fits";

    workspace.setCompareContent(true);
    services.holdBackground = true;
    workspace.addSuggestedMatches();
    EXPECT_TRUE(workspace.isComparingContent());
    services.runBackground();
    services.runPosted();
    EXPECT_FALSE(workspace.isComparingContent());
    ASSERT_EQ(workspace.queue().size(), 1u);
    const MatchPair &pair = workspace.queue().front();
    EXPECT_EQ(pair.replacement.id(), (media / "Card/C0007.MP4").string());
    ASSERT_TRUE(pair.content);
    EXPECT_EQ(pair.content->alignedBy, ContentAlignment::picture);
    EXPECT_EQ(writeTime(*pair.content->offset), std::optional<std::string>("36002s"));
    ::unsetenv("XDG_CACHE_HOME");
}

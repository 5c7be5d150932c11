/*
 * Unit tests for the relink workspace: each test loads an FCPXML fixture into a Workspace built on
 * FakeServices, drives it through its public calls (selection, queueing, auto-match, execution,
 * undo, save, filters, guarded actions) and checks the resulting state. Asynchronous panels are
 * simulated through the fake: a save call records the proposed name and folder, and nothing is
 * written until the test calls services.answer with a path or with nullopt. The failWrites flag
 * makes the next write fail, so error paths can be reached. Two plain tests cover the free helpers
 * cleanFileName and distinguishingFolders without a workspace.
 */
#include "../core/testsupport.h"
#include "../support/fakeservices.h"
#include "folderlabels.h"
#include "unicodetext.h"
#include "workspace.h"

#include <map>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Collects asset ids in the order given, so a table's row order can be compared as a plain vector
// of strings; an empty list gives an empty vector.
std::vector<std::string> ids(const std::vector<MediaAsset> &assets)
{
    std::vector<std::string> result;
    for (const MediaAsset &asset : assets)
        result.push_back(asset.id());
    return result;
}

// Turns the queue into (source id, replacement id) pairs in queue order, so one comparison checks
// both which pairs are queued and their order.
std::vector<std::pair<std::string, std::string>> queued(const Workspace &workspace)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const MatchPair &pair : workspace.queue())
        pairs.emplace_back(pair.source.id(), pair.replacement.id());
    return pairs;
}

// Fixture shared by most tests; each test gets a fresh FakeServices and Workspace, so no queue,
// setting or written file carries over between tests.
class WorkspaceTest : public testing::Test
{
protected:
    // The ASSERT here only leaves this helper, not the calling test, so a failed open is reported
    // with the load error text and the test body then runs on against an empty document.
    void load(const std::string &fixture = "event-export.fcpxml")
    {
        ASSERT_TRUE(workspace.openDocument(fixturePath(fixture))) << workspace.loadError().value_or("");
    }
    // Ids such as r10 or a1 are asset ids inside the fixture that was loaded, so this lookup only
    // makes sense after load or openDocument.
    const MediaAsset &asset(const std::string &id) { return assetWithID(workspace.fcpDoc(), id); }

    // Declared before workspace on purpose: members are built in declaration order, and workspace
    // is constructed from services, so swapping the two lines would hand it an object not yet
    // constructed.
    FakeServices services;
    Workspace workspace { services };
};

} // namespace

// Checks the defaults of a workspace with no document: the browser sorts by display name ascending
// while the project table has no sort keys, and timelineSortModeFromText matches only the exact
// menu text, so a lower-case spelling yields nullopt.
TEST_F(WorkspaceTest, StartsEmptyWithTheOptionOn)
{
    EXPECT_TRUE(workspace.queue().empty());
    EXPECT_FALSE(workspace.findAsset());
    EXPECT_FALSE(workspace.replaceAsset());
    EXPECT_TRUE(workspace.repairTimecode());
    EXPECT_EQ(workspace.resultFilename(), "output.fcpxml");
    EXPECT_EQ(workspace.replaceCount(), 0);
    EXPECT_EQ(workspace.browserSortOrder(), std::vector<SortKey>({ { AssetAttribute::displayName, true } }));
    EXPECT_TRUE(workspace.projectSortOrder().empty());
    EXPECT_EQ(workspace.timelineMode(), TimelineSortMode::chronological);
    EXPECT_EQ(timelineSortModeText(workspace.timelineMode()), "Timeline Order");
    EXPECT_EQ(timelineSortModeFromText("Offline First"), TimelineSortMode::status);
    EXPECT_EQ(timelineSortModeFromText("offline first"), std::nullopt);
    EXPECT_FALSE(workspace.isSelectionInProject());
    EXPECT_FALSE(workspace.queueHasHardBlock());
}

// A pair that is already queued is not added again, while the same source with another replacement
// is a distinct pair and is appended after it.
TEST_F(WorkspaceTest, QueuesEachDistinctPairOnce)
{
    load();
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    workspace.tryAddToQueue(asset("r10"), asset("r22"));
    EXPECT_EQ(queued(workspace), (std::vector<std::pair<std::string, std::string>> { { "r10", "r20" }, { "r10", "r22" } }));
}

// After a soft-warning pair is queued from the current selection, both target and replacement are
// cleared. A hard block does not touch the queue: the pair waits in pendingPair behind the
// warnings sheet until it is confirmed or cancelled.
TEST_F(WorkspaceTest, SoftWarningsJoinTheQueueAndHardBlocksAskTheSheet)
{
    load();
    workspace.setSelectedProjectIDs({ "r11" });
    workspace.setSelectedBrowserIDs({ "r22" });
    workspace.setTargetFromSelection();
    workspace.setReplacementFromSelection();
    workspace.tryAddSelectedToQueue(); // a timecode offset: soft
    EXPECT_EQ(queued(workspace).size(), 1u);
    EXPECT_FALSE(workspace.findAsset());
    EXPECT_FALSE(workspace.replaceAsset());
    EXPECT_FALSE(workspace.showWarningsSheet());

    // This goes through tryAddToQueue directly, not through the selection, and is judged by the
    // same rules.
    workspace.tryAddToQueue(asset("r13"), asset("r21")); // 29.97 against 23.976: hard
    EXPECT_TRUE(workspace.showWarningsSheet());
    ASSERT_TRUE(workspace.pendingPair());
    EXPECT_EQ(workspace.pendingPair()->source.id(), "r13");
    EXPECT_EQ(queued(workspace).size(), 1u);
    workspace.cancelPendingPair();
    EXPECT_FALSE(workspace.showWarningsSheet());
    EXPECT_FALSE(workspace.pendingPair());
    EXPECT_EQ(queued(workspace).size(), 1u);
}

// With several targets and one replacement, clean pairs are queued at once and the hard-blocked
// ones are gathered into one blockedBatch report instead of a pending pair. The batch keeps the
// count queued, the replacement's name and one (target name, warnings) entry per blocked target,
// in resources order.
TEST_F(WorkspaceTest, SeveralTargetsWithOneReplacementQueueInResourcesOrder)
{
    load();
    workspace.setProjectSortOrder({ { AssetAttribute::displayName, false } }); // the table shows another order
    workspace.setSelectedProjectIDs({ "r12", "r10", "r11" });
    workspace.setSelectedBrowserIDs({ "r23" });
    workspace.tryAddSelectedToQueue();
    // r12 with r23 is clean and queued; r10 and r11 against an audio file are hard blocks, and
    // both are named with their reasons, not only the last one.
    EXPECT_EQ(queued(workspace), (std::vector<std::pair<std::string, std::string>> { { "r12", "r23" } }));
    EXPECT_FALSE(workspace.pendingPair()) << "nothing waits behind a sheet that claims to block";
    ASSERT_TRUE(workspace.blockedBatch());
    EXPECT_EQ(workspace.blockedBatch()->queued, 1u);
    EXPECT_EQ(workspace.blockedBatch()->replacementName, "Interview.wav");
    ASSERT_EQ(workspace.blockedBatch()->blocked.size(), 2u);
    EXPECT_EQ(workspace.blockedBatch()->blocked[0].first, "A001C003.mov");
    EXPECT_EQ(workspace.blockedBatch()->blocked[1].first, "A001C004.mov");
    EXPECT_EQ(workspace.blockedBatch()->blocked[0].second.front().kind, WarningKind::frameRate);
    workspace.dismissBlockedBatch();
    EXPECT_FALSE(workspace.blockedBatch());

    workspace.clearQueue();
    workspace.setSelectedProjectIDs({ "r11", "r10" });
    workspace.setSelectedBrowserIDs({ "r20" }); // 50 fps, safe for both 25 fps targets
    workspace.tryAddSelectedToQueue();
    // The selection was given as r11 then r10, yet the queue holds r10 first: batch queueing
    // follows resources order, not the order of the selected set.
    EXPECT_EQ(queued(workspace), (std::vector<std::pair<std::string, std::string>> { { "r10", "r20" }, { "r11", "r20" } }));
}

// Two selected replacements make the selection ambiguous, so tryAddSelectedToQueue ignores it and
// queues the current target and replacement pair instead; it does nothing until both of them are
// set.
TEST_F(WorkspaceTest, TwoReplacementsSelectedFallBackToTheCurrentPair)
{
    load();
    workspace.setSelectedProjectIDs({ "r10" });
    workspace.setSelectedBrowserIDs({ "r20", "r22" });
    workspace.tryAddSelectedToQueue();
    EXPECT_TRUE(queued(workspace).empty()) << "no current pair yet";
    workspace.setTargetFromSelection();
    workspace.tryAddSelectedToQueue();
    EXPECT_TRUE(queued(workspace).empty()) << "a target but no replacement";
    workspace.setReplacementFromSelection(); // the first selected in resources order: r20
    workspace.tryAddSelectedToQueue();
    EXPECT_EQ(queued(workspace), (std::vector<std::pair<std::string, std::string>> { { "r10", "r20" } }));
}

// Auto-Match appends the pairs it is sure of after what is already queued and leaves targets with
// doubtful candidates marked for a choice. The summary text counts both groups and names the
// targets that have no candidate at all.
TEST_F(WorkspaceTest, AutoMatchQueuesSurePairsAndLeavesTheRestForAChoice)
{
    load();
    workspace.tryAddToQueue(asset("r10"), asset("r22"));
    workspace.addSuggestedMatches();
    // r10 was queued by hand before Auto-Match ran, so it keeps its place and is not matched
    // again; only r12 to r23 is appended.
    EXPECT_EQ(queued(workspace), (std::vector<std::pair<std::string, std::string>> { { "r10", "r22" }, { "r12", "r23" } }));
    ASSERT_EQ(workspace.choices().size(), 1u);
    EXPECT_TRUE(workspace.needsChoice("r11"));
    EXPECT_EQ(workspace.autoMatchSummary(),
              "Auto-Match queued 1 pair. 1 target needs a choice: several clips fit, or none surely. They are marked in the project table. "
              "1 target has no candidate: \u201CB002C001.mov\u201D.");
    workspace.dismissAutoMatchSummary();
    // Running Auto-Match a second time adds nothing, since its pairs are already queued.
    workspace.addSuggestedMatches();
    EXPECT_EQ(queued(workspace).size(), 2u);

    // The chooser lists the target's candidates; the one picked is queued and the mark goes.
    workspace.openChooser("r11");
    ASSERT_EQ(workspace.chooser().target(), "r11");
    ASSERT_EQ(workspace.chooser().candidates().size(), 1u);
    EXPECT_EQ(workspace.chooser().candidates()[0].asset.id(), "r22");
    // Picking a candidate queues the pair, closes the chooser (target becomes empty) and removes
    // the needsChoice mark in a single call.
    workspace.chooseReplacement("r22");
    EXPECT_FALSE(workspace.chooser().target());
    EXPECT_EQ(queued(workspace).back(), (std::pair<std::string, std::string>("r11", "r22")));
    EXPECT_FALSE(workspace.needsChoice("r11"));

    // From a selected row, also one Auto-Match did not mark.
    workspace.setSelectedProjectIDs({ "r13" });
    EXPECT_TRUE(workspace.canChooseReplacement());
    // With no id given, openChooser takes its target from the selected project row, so a row
    // Auto-Match did not mark can be opened too.
    workspace.openChooser();
    EXPECT_EQ(workspace.chooser().target(), "r13");
    EXPECT_TRUE(workspace.chooser().candidates().empty()) << "no event clip at a compatible rate has its name";
    workspace.closeChooser();
    EXPECT_FALSE(workspace.chooser().target());
}

// The chooser says why a clip of the target's name is not offered.
TEST_F(WorkspaceTest, TheChooserSaysWhyASameNamedClipIsLeftOut)
{
    load();
    workspace.openChooser("r11");
    EXPECT_EQ(workspace.chooser().leftOut(),
              std::vector<std::string> { "\u201CA001C004.MXF\u201D has the name, but its 23.98 fps cannot take the place of 25.00 fps." });
    workspace.openChooser("r10");
    EXPECT_TRUE(workspace.chooser().leftOut().empty());
}

TEST_F(WorkspaceTest, AutoMatchThatFindsNothingSaysWhy)
{
    // A fixture with no event clips to match against gives the one-line no-match summary instead
    // of the counted one.
    load("project-only.fcpxml");
    workspace.addSuggestedMatches();
    EXPECT_EQ(workspace.autoMatchSummary(),
              "No matches: no offline project clip shares a name stem and a compatible frame rate with an event clip.");
}

// A pair's alignment takes the editor's per-pair shift choice into account only while
// repairTimecode is on. Turning the switch off hides every shift but keeps the stored choice, so
// switching it back on makes that choice count again.
TEST_F(WorkspaceTest, TheEditorDecidesAPairsTimecode)
{
    load();
    workspace.tryAddToQueue(asset("r11"), asset("r22")); // within r22 only when moved
    const MatchPair pair = workspace.queue().front();
    EXPECT_TRUE(workspace.alignmentOf(pair).isShifted);
    EXPECT_EQ(workspace.alignmentOf(pair).kind, AlignmentKind::shift);
    // Turning the shift off for this pair marks it as chosen, so the editor's decision is no
    // longer the default one.
    workspace.setPairShift(pair.id, false);
    EXPECT_FALSE(workspace.alignmentOf(pair).isShifted);
    EXPECT_TRUE(workspace.alignmentOf(pair).isChosen);
    workspace.setRepairTimecode(false);
    workspace.setPairShift(pair.id, true);
    EXPECT_FALSE(workspace.alignmentOf(pair).isShifted) << "with the switch off nothing shifts";
    workspace.setRepairTimecode(true);
    // The last stored choice was shift on, made while the switch was off; with the switch back on,
    // execution writes the moved offset and start seen below.
    workspace.executeQueue(workspace.queue());
    ASSERT_TRUE(workspace.resultData());
    EXPECT_NE(workspace.resultData()->find("<video ref=\"r22\" offset=\"3601s\" start=\"18023/5s\""), std::string::npos);
}

// The event asset points at a format id that is not in the resources. Auto-Match still queues the
// name match, but the queue reports a hard block until that pair is removed.
TEST_F(WorkspaceTest, AnAutoMatchedHardBlockKeepsTheQueueFromRunning)
{
    const std::string xml = fcpxml("<format id=\"f1\"/><asset id=\"s\" name=\"A.mov\" format=\"f1\"/><asset id=\"e\" name=\"A.mxf\" format=\"gone\"/>",
                                   "<asset-clip ref=\"s\"/>");
    TemporaryFolder folder;
    writeFile(folder.path() / "blocked.fcpxml", xml);
    ASSERT_TRUE(workspace.openDocument(folder.path() / "blocked.fcpxml"));
    workspace.addSuggestedMatches();
    ASSERT_EQ(queued(workspace).size(), 1u);
    EXPECT_TRUE(workspace.queueHasHardBlock());
    workspace.removeFromQueue(workspace.queue().front().id);
    EXPECT_FALSE(workspace.queueHasHardBlock());
}

// Setting target and replacement from the selection never changes the global repair switch; a
// shifted alignment is a property of each pair, not of this setting.
TEST_F(WorkspaceTest, ChoosingAPairLeavesTheSwitchAsTheEditorSetIt)
{
    load();
    workspace.setRepairTimecode(false);
    workspace.setSelectedProjectIDs({ "r11" }); // start 3600s against 0s
    workspace.setSelectedBrowserIDs({ "r20" });
    workspace.setTargetFromSelection();
    workspace.setReplacementFromSelection();
    EXPECT_FALSE(workspace.repairTimecode()) << "each pair's alignment decides; the switch is the editor's";
}

// The target comes from resources order even while the project table is sorted by name descending,
// so r11 wins over r13. An id missing from the document clears the target instead of keeping the
// old one.
TEST_F(WorkspaceTest, TargetIsTheFirstSelectedInResourcesOrder)
{
    load();
    workspace.setProjectSortOrder({ { AssetAttribute::displayName, false } });
    workspace.setSelectedProjectIDs({ "r13", "r11" });
    workspace.setTargetFromSelection();
    ASSERT_TRUE(workspace.findAsset());
    EXPECT_EQ(workspace.findAsset()->id(), "r11");
    workspace.setSelectedProjectIDs({ "gone" });
    workspace.setTargetFromSelection();
    EXPECT_FALSE(workspace.findAsset());
}

// Builds a small document: p1 has a source file that exists (online), p2 and p3 have none, and the
// timeline lists them as p3, p2, p1, so resources order and timeline order differ.
TEST_F(WorkspaceTest, OrdersTheTables)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "b.mov", "x");
    const std::string online = "file://" + folder.path().string();
    const std::string resources =
            "<format id=\"f\" frameDuration=\"1/25s\"/>"
            "<asset id=\"p1\" name=\"b.mov\" format=\"f\" duration=\"10s\" hasVideo=\"1\" src=\"" + online + "/b.mov\"/>"
            "<asset id=\"p2\" name=\"a.mov\" format=\"f\" duration=\"40s\" hasVideo=\"1\"/>"
            "<asset id=\"p3\" name=\"C.mov\" format=\"f\" duration=\"10s\" hasVideo=\"1\"/>"
            "<asset id=\"e1\" name=\"beta\"/><asset id=\"e2\" name=\"Zulu\"/><asset id=\"e3\" name=\"alpha\"/><asset id=\"e4\" name=\"Beta\"/>";
    writeFile(folder.path() / "t.fcpxml", fcpxml(resources, "<asset-clip ref=\"p3\"/><asset-clip ref=\"p2\"/><asset-clip ref=\"p1\"/>"));
    ASSERT_TRUE(workspace.openDocument(folder.path() / "t.fcpxml"));

    EXPECT_EQ(ids(workspace.sortedProjectAssets()), (std::vector<std::string> { "p1", "p2", "p3" })) << "resources order";
    // Case is not folded here: upper-case letters sort before lower-case ones by code point, so
    // Beta and Zulu come before alpha and beta.
    EXPECT_EQ(ids(workspace.sortedBrowserAssets()), (std::vector<std::string> { "e4", "e2", "e3", "e1" })) << "Unicode order: upper case first";

    workspace.setProjectSortOrder({ { AssetAttribute::durationFrames, true } });
    // By length: 250 frames before 1000 frames; equal lengths keep the base order.
    EXPECT_EQ(ids(workspace.sortedProjectAssets()), (std::vector<std::string> { "p1", "p3", "p2" }));
    workspace.setProjectSortOrder({ { AssetAttribute::durationFrames, false } });
    // Descending by length puts p2 (40s) first; p1 and p3 tie at 10s and keep their base order.
    EXPECT_EQ(ids(workspace.sortedProjectAssets()), (std::vector<std::string> { "p2", "p1", "p3" }));

    workspace.setTimelineMode(TimelineSortMode::status);
    // Changing the timeline mode and then notifying it clears any column sort keys, so the mode
    // alone decides the project order.
    workspace.timelineModeChanged();
    EXPECT_TRUE(workspace.projectSortOrder().empty());
    // Only p1 has a reachable file, so in status mode the two offline clips come first and p1
    // last.
    EXPECT_EQ(ids(workspace.sortedProjectAssets()), (std::vector<std::string> { "p2", "p3", "p1" })) << "offline first";
    std::filesystem::remove(folder.path() / "b.mov");
    workspace.media().checkReachability();
    // After the file is deleted and reachability is checked again, every clip is offline and the
    // order falls back to resources order.
    EXPECT_EQ(ids(workspace.sortedProjectAssets()), (std::vector<std::string> { "p1", "p2", "p3" })) << "follows the file system";
}

// resetState drops per-document work (queue, selection, relink results, output) but keeps the
// editor's settings and the loaded document; closeDocument is what empties the document itself.
TEST_F(WorkspaceTest, ResetKeepsTheSettingsAndCloseEmptiesTheDocument)
{
    load();
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    workspace.setSelectedProjectIDs({ "r10" });
    workspace.setTargetFromSelection();
    workspace.executeQueue(workspace.queue());
    workspace.tryAddToQueue(asset("r11"), asset("r22"));
    workspace.setRepairTimecode(false);
    workspace.setTimelineMode(TimelineSortMode::status);
    workspace.setShowAbout(true);

    workspace.resetState();
    EXPECT_TRUE(workspace.queue().empty());
    EXPECT_TRUE(workspace.selectedProjectIDs().empty());
    EXPECT_TRUE(workspace.successfullyRelinkedIDs().empty());
    EXPECT_FALSE(workspace.resultData());
    EXPECT_FALSE(workspace.repairTimecode());
    // The count and output filename of the last execution also survive the reset; only the queue
    // and result data go.
    EXPECT_EQ(workspace.replaceCount(), 2);
    EXPECT_EQ(workspace.resultFilename(), "Edit 1-Relinked.fcpxml");
    EXPECT_EQ(workspace.timelineMode(), TimelineSortMode::status);
    EXPECT_TRUE(workspace.showAbout());
    EXPECT_FALSE(workspace.fcpDoc().assets().empty());

    workspace.closeDocument();
    EXPECT_TRUE(workspace.fcpDoc().assets().empty());
    EXPECT_FALSE(workspace.fcpDoc().xmlDoc());
}

// Executing an empty list does nothing: no alert and no result data.
TEST_F(WorkspaceTest, ExecutingTheWholeQueueEmptiesItAndASinglePairLeavesIt)
{
    load();
    workspace.executeQueue({});
    EXPECT_FALSE(workspace.showSuccessAlert());
    EXPECT_FALSE(workspace.resultData());

    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    workspace.tryAddToQueue(asset("r11"), asset("r22"));
    workspace.tryAddToQueue(asset("r12"), asset("r23"));
    workspace.executeQueue(workspace.queue());
    EXPECT_TRUE(workspace.queue().empty());
    // The count is summed over every clip instance changed by the three pairs, not one per pair.
    EXPECT_EQ(workspace.replaceCount(), 5);
    EXPECT_TRUE(workspace.showSuccessAlert());
    EXPECT_EQ(workspace.successfullyRelinkedIDs(), (std::set<std::string> { "r10", "r11", "r12" }));
    ASSERT_TRUE(workspace.resultData());
    EXPECT_NE(workspace.resultData()->find("<video ref=\"r22\" offset=\"3601s\" start=\"18023/5s\""), std::string::npos);

    workspace.setShowSuccessAlert(false);
    workspace.tryAddToQueue(asset("r13"), asset("r20")); // a hard block stays pending, not queued
    workspace.cancelPendingPair();
    workspace.tryAddToQueue(asset("r10"), asset("r22"));
    ASSERT_EQ(workspace.queue().size(), 1u);
    // A pair built by hand equal to the queued one: executing a single pair never removes it from
    // the queue, even when it matches a queued entry.
    const MatchPair single(asset("r10"), asset("r22"));
    workspace.executeQueue({ single });
    EXPECT_EQ(workspace.queue().size(), 1u) << "a single pair leaves the queue, even one like it";
    // The success alert still shows with a count of zero.
    EXPECT_EQ(workspace.replaceCount(), 0) << "r10's clips already use r20";
    EXPECT_TRUE(workspace.showSuccessAlert());
}

// Resetting the document makes execution fail before anything is written, so the queue, the
// relinked set and the alert all stay as they were before the call.
TEST_F(WorkspaceTest, AWriterFailureLeavesEverythingAsItWas)
{
    load();
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    const std::vector<MatchPair> pairs = workspace.queue();
    workspace.fcpDoc().reset();
    workspace.executeQueue(pairs);
    EXPECT_EQ(workspace.loadError(), "No document or sequence loaded.");
    EXPECT_EQ(workspace.queue().size(), 1u);
    EXPECT_TRUE(workspace.successfullyRelinkedIDs().empty());
    EXPECT_FALSE(workspace.showSuccessAlert());
}

// Each save asks the services for a path with a proposed name and folder; nothing is written until
// answer is called, and a nullopt answer counts as a cancelled panel.
TEST_F(WorkspaceTest, SavesThroughThePanel)
{
    load();
    workspace.saveResult();
    ASSERT_EQ(services.proposedNames.size(), 1u);
    EXPECT_EQ(services.proposedNames.back(), "output.fcpxml");
    services.answer(std::filesystem::path("/out/a.fcpxml"));
    // Before any execution there is no result, so even an answered panel writes nothing.
    EXPECT_TRUE(services.written.empty()) << "nothing to save yet";

    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    workspace.executeQueue(workspace.queue());
    workspace.saveResult();
    EXPECT_EQ(services.proposedNames.back(), "Edit 1-Relinked.fcpxml");
    // The proposed name comes from the project name, shown after execution as Edit
    // 1-Relinked.fcpxml.
    EXPECT_EQ(services.proposedFolders.back(), workspace.documentPath().parent_path()) << "the save panel opens beside the XML";
    services.answer(std::nullopt);
    EXPECT_TRUE(services.written.empty()) << "cancelled";

    workspace.saveResult();
    services.answer(std::filesystem::path("/out/Edit 1-Relinked.fcpxml"));
    EXPECT_EQ(services.written.at("/out/Edit 1-Relinked.fcpxml"), *workspace.resultData());
    EXPECT_FALSE(workspace.saveError());

    services.failWrites = true;
    workspace.saveResult();
    services.answer(std::filesystem::path("/locked/Edit.fcpxml"));
    // A failed write reports the file's own name together with the system message, and keeps the
    // result so the save can be tried again.
    EXPECT_EQ(workspace.saveError(), "The file \u201CEdit.fcpxml\u201D could not be saved: Permission denied");
    EXPECT_TRUE(workspace.resultData()) << "the result stays for another try";
}

// Each separator or control character becomes a hyphen, so the name cannot be read as a path; a
// name made only of dots, or an empty one, becomes a single hyphen, while accented letters and
// dashes are kept as they are.
TEST(ProposedSaveName, CleansWhatWouldMakeAPath)
{
    const std::pair<const char *, const char *> cases[] = {
        { "Edit 1-Relinked.fcpxml", "Edit 1-Relinked.fcpxml" },
        { "A/B\\C:D-Relinked.fcpxml", "A-B-C-D-Relinked.fcpxml" },
        { "Tab\there\n-Relinked.fcpxml", "Tab-here--Relinked.fcpxml" },
        { "..", "-" },
        { "", "-" },
        { "Caf\u00e9 \u2014 cut-Relinked.fcpxml", "Caf\u00e9 \u2014 cut-Relinked.fcpxml" },
    };
    for (const auto &[name, proposed] : cases)
        EXPECT_EQ(cleanFileName(name), proposed) << name;
}

// Every value put into the mail link is percent-encoded: an ampersand and an equals sign in the
// project name stay text in the body and cannot add fields of their own.
TEST_F(WorkspaceTest, FeedbackLinkCarriesOnlyEncodedText)
{
    workspace.sendFeedback();
    ASSERT_EQ(services.openedURLs.size(), 1u);
    EXPECT_EQ(services.openedURLs[0], "mailto:feedback@quorvane.app?subject=Vextrane%20Feedback&body=Project%3A%20%0AXML%3A%20");

    TemporaryFolder folder;
    // The project name is replaced with one containing an entity-escaped ampersand, so the
    // encoding is checked on the parsed name.
    writeFile(folder.path() / "x.fcpxml", replacedOnce(fcpxml("", ""), "<project", "Edit 1", "Cut &amp; cc=someone@example.com"));
    ASSERT_TRUE(workspace.openDocument(folder.path() / "x.fcpxml"));
    EXPECT_EQ(workspace.feedbackURL(),
              "mailto:feedback@quorvane.app?subject=Vextrane%20Feedback&body=Project%3A%20Cut%20%26%20cc%3Dsomeone%40example.com%0AXML%3A%201.11");
}

// A failed open keeps the document, queue and path of the previous file and only sets loadError,
// which names the missing file.
TEST_F(WorkspaceTest, AFailedOpenLeavesTheOpenDocumentAsItWas)
{
    load();
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    EXPECT_FALSE(workspace.openDocument(fixturePath("missing.fcpxml")));
    EXPECT_EQ(workspace.queue().size(), 1u);
    EXPECT_FALSE(workspace.fcpDoc().assets().empty());
    EXPECT_EQ(workspace.documentPath(), fixturePath("event-export.fcpxml"));
    ASSERT_TRUE(workspace.loadError());
    EXPECT_NE(workspace.loadError()->find("missing.fcpxml"), std::string::npos);

    // One that loads takes its place, and the workspace starts afresh.
    EXPECT_TRUE(workspace.openDocument(fixturePath("compound-multicam.fcpxml")));
    EXPECT_TRUE(workspace.queue().empty());
    EXPECT_EQ(workspace.documentPath(), fixturePath("compound-multicam.fcpxml"));
    EXPECT_EQ(workspace.fcpDoc().projectNames().size(), 2u);
}

// While a relink result is unsaved, each action that would drop it asks first; Save goes on only
// when the file was written, Discard goes on, Cancel stays.
TEST_F(WorkspaceTest, AnUnsavedResultIsNeverDroppedWithoutAQuestion)
{
    load();
    int proceeded = 0;
    workspace.whenResultIsSafe(GuardedAction::quit, [&] { ++proceeded; });
    EXPECT_EQ(proceeded, 1) << "nothing to lose: no question";
    workspace.executeQueue({ MatchPair(asset("r10"), asset("r20")) });
    ASSERT_TRUE(workspace.hasUnsavedResult());

    struct Case
    {
        GuardedAction action;
        const char *question;
    };
    for (const Case &c : { Case { GuardedAction::quit, "Save the relinked XML before quitting?" },
                           Case { GuardedAction::closeDocument, "Save the relinked XML before closing the document?" },
                           Case { GuardedAction::openFile, "Save the relinked XML before opening another file?" },
                           Case { GuardedAction::switchProject, "Save the relinked XML before switching projects?" } }) {
        workspace.whenResultIsSafe(c.action, [&] { ++proceeded; });
        ASSERT_TRUE(workspace.unsavedQuestion());
        EXPECT_EQ(workspace.unsavedQuestion()->text, c.question);
        // Cancel clears the question and drops the stored action without running it.
        workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::cancel);
        EXPECT_FALSE(workspace.unsavedQuestion());
        EXPECT_EQ(proceeded, 1) << c.question;
    }
    // Save, but the panel is cancelled: nothing goes on.
    workspace.whenResultIsSafe(GuardedAction::closeDocument, [&] { ++proceeded; });
    // Save only opens the panel; the action waits until services.answer reports how the save
    // ended.
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::save);
    services.answer(std::nullopt);
    EXPECT_EQ(proceeded, 1);
    EXPECT_TRUE(workspace.hasUnsavedResult());
    // Save, but the write fails: nothing goes on either.
    services.failWrites = true;
    workspace.whenResultIsSafe(GuardedAction::closeDocument, [&] { ++proceeded; });
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::save);
    services.answer(std::filesystem::path("/locked/saved.fcpxml"));
    EXPECT_EQ(proceeded, 1);
    services.failWrites = false;
    // The error of the failed write is cleared by hand so the next round starts without one.
    workspace.setSaveError(std::nullopt);
    // Save, and the file is written: the action goes on, nothing is unsaved.
    workspace.whenResultIsSafe(GuardedAction::closeDocument, [&] { ++proceeded; });
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::save);
    services.answer(std::filesystem::path("/out/saved.fcpxml"));
    EXPECT_EQ(proceeded, 2);
    EXPECT_FALSE(workspace.hasUnsavedResult());
    // A new execution is unsaved again; Discard lets the action go.
    workspace.executeQueue({ MatchPair(asset("r12"), asset("r23")) });
    workspace.whenResultIsSafe(GuardedAction::openFile, [&] { ++proceeded; });
    // Discard runs the action at once, without a panel or a write.
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::discard);
    EXPECT_EQ(proceeded, 3);
}

// A save asked for by a question that fails asks the question again once its error is read;
// a queue of pairs not relinked yet is asked about before quitting.
TEST_F(WorkspaceTest, QuittingAsksAgainAfterAFailedSaveAndAboutTheQueue)
{
    load();
    int quit = 0;
    workspace.executeQueue({ MatchPair(asset("r10"), asset("r20")) });
    workspace.setShowSuccessAlert(false);
    services.failWrites = true;
    workspace.whenResultIsSafe(GuardedAction::quit, [&] { ++quit; });
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::save);
    services.answer(std::filesystem::path("/locked/saved.fcpxml"));
    ASSERT_TRUE(workspace.saveError());
    EXPECT_FALSE(workspace.unsavedQuestion());
    workspace.dismissSaveError();
    ASSERT_TRUE(workspace.unsavedQuestion()) << "back to the question, not to Relink Complete";
    EXPECT_EQ(workspace.unsavedQuestion()->text, "Save the relinked XML before quitting?");
    EXPECT_FALSE(workspace.showSuccessAlert());
    services.failWrites = false;
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::save);
    services.answer(std::filesystem::path("/out/saved.fcpxml"));
    EXPECT_EQ(quit, 1);
    // Outside a question, a failed save brings Relink Complete back.
    services.failWrites = true;
    // A save started directly, not from a question, so dismissing its error returns to Relink
    // Complete.
    workspace.saveResult();
    services.answer(std::filesystem::path("/locked/saved.fcpxml"));
    workspace.dismissSaveError();
    EXPECT_FALSE(workspace.unsavedQuestion());
    EXPECT_TRUE(workspace.showSuccessAlert());
    workspace.setShowSuccessAlert(false);

    struct Case
    {
        std::vector<std::pair<const char *, const char *>> pairs;
        const char *question;
        const char *detail;
    };
    // The question and its detail text change with the number of queued pairs: singular for one
    // pair, and a count with plural wording for two.
    for (const Case &c : { Case { { { "r10", "r20" } }, "Quit without relinking the queued pair?",
                                  "A pair is in the relink queue and not relinked yet; quitting loses it. Execute Relink Queue relinks them." },
                           Case { { { "r10", "r20" }, { "r12", "r23" } }, "Quit without relinking the 2 queued pairs?",
                                  "2 pairs are in the relink queue and not relinked yet; quitting loses them. Execute Relink Queue relinks them." } }) {
        workspace.clearQueue();
        for (const auto &[source, replacement] : c.pairs)
            workspace.tryAddToQueue(asset(source), asset(replacement));
        ASSERT_EQ(workspace.queue().size(), c.pairs.size());
        // whenQueueIsSafe guards against losing queued pairs, apart from the unsaved-result guard,
        // and marks its question with isAboutQueue.
        workspace.whenQueueIsSafe(GuardedAction::quit, [&] { ++quit; });
        ASSERT_TRUE(workspace.unsavedQuestion());
        EXPECT_TRUE(workspace.unsavedQuestion()->isAboutQueue);
        EXPECT_EQ(workspace.unsavedQuestion()->text, c.question);
        EXPECT_EQ(workspace.unsavedQuestion()->detail, c.detail);
        workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::cancel);
        EXPECT_EQ(quit, 1);
    }
    workspace.whenQueueIsSafe(GuardedAction::quit, [&] { ++quit; });
    workspace.answerUnsavedQuestion(Workspace::UnsavedAnswer::discard);
    EXPECT_EQ(quit, 2);
    workspace.clearQueue();
    // With the queue empty, the action runs at once.
    workspace.whenQueueIsSafe(GuardedAction::quit, [&] { ++quit; });
    EXPECT_EQ(quit, 3) << "an empty queue: no question";
}

// Undo Relink puts back the document, the queue, the result and the report as they were before
// the last execution; one level, and nothing to undo after a new document.
TEST_F(WorkspaceTest, UndoRelinkPutsBackTheStateBeforeTheLastExecution)
{
    load();
    EXPECT_FALSE(workspace.canUndoRelink());
    workspace.tryAddToQueue(asset("r11"), asset("r22"));
    workspace.executeQueue(workspace.queue());
    ASSERT_TRUE(workspace.resultData());
    const std::string first = *workspace.resultData();
    workspace.tryAddToQueue(asset("r12"), asset("r23"));
    // A pair queued after the first execution is still in the queue while a different, hand-built
    // pair is executed, so undo must bring it back as it was.
    workspace.executeQueue({ MatchPair(asset("r10"), asset("r20")) });
    ASSERT_TRUE(workspace.canUndoRelink());
    EXPECT_NE(*workspace.resultData(), first);

    workspace.undoRelink();
    EXPECT_FALSE(workspace.canUndoRelink()) << "one level";
    EXPECT_EQ(workspace.fcpDoc().xmlDoc()->serialise(), first);
    ASSERT_TRUE(workspace.resultData());
    EXPECT_EQ(*workspace.resultData(), first);
    EXPECT_EQ(workspace.successfullyRelinkedIDs(), std::set<std::string>({ "r11" }));
    ASSERT_EQ(workspace.queue().size(), 1u) << "the pair queued since comes back";
    EXPECT_EQ(workspace.queue().front().source.id(), "r12");
    // The change report also goes back: the first execution changed two instances.
    EXPECT_EQ(workspace.relinkChanges().size(), 2u);
    EXPECT_FALSE(workspace.showSuccessAlert());
    // The queue runs again on the restored tree.
    workspace.executeQueue(workspace.queue());
    EXPECT_NE(workspace.resultData()->find("ref=\"r23\""), std::string::npos);
    // After the restored queue runs, undo goes back to the first result again, not to the state
    // before it.
    workspace.undoRelink();
    EXPECT_EQ(*workspace.resultData(), first);
    workspace.closeDocument();
    EXPECT_FALSE(workspace.canUndoRelink());
}

// Every execution since the file was opened is in the report: it describes what Save XML writes.
TEST_F(WorkspaceTest, TheChangeReportCoversEveryExecution)
{
    load();
    workspace.executeQueue({ MatchPair(asset("r10"), asset("r20")) });
    EXPECT_EQ(workspace.resultMessage(), "Successfully updated 2 instances.");
    workspace.executeQueue({ MatchPair(asset("r12"), asset("r23")) });
    EXPECT_EQ(workspace.relinkChanges().size(), 3u);
    EXPECT_EQ(workspace.relinkChanges().front().sourceName, "A001C003.mov");
    // Executing the same pair again finds no clip still using r10, so the count is zero and the
    // message names the source clip instead of a count.
    workspace.executeQueue({ MatchPair(asset("r10"), asset("r20")) }); // its clips use r20 now
    EXPECT_EQ(workspace.replaceCount(), 0);
    EXPECT_EQ(workspace.resultMessage(), "Nothing was changed: no clip of the timeline uses \u201CA001C003.mov\u201D.");
    workspace.closeDocument();
    EXPECT_TRUE(workspace.relinkChanges().empty());
}

// Each change notifies only the fields that changed, in order; Auto-Match changes queue, choices
// and summary, and leaves the selection as it was.
TEST_F(WorkspaceTest, NotifiesOnlyTheFieldsThatChange)
{
    load();
    std::vector<WorkspaceField> changes;
    // The subscription must outlive the calls below; it is held here until the end of the test.
    Subscription subscription = workspace.subscribe([&](const WorkspaceField &field) { changes.push_back(field); });
    workspace.setSelectedProjectIDs({ "r10" });
    workspace.addSuggestedMatches();
    EXPECT_EQ(changes, (std::vector<WorkspaceField> { WorkspaceField::selectedProjectIDs, WorkspaceField::queue, WorkspaceField::choices,
                                                      WorkspaceField::autoMatchSummary }));
    EXPECT_EQ(workspace.selectedProjectIDs(), (std::set<std::string> { "r10" })) << "a queue change keeps the selection";
}

// Whether a pair is blocked depends on the timecode fix: without the shift no use of the clip lies
// within the replacement's media, which is a hard block. Execution checks the queue again and
// stops at the first blocked pair.
TEST_F(WorkspaceTest, TheFixDecidesCoverageAndExecutionAsksAgain)
{
    load("compound-multicam.fcpxml");
    // Interview A at 0s to the original at 10:00:00:00: inside its media only with the shift.
    workspace.tryAddToQueue(asset("a1"), asset("e1"));
    ASSERT_EQ(workspace.queue().size(), 1u);
    EXPECT_FALSE(workspace.queueHasHardBlock());
    workspace.setRepairTimecode(false);
    EXPECT_TRUE(workspace.queueHasHardBlock());
    const auto warnings = workspace.warningsOf(asset("a1"), asset("e1"));
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().message, "No use of this clip lies within the replacement's media \u2014 FCP will reject the relink.");

    workspace.executeQueue(workspace.queue());
    // A blocked pair turns execution into a pending pair behind the sheet, so no partial result is
    // written.
    EXPECT_FALSE(workspace.resultData()) << "nothing is written while a pair is blocked";
    EXPECT_TRUE(workspace.showWarningsSheet());
    ASSERT_TRUE(workspace.pendingPair());
    EXPECT_EQ(workspace.pendingPair()->source.id(), "a1");
    workspace.cancelPendingPair();

    workspace.setRepairTimecode(true);
    workspace.executeQueue(workspace.queue());
    ASSERT_TRUE(workspace.resultData());
    ASSERT_EQ(workspace.relinkChanges().size(), 1u);
    EXPECT_EQ(workspace.relinkChanges()[0].container, "Interview Multicam");
    // The change report names the container the clip sits in and the start written after the
    // shift.
    EXPECT_EQ(workspace.relinkChanges()[0].startAfter, "36000s");
}

// The report format follows the chosen file's extension, case-insensitively: .csv writes a header
// row and .JSON writes an object; the proposed name is built from the project name.
TEST_F(WorkspaceTest, SavesTheChangeReportAsCsvOrJson)
{
    load("compound-multicam.fcpxml");
    workspace.tryAddToQueue(asset("a3"), asset("e3"));
    workspace.executeQueue(workspace.queue());
    ASSERT_EQ(workspace.relinkChanges().size(), 2u);

    workspace.saveReport();
    EXPECT_EQ(services.proposedNames.back(), "Main Edit-Relinked Changes.csv");
    services.answer(std::filesystem::path("/out/report.csv"));
    EXPECT_EQ(services.written["/out/report.csv"].substr(0, 16), "element,clipName");
    workspace.saveReport();
    services.answer(std::filesystem::path("/out/report.JSON"));
    EXPECT_EQ(services.written["/out/report.JSON"].substr(0, 12), "{\n  \"report\"");

    services.failWrites = true;
    workspace.saveReport();
    services.answer(std::filesystem::path("/out/again.csv"));
    EXPECT_EQ(workspace.saveError(), "The file \u201Cagain.csv\u201D could not be saved: Permission denied");
}

// Switching project drops all work on the previous one, including a relink already executed: the
// tree is no longer modified and the queue, selection and results are empty.
TEST_F(WorkspaceTest, SwitchingProjectsStartsAfresh)
{
    load("compound-multicam.fcpxml");
    EXPECT_EQ(workspace.fcpDoc().projectNames(), std::vector<std::string>({ "Main Edit", "Second Edit" }));
    EXPECT_EQ(ids(workspace.fcpDoc().projectAssets()), std::vector<std::string>({ "a1", "a2", "a3", "a4" }));
    workspace.tryAddToQueue(asset("a3"), asset("e3"));
    workspace.executeQueue(workspace.queue());
    workspace.tryAddToQueue(asset("a1"), asset("e1"));
    workspace.setSelectedProjectIDs({ "a2" });
    ASSERT_TRUE(workspace.fcpDoc().xmlDoc()->isModified());

    workspace.selectProject(1);
    EXPECT_EQ(workspace.fcpDoc().projectName(), "Second Edit");
    EXPECT_EQ(ids(workspace.fcpDoc().projectAssets()), std::vector<std::string>({ "a5" }));
    EXPECT_TRUE(workspace.queue().empty());
    EXPECT_TRUE(workspace.selectedProjectIDs().empty());
    EXPECT_TRUE(workspace.successfullyRelinkedIDs().empty());
    EXPECT_FALSE(workspace.resultData());
    EXPECT_FALSE(workspace.fcpDoc().xmlDoc()->isModified()) << "the relink of the other project is dropped";

    workspace.selectProject(0);
    // relinkedFileName appends -Relinked.fcpxml to the project name, as the save tests expect.
    EXPECT_EQ(relinkedFileName(workspace.fcpDoc().projectName()), "Main Edit-Relinked.fcpxml");
}

// A filter keeps rows whose name contains the text after folding case and accents; the empty
// filter shows every row in base order, and the browser's base order differs from the project's.
TEST_F(WorkspaceTest, FiltersNarrowByNameCaseAndAccentsAside)
{
    load();
    struct Case
    {
        const char *text;
        std::vector<std::string> project, event;
    };
    const Case cases[] = {
        { "", { "r10", "r11", "r12", "r13" }, { "r21", "r22", "r23", "r20" } },
        { "a001c004", { "r11" }, { "r21", "r22" } },
        { "INTERVIEW", { "r12" }, { "r23" } },
        { ".wav", { "r12" }, { "r23" } },
        { "nothing", {}, {} },
    };
    for (const Case &c : cases) {
        workspace.setProjectFilter(c.text);
        workspace.setBrowserFilter(c.text);
        EXPECT_EQ(ids(workspace.sortedProjectAssets()), c.project) << c.text;
        EXPECT_EQ(ids(workspace.sortedBrowserAssets()), c.event) << c.text;
    }
    // searchKey lowers case, drops accents whether they are precomposed or written as a combining
    // mark, and expands sharp s to ss, so all these spellings compare as equal.
    EXPECT_EQ(searchKey("Caf\u00E9 SC\u00C8NE"), "cafe scene");
    EXPECT_EQ(searchKey("Cafe\u0301"), "cafe");
    EXPECT_EQ(searchKey("STRASSE Stra\u00DFe"), "strasse strasse");
}

// Filtering removes hidden rows from the selection but never from the queue; a selected row that
// still matches the filter stays selected.
TEST_F(WorkspaceTest, AFilterDropsHiddenRowsFromTheSelectionAndNeverTouchesTheQueue)
{
    load();
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    workspace.setSelectedProjectIDs({ "r11", "r12" });
    workspace.setSelectedBrowserIDs({ "r22" });
    workspace.setProjectFilter("interview");
    EXPECT_EQ(workspace.selectedProjectIDs(), std::set<std::string>({ "r12" }));
    workspace.setBrowserFilter("a001");
    EXPECT_EQ(workspace.selectedBrowserIDs(), std::set<std::string>({ "r22" }));
    EXPECT_EQ(queued(workspace), (std::vector<std::pair<std::string, std::string>> { { "r10", "r20" } }));
    // resetState also clears the filters.
    workspace.resetState();
    EXPECT_TRUE(workspace.projectFilter().empty()) << "a new document starts unfiltered";
}

// Checks the enable rules: adding needs both selections, single-pair execution needs a pair
// without a hard block, and the queue cannot run while any pair in it is blocked; firstBlockedPair
// names the first such pair.
TEST_F(WorkspaceTest, TheControlsRulesAndTheBlockedPair)
{
    load();
    EXPECT_FALSE(workspace.canAddPair());
    EXPECT_FALSE(workspace.canExecuteSinglePair());
    EXPECT_FALSE(workspace.canExecuteQueue());
    EXPECT_FALSE(workspace.canSaveResult());
    workspace.setSelectedProjectIDs({ "r13" });
    workspace.setSelectedBrowserIDs({ "r21" });
    EXPECT_TRUE(workspace.canAddPair());
    workspace.setTargetFromSelection();
    workspace.setReplacementFromSelection();
    EXPECT_FALSE(workspace.canExecuteSinglePair()) << "29.97 against 23.976";
    // confirmPendingPair queues a pair even though it is hard-blocked, which then keeps the whole
    // queue from running.
    workspace.confirmPendingPair(MatchPair(asset("r13"), asset("r21"))); // queued past its hard block
    workspace.tryAddToQueue(asset("r10"), asset("r20"));
    EXPECT_FALSE(workspace.canExecuteQueue());
    ASSERT_TRUE(workspace.firstBlockedPair());
    EXPECT_EQ(workspace.firstBlockedPair()->source.id(), "r13");

    // Single-pair execution: a warning besides the waived timecode one goes to the sheet.
    workspace.setSelectedProjectIDs({ "r11" });
    workspace.setSelectedBrowserIDs({ "r22" });
    workspace.setTargetFromSelection();
    workspace.setReplacementFromSelection();
    // A single-pair run with a warning other than the timecode one sends the pair to the sheet and
    // produces no result to save.
    workspace.executeSinglePair(); // the replacement is also shorter
    EXPECT_FALSE(workspace.canSaveResult());
    EXPECT_TRUE(workspace.showWarningsSheet());
    ASSERT_TRUE(workspace.pendingPair());
    EXPECT_EQ(workspace.pendingPair()->source.id(), "r11");
}

// Single-pair execution follows the one rule of what blocks, not the frame rates alone; the queue
// judges each pair with the pairs before it.
TEST_F(WorkspaceTest, EveryHardBlockStopsASinglePairAndChainsAreJudgedWhereTheyEnd)
{
    load();
    workspace.setSelectedProjectIDs({ "r10" });
    workspace.setSelectedBrowserIDs({ "r22" });
    workspace.setTargetFromSelection();
    workspace.setReplacementFromSelection();
    EXPECT_TRUE(workspace.canExecuteSinglePair()) << "with the fix its uses reach the replacement's media";
    workspace.setRepairTimecode(false);
    EXPECT_FALSE(workspace.canExecuteSinglePair()) << "without it none does: rates alike, but blocked";
    const auto warnings = workspace.warningsOf(asset("r10"), asset("r22"));
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const ReplaceWarning &w) {
        return w.kind == WarningKind::coverage && w.isHard;
    }));

    // r11 to r22 (both start near 3600s) then r22 to r20 (starts at 0s): with the fix the chain
    // moves r11's clip to r20's media, and the first pair says so.
    workspace.setRepairTimecode(true);
    workspace.tryAddToQueue(asset("r11"), asset("r22"));
    workspace.confirmPendingPair(MatchPair(asset("r22"), asset("r20")));
    // The plan is computed from the queue; r22 to r20 acts on the clips that r11 to r22 has just
    // moved.
    const RelinkPlan &plan = workspace.queuePlan();
    ASSERT_EQ(plan.pairs.size(), 2u);
    EXPECT_EQ(plan.count, 4) << "r11's video and audio, twice";
    EXPECT_EQ(&workspace.queuePlan(), &plan) << "kept while nothing changes";
}

// Repeated camera names are told apart by the part of their folder the files do not share.
TEST(FolderLabels, TellFilesApartByTheFolderTheyDoNotShare)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::filesystem::path>> files;
        std::map<std::string, std::string> labels;
    };
    const std::vector<Case> cases = {
        { { { "a", "/Volumes/Shoot/Day 01/Card A/C0001.MP4" }, { "b", "/Volumes/Shoot/Day 01/Card B/C0001.MP4" } },
          { { "a", "Card A" }, { "b", "Card B" } } },
        { { { "a", "/Volumes/Shoot/Day 01/Card A/C0001.MP4" }, { "b", "/Volumes/Shoot/Day 02/Card A/C0001.MP4" },
            { "c", "/Volumes/Shoot/C0009.MP4" } },
          { { "a", "Day 01/Card A" }, { "b", "Day 02/Card A" }, { "c", "" } } },
        { { { "a", "/Media/One/x.mov" } }, { { "a", "" } } },
        { { { "a", "/A/x.mov" }, { "b", "/B/x.mov" } }, { { "a", "A" }, { "b", "B" } } },
    };
    for (const Case &c : cases) {
        const auto labels = distinguishingFolders(c.files);
        for (const auto &[key, label] : c.labels)
            EXPECT_EQ(labels.at(key), label) << key;
    }
    // An empty list gives an empty map, with no label for any key.
    EXPECT_TRUE(distinguishingFolders({}).empty());
}

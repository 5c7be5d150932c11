// The whole window: intake by drop, pairing, the sheets and alerts, executing and saving.

#include "uitestsupport.h"

#include "aboutview.h"
#include "assettables.h"
#include "assettableview.h"
#include "changessheet.h"
#include "queuepaircard.h"
#include "quorvaneversion.h"
#include "warningssheet.h"

#include <QAction>
#include <QMessageBox>
#include <QTableView>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>

using namespace Quorvane;
using namespace Quorvane::Test;

class tst_ContentView : public QObject
{
    Q_OBJECT

private:
    // QVERIFY inside this helper returns only from the helper, so a refused drop fails the slot
    // while the caller goes on.
    static void drop(ContentView &view, const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QVERIFY(view.acceptDrop(mime));
        QTest::qWait(20); // the load runs on the next turn of the event loop
    }
    static QUrl url(const std::filesystem::path &path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }
    // Page 1 of the stack named contentStack is treated as the working area.
    static bool showsWorkingArea(ContentView &view) { return child<QStackedWidget>(&view, "contentStack")->currentIndex() == 1; }

private slots:
    void dropsLoadAcceptedFilesOnly()
    {
        Window window;
        QTemporaryDir folder;
        const std::filesystem::path root(folder.path().toStdString());
        std::filesystem::copy_file(fixture("event-export.fcpxml"), root / "Edit.FCPXML");
        std::filesystem::copy_file(fixture("event-export.fcpxml"), root / "Edit.xml");

        // A .xml file is ignored without an error, while the extension check accepts .FCPXML in
        // upper case.
        drop(window.view, { url(root / "Edit.xml") });
        QVERIFY(!showsWorkingArea(window.view));
        QVERIFY(!window.workspace().loadError());

        drop(window.view, { url(root / "Edit.FCPXML"), url(fixture("project-only.fcpxml")), url(root / "Edit.xml") });
        QVERIFY(showsWorkingArea(window.view));
        QCOMPARE(window.workspace().fcpDoc().projectName(), std::string("Edit 1"));
        QVERIFY(!window.workspace().showProjectLevelWarning());

        // A bundle, upper or lower case, either bundle extension.
        std::filesystem::create_directories(root / "Cut.fcpmld");
        // A folder ending in .fcpmld with an Info.fcpxml inside loads as a document. The fixture
        // bundle has 8 assets, and the one written from project-only.fcpxml has 1, so the count
        // shows which document was loaded last.
        writeBytes(root / "Cut.fcpmld" / "Info.fcpxml", readBytes(fixture("project-only.fcpxml")));
        drop(window.view, { url(fixture("Bundle.FCPXMLD")) });
        QCOMPARE(window.workspace().fcpDoc().assets().size(), size_t(8));
        drop(window.view, { url(root / "Cut.fcpmld") });
        QCOMPARE(window.workspace().fcpDoc().assets().size(), size_t(1));
    }

    // Folders dropped on an open document are media folders; with nothing open a folder opens nothing.
    void droppedFoldersAreMediaFolders()
    {
        Window window;
        QTemporaryDir folder;
        const std::filesystem::path root(folder.path().toStdString());
        std::filesystem::create_directories(root / "Card A");
        std::filesystem::create_directories(root / "Card B");
        // With nothing open, a dropped folder adds no media folder. Once a document is open, both
        // folders in a mixed drop are added, and the alert says a folder holds no media.
        drop(window.view, { url(root / "Card A") });
        QVERIFY(window.workspace().media().mediaFolders().empty());
        window.view.openFile(fixture("event-export.fcpxml"));
        drop(window.view, { url(root / "Card A"), url(root / "Card B"), url(fixture("event-export.fcpxml")) });
        QCOMPARE(window.workspace().media().mediaFolders().size(), size_t(2));
        QVERIFY2(waitForAlert(window.view, "Media Folder"), "a folder without media says so");
    }

    void aDropWithoutFilesIsRefused()
    {
        Window window;
        // Text alone carries no file URLs, so acceptDrop refuses the drop.
        QMimeData text;
        text.setText("Edit.fcpxml");
        QVERIFY(!window.view.acceptDrop(text));
    }

    void aBadFileSaysWhyAndKeepsTheOpenDocument()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        // A queued pair made before the bad drop must still be there afterwards, which shows the
        // open document was kept.
        window.workspace().tryAddToQueue(window.asset("r10"), window.asset("r20"));
        QTemporaryDir folder;
        const std::filesystem::path plist = std::filesystem::path(folder.path().toStdString()) / "Edit.fcpxml";
        writeBytes(plist, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
        drop(window.view, { url(plist) });
        QMessageBox *shown = waitForAlert(window.view, "Load Error");
        QVERIFY(shown);
        QVERIFY2(showsWorkingArea(window.view), "only a file that loads takes the open one's place");
        QCOMPARE(window.workspace().queue().size(), size_t(1));
        // The alert stays until OK is clicked, so a second wait finds the same box. Clicking OK
        // clears loadError.
        QMessageBox *box = waitForAlert(window.view, "Load Error");
        QVERIFY(box);
        QVERIFY(box->informativeText().contains("Not a valid FCPXML file (root element: 'plist')."));
        QVERIFY(box->windowModality() == Qt::WindowModal);
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!window.workspace().loadError());
    }

    void aProjectOnlyExportGetsItsAlertLater()
    {
        Window window;
        drop(window.view, { url(fixture("project-only.fcpxml")) });
        QVERIFY(showsWorkingArea(window.view));
        QVERIFY(!window.workspace().showProjectLevelWarning());
        // After the 300 ms wait the flag is still unset, and the alert is found only by the later
        // wait.
        QTest::qWait(300);
        QVERIFY(!window.workspace().showProjectLevelWarning());
        QMessageBox *box = waitForAlert(window.view, "Project XML Detected");
        QVERIFY(box);
        QVERIFY(box->informativeText().contains("This XML only contains clips currently placed in your timeline."));
        buttonTitled(box, "Continue")->click();
        QTRY_VERIFY(!window.workspace().showProjectLevelWarning());
        QVERIFY(showsWorkingArea(window.view));
    }

    void pairingByHandAndExecutingTheQueue()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        // Two timeline IDs and one browser ID produce two queued pairs, and the project table
        // keeps both rows selected after the pair is added.
        window.workspace().setSelectedProjectIDs({ "r10", "r11" });
        window.workspace().setSelectedBrowserIDs({ "r20" });
        child(&window.view, "addPairButton")->click();
        QCOMPARE(window.workspace().queue().size(), size_t(2));
        QCOMPARE(panel->projectTable()->selectionModel()->selectedRows().size(), 2);

        auto *queueButton = child(&window.view, "executeQueueButton");
        QCOMPARE(queueButton->text(), QStringLiteral("Execute Relink Queue (2)"));
        QVERIFY(queueButton->isEnabled());
        queueButton->click();
        QMessageBox *box = waitForAlert(window.view, "Relink Complete");
        QVERIFY(box);
        QVERIFY(box->informativeText().contains("Successfully updated 4 instances."));
        // Executing empties the queue: the count in the label drops to 0 and the button is
        // disabled.
        QCOMPARE(queueButton->text(), QStringLiteral("Execute Relink Queue (0)"));
        QVERIFY(!queueButton->isEnabled());

        // Save XML: the panel proposes the writer's name; cancelling writes nothing.
        buttonTitled(box, "Save XML")->click();
        QTRY_COMPARE(window.services.proposedNames.size(), size_t(1));
        // The proposed name is the project name plus "-Relinked.fcpxml". Answering with nullopt
        // cancels, so nothing is written and the success flag is cleared.
        QCOMPARE(window.services.proposedNames.back(), std::string("Edit 1-Relinked.fcpxml"));
        window.services.answer(std::nullopt);
        QVERIFY(window.services.written.empty());
        QVERIFY(!window.workspace().showSuccessAlert());
    }

    void autoMatchQueuesProposals()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *autoMatch = child(&window.view, "autoMatchButton");
        QCOMPARE(autoMatch->toolTip(), QStringLiteral("Matches offline clips by filename stem + compatible frame rate (Ctrl+Shift+A)"));
        autoMatch->click();
        // A001C004's only candidate is shorter and only overlaps: a choice.
        QCOMPARE(window.workspace().queue().size(), size_t(2));
        QMessageBox *summary = waitForAlert(window.view, "Auto-Match");
        QVERIFY(summary);
        buttonTitled(summary, "OK")->click();
        QTRY_VERIFY(!window.workspace().autoMatchSummary());
        // A second auto-match adds no pairs, so the queue still holds the same 2.
        autoMatch->click();
        QCOMPARE(window.workspace().queue().size(), size_t(2));
    }

    void aHardBlockedPairOffersOnlyCancel()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        // The pair r13 → r21 is hard-blocked: the sheet opens, but its proceed button is disabled.
        window.workspace().setSelectedProjectIDs({ "r13" });
        window.workspace().setSelectedBrowserIDs({ "r21" });
        child(&window.view, "addPairButton")->click();
        QTRY_VERIFY(window.view.warningsSheet());
        WarningsSheet *sheet = window.view.warningsSheet();
        // The width is fixed at 460, while the height only has a minimum.
        QCOMPARE(sheet->width(), 460);
        QVERIFY(sheet->height() >= 320); // as high as its findings need
        QVERIFY(sheet->hasHard());
        QCOMPARE(sheet->proceedButton()->text(), QStringLiteral("Blocked \u2014 Cannot Proceed"));
        QVERIFY(!sheet->proceedButton()->isEnabled());
        // Command-Escape is Control-Escape off the Mac.
        QTest::keyClick(sheet, Qt::Key_Escape, Qt::ControlModifier);
        QTRY_VERIFY(!window.view.warningsSheet());
        // Closing the sheet drops the pending pair as well, and the queue stays empty.
        QVERIFY(!window.workspace().showWarningsSheet());
        QVERIFY(!window.workspace().pendingPair());
        QVERIFY(window.workspace().queue().empty());
    }

    void aSinglePairWithWarningsIsQueuedFromTheSheet()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        // r10 (25 fps, 10 s) with r22 (25 fps, 6 s, later start): timecode and shorter, both soft.
        w.setSelectedProjectIDs({ "r10" });
        w.setTargetFromSelection();
        w.setSelectedBrowserIDs({ "r22" });
        w.setReplacementFromSelection();
        auto *single = child(&window.view, "executeSinglePairButton");
        QVERIFY(single->isEnabled());
        single->click();
        QTRY_VERIFY(window.view.warningsSheet());
        WarningsSheet *sheet = window.view.warningsSheet();
        QCOMPARE(sheet->proceedButton()->text(), QStringLiteral("Proceed Anyway"));
        // The sheet says that proceeding queues the pair, and the window says so afterwards.
        QVERIFY(child<QLabel>(sheet, "proceedQueuesNote")->text().contains("Relink Queue"));
        sheet->proceedButton()->click();
        QTRY_VERIFY(!window.view.warningsSheet());
        // Proceeding queues the pair instead of relinking it: the find-asset state is cleared and
        // no success alert is raised.
        QCOMPARE(w.queue().size(), size_t(1));
        QVERIFY(!w.findAsset());
        QVERIFY(!w.showSuccessAlert());
        auto *notice = child<QLabel>(&window.view, "queuedNotice");
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("\u201CA001C003.mov\u201D \u2192 \u201CA001C004.mov\u201D is queued, not relinked yet: "
                                                "Execute Relink Queue relinks it."));
        // Focus moves to the QueuePairCard; executing the queue then hides the queued notice.
        QTRY_VERIFY(window.view.findChild<QueuePairCard *>() && window.view.focusWidget() == window.view.findChild<QueuePairCard *>());
        child(&window.view, "executeQueueButton")->click();
        QTRY_VERIFY(!notice->isVisible());
    }

    // A rate block names both rates, and a sheet with a hard block says that it decides, beside
    // findings that would let the pair through.
    void theBlockedSheetNamesBothRatesAndWhatDecides()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        // warningsOf computes the findings without opening a sheet. The blocked list also holds a
        // soft finding, and that is the situation that calls for hardBlockDecidesNote.
        const std::vector<ReplaceWarning> blocked = window.workspace().warningsOf(MatchPair(window.asset("r11"), window.asset("r21")));
        WarningsSheet sheet(blocked, {}, {}, &window.view);
        QCOMPARE(child<QLabel>(&sheet, "warningDetail")->text(),
                 QStringLiteral("\u201CA001C004.mov\u201D runs at 25.00 fps, \u201CA001C004.MXF\u201D at 23.98 fps."));
        QVERIFY(std::any_of(blocked.begin(), blocked.end(), [](const ReplaceWarning &w) { return !w.isHard; }));
        QVERIFY(sheet.findChild<QLabel *>("hardBlockDecidesNote"));
        QVERIFY(!sheet.proceedButton()->isEnabled());

        // A sheet with only soft findings shows neither the decides note nor a rate detail.
        WarningsSheet soft(window.workspace().warningsOf(MatchPair(window.asset("r10"), window.asset("r22"))), {}, {}, &window.view);
        QVERIFY(!soft.findChild<QLabel *>("hardBlockDecidesNote"));
        QVERIFY(!soft.findChild<QLabel *>("warningDetail"));
    }

    void aSinglePairWhoseOnlyWarningIsTheTimecodeRunsAtOnce()
    {
        Window window;
        QTemporaryDir folder;
        const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "tc.fcpxml";
        // s starts at 3600s and is used twice in the spine, as an asset-clip and inside a clip's
        // video. r starts at 0s and is used in the event, and q has no start. The two uses of s
        // are the "2 instances" reported below.
        writeBytes(file, "<fcpxml version=\"1.11\"><resources><format id=\"f\" frameDuration=\"1/25s\"/>"
                         "<asset id=\"s\" name=\"s.mov\" format=\"f\" start=\"3600s\" hasVideo=\"1\"/>"
                         "<asset id=\"r\" name=\"r.mov\" format=\"f\" start=\"0s\" hasVideo=\"1\"/>"
                         "<asset id=\"q\" name=\"q.mov\" format=\"f\" hasVideo=\"1\"/></resources><library><event>"
                         "<asset-clip ref=\"r\"/><project name=\"Edit 1\"><sequence><spine>"
                         "<asset-clip ref=\"s\" start=\"3601s\"/><clip><video ref=\"s\" start=\"3601s\"/></clip><asset-clip ref=\"q\"/>"
                         "</spine></sequence></project></event></library></fcpxml>");
        window.view.openFile(file);
        Workspace &w = window.workspace();
        // The q → r pair is queued first and stays queued, which is why the queue still holds 1
        // pair after the single pair runs.
        w.tryAddToQueue(window.asset("q"), window.asset("r"));
        w.setRepairTimecode(false);
        w.setSelectedProjectIDs({ "s" });
        w.setTargetFromSelection(); // starts at 3600 s
        w.setSelectedBrowserIDs({ "r" });
        w.setReplacementFromSelection(); // starts at 0 s: the switch stays as the editor set it
        QVERIFY(!w.repairTimecode());
        // The timecode verdict shows while repair is off; it is switched back on before executing.
        QVERIFY(child<QWidget>(&window.view, "timecodeVerdict")->isVisible());
        w.setRepairTimecode(true);
        child(&window.view, "executeSinglePairButton")->click();
        QMessageBox *box = waitForAlert(window.view, "Relink Complete");
        QVERIFY(box);
        QVERIFY(box->informativeText().contains("Successfully updated 2 instances."));
        QCOMPARE(w.queue().size(), size_t(1));

        // Saving: success writes the bytes, a failure says so and keeps the result.
        buttonTitled(box, "Save XML")->click();
        QTRY_COMPARE(window.services.proposedNames.size(), size_t(1));
        window.services.answer(std::filesystem::path("/out/Edit 1-Relinked.fcpxml"));
        // A successful save writes exactly resultData to the chosen path.
        QCOMPARE(window.services.written.at("/out/Edit 1-Relinked.fcpxml"), *w.resultData());
        window.services.failWrites = true;
        // With failWrites set, saveResult opens a second panel. Its answer makes the fake return
        // "Permission denied", and the Save Error alert names both the file and that message.
        w.saveResult();
        window.services.answer(std::filesystem::path("/locked/x.fcpxml"));
        QMessageBox *failure = waitForAlert(window.view, "Save Error");
        QVERIFY(failure);
        QVERIFY(failure->informativeText().contains("x.fcpxml"));
        QVERIFY(failure->informativeText().contains("Permission denied"));
    }

    void showChangesListsTheRelinkAndSavesTheReport()
    {
        Window window;
        window.view.openFile(fixture("compound-multicam.fcpxml"));
        Workspace &w = window.workspace();
        // a3 → e3 gives two rows: one for the timeline's own use and one for the use inside the
        // compound.
        w.tryAddToQueue(window.asset("a3"), window.asset("e3"));
        child(&window.view, "executeQueueButton")->click();
        QMessageBox *box = waitForAlert(window.view, "Relink Complete");
        QVERIFY(box);
        QVERIFY(buttonTitled(box, "Save XML"));
        QVERIFY(buttonTitled(box, "Dismiss"));
        buttonTitled(box, "Show Changes\u2026")->click();

        QTRY_VERIFY(window.view.changesSheet());
        ChangesSheet *sheet = window.view.changesSheet();
        QAbstractItemModel *model = sheet->table()->model();
        QCOMPARE(model->rowCount(), 2);
        // The timeline's own use at 01:00:20:00 (tcStart 3600s + 20s), the compound's by its name.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Broll"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("01:00:20:00"));
        // Old and new media by name, their files in the tooltips; starts as timecode at the
        // media's rate, the exact values in the tooltips.
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Broll.mov"));
        QCOMPARE(model->index(0, 3).data().toString(), QString::fromStdString(window.asset("e3").displayName()));
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("00:00:30:00"));
        // The new start of 36030s is 10 h 0 min 30 s, so it shows as 10:00:30:00, and the exact
        // seconds are in the tooltip. The old start of 30s shows as 00:00:30:00.
        QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("10:00:30:00"));
        QCOMPARE(model->index(0, 5).data(Qt::ToolTipRole).toString(), QStringLiteral("36030s"));
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("in \u201CB-roll Compound\u201D"));

        sheet->saveReportButton()->click();
        QTRY_COMPARE(window.services.proposedNames.size(), size_t(1));
        // The report name is the project name plus "-Relinked Changes.csv".
        QCOMPARE(window.services.proposedNames.back(), std::string("Main Edit-Relinked Changes.csv"));
        window.services.answer(std::filesystem::path("/out/changes.csv"));
        // The CSV row must hold the element type, clip name, old and new IDs, both starts and the
        // values that follow, as one substring.
        QVERIFY(window.services.written.at("/out/changes.csv").find("asset-clip,Broll,a3,e3,30s,36030s,0,20s,") != std::string::npos);

        // Done brings "Relink Complete" back: the result can still be saved.
        child(sheet, "doneButton")->click();
        QTRY_VERIFY(!window.view.changesSheet());
        QMessageBox *again = waitForAlert(window.view, "Relink Complete");
        QVERIFY(again);

        // Dismissed, the changes are still one menu item away.
        buttonTitled(again, "Dismiss")->click();
        QTRY_VERIFY(!window.workspace().showSuccessAlert());
        // The showChangesAction menu item stays enabled after the alert is dismissed, and
        // triggering it reopens the sheet.
        auto *showChanges = window.view.findChild<QAction *>("showChangesAction");
        QVERIFY(showChanges && showChanges->isEnabled());
        showChanges->trigger();
        QTRY_VERIFY(window.view.changesSheet());
    }

    void aHardBlockShowsTheRedVerdict()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        w.setSelectedProjectIDs({ "r13" });
        w.setTargetFromSelection();
        w.setSelectedBrowserIDs({ "r21" });
        w.setReplacementFromSelection();
        // Choosing a hard-blocked pair shows the red verdict, hides the timecode verdict and
        // disables single execution.
        QVERIFY(child<QWidget>(&window.view, "hardBlockVerdict")->isVisible());
        QVERIFY(!child<QWidget>(&window.view, "timecodeVerdict")->isVisible());
        QVERIFY(!child(&window.view, "executeSinglePairButton")->isEnabled());
    }

    void theAboutSheetClosesWithCommandEscape()
    {
        Window window;
        child(&window.view, "aboutButton")->click();
        QTRY_VERIFY(window.view.aboutSheet());
        AboutView *about = window.view.aboutSheet();
        // The sheet is 480 wide, and its label carries the build's QUORVANE_VERSION.
        // Control-Escape and the close button must each clear showAbout.
        QCOMPARE(about->width(), 480);
        QCOMPARE(child<QLabel>(about, "versionLabel")->text(), QStringLiteral("Version " QUORVANE_VERSION));
        QVERIFY(about->findChild<QPushButton *>("closeButton"));
        QTest::keyClick(about, Qt::Key_Escape, Qt::ControlModifier);
        QTRY_VERIFY(!window.workspace().showAbout());
        QTRY_VERIFY(!window.view.aboutSheet());
        child(&window.view, "aboutButton")->click();
        QTRY_VERIFY(window.view.aboutSheet());
        window.view.aboutSheet()->findChild<QPushButton *>("closeButton")->click();
        QTRY_VERIFY(!window.workspace().showAbout());
    }

    void feedbackOpensAMailLink()
    {
        Window window;
        child(&window.view, "feedbackButton")->click();
        QCOMPARE(window.services.openedURLs.size(), size_t(1));
        // rfind with a start position of 0 only matches at the start, so this checks that the
        // single opened URL begins with "mailto:".
        QVERIFY(window.services.openedURLs[0].rfind("mailto:", 0) == 0);
    }

    void everyButtonHasAnAccessibleName()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        // The suggestions fill the queue with 2 pairs, so its button is visible and shows a count.
        window.workspace().addSuggestedMatches();
        for (QAbstractButton *button : window.view.findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                QVERIFY2(!button->text().isEmpty() || !button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        }
        QCOMPARE(child(&window.view, "executeQueueButton")->accessibleName(), QStringLiteral("Execute Relink Queue (2)"));
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        QCOMPARE(panel->projectTable()->accessibleName(), QStringLiteral("Project Timeline"));
        QCOMPARE(panel->eventTable()->accessibleName(), QStringLiteral("Event Browser"));
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ContentView)
#include "tst_contentview.moc"

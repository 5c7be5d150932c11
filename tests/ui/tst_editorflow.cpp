// The window as an editor works it: the keyboard, states that show, nothing out of reach,
// nothing lost, texts as they are, layout at the edges, opening, and the filters.

#include "uitestsupport.h"
#include "changessheet.h"
#include "remapsheet.h"

#include "assettablemodel.h"
#include "assettables.h"
#include "assettableview.h"
#include "filterfield.h"
#include "preflightpanel.h"
#include "queuedrawer.h"
#include "queuepaircard.h"
#include "relinkactions.h"
#include "remapsheet.h"
#include "theme.h"
#include "warningssheet.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QScrollBar>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// The dark look's colours, for a test of legibility in both looks.
QPalette darkPalette(QPalette palette)
{
    // Only these six roles change; every other role, such as highlight and the disabled colours,
    // is kept from the palette passed in, so the dark look differs from the light one just where
    // text meets its background.
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::Button, QColor(55, 55, 55));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    return palette;
}

} // namespace

// Each slot builds its own Window and opens a fixture itself, so no focus, queue or palette state
// carries from one test into the next; slots ending in _data only fill rows for the slot of the
// same name, which QtTest then runs once per row.
class tst_EditorFlow : public QObject
{
    Q_OBJECT

private:
    // Finds the panel by type under the view; findChild returns the first match in a depth-first
    // search, so this relies on the view holding one AssetTablesPanel.
    static AssetTablesPanel *tables(Window &window) { return window.view.findChild<AssetTablesPanel *>(); }
    static void selectFirstRow(AssetTableView *table)
    {
        table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // A copy of the example export with more offline clips, each with its twin in the event.
    static std::filesystem::path exportWithPairs(const QTemporaryDir &folder, int pairs)
    {
        // Starts from the example export and adds, for each i, a ".mov" asset p<i>, a ".mxf" asset
        // e<i> with the same base name and ten-second length, and one clip in the spine using
        // p<i>.
        std::string xml = readBytes(fixture("event-export.fcpxml"));
        std::string assets, clips;
        for (int i = 0; i < pairs; ++i) {
            const std::string n = std::to_string(i);
            assets += "        <asset id=\"p" + n + "\" name=\"Take" + n + ".mov\" start=\"0s\" duration=\"10s\" hasVideo=\"1\" format=\"r1\"/>\n";
            assets += "        <asset id=\"e" + n + "\" name=\"Take" + n + ".mxf\" start=\"0s\" duration=\"10s\" hasVideo=\"1\" format=\"r1\"/>\n";
            // Clips sit one second apart from 20s on the timeline, each one second long; only i ==
            // 9 starts 20s into its media. For 14 pairs that gives offsets 20s to 33s, and Take9
            // reads 20s to 21s of a ten-second file, the one pair meant to be blocked.
            clips += "<asset-clip ref=\"p" + n + "\" offset=\"" + std::to_string(20 + i) + "s\" start=\"" + (i == 9 ? "20s" : "0s")
                    + "\" duration=\"1s\"/>";
        }
        // The assets go in just before the closing resources tag and the clips just before the
        // closing spine tag; both searches need these exact indented lines in the fixture, and the
        // second find runs after the first insert, so it sees the shifted text.
        xml.insert(xml.find("    </resources>"), assets);
        xml.insert(xml.find("                    </spine>"), clips + "\n");
        // The file is written into the caller's temporary folder, so it lives only as long as that
        // QTemporaryDir.
        const auto path = std::filesystem::path(folder.path().toStdString()) / "Takes.fcpxml";
        writeBytes(path, xml);
        return path;
    }

private slots:
    void tabMovesBetweenControlsInReadingOrderAndNeverSelects()
    {
        // activate() is called in the tests that send keys or read focus; the tests that only read
        // state or grab pixels skip it.
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        AssetTableView *project = tables(window)->projectTable();
        // QTRY_VERIFY polls until its timeout, since the table takes the keyboard only once the
        // opened file has been shown.
        QTRY_VERIFY(project->hasFocus());
        // With tab navigation off inside the table, Tab leaves the table for the next control
        // instead of walking its cells.
        QVERIFY(!project->tabKeyNavigation());
        // A row selected in each table, so that the buttons they enable take part.
        window.workspace().setSelectedProjectIDs({ "r10" });
        window.workspace().setSelectedBrowserIDs({ "r20" });

        // From the project table onwards, as the window reads; disabled controls are passed over.
        const QStringList expected = { "projectTable", "setTargetButton", "addMediaFolderButton", "autoMatchButton", "compareContentCheckBox", "timecodeFixCheckBox",
                                       "timecodeHelpButton", "browserFilter", "eventTable", "setReplacementButton",
                                       "addPairButton", "closeDocumentButton", "feedbackButton" };
        // The starting widget is recorded before any key, so the loop needs one press fewer than
        // the list has names: twelve presses for thirteen stops.
        QStringList reached = { project->objectName() };
        for (int i = 1; i < expected.size(); ++i) {
            // Each Tab goes to whatever widget holds focus now, so a control that takes the
            // keyboard and hands it on shows up in the recorded path.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(reached, expected);
        QCOMPARE(window.workspace().selectedProjectIDs(), std::set<std::string>({ "r10" })); // Tab selects nothing
        QCOMPARE(window.workspace().selectedBrowserIDs(), std::set<std::string>({ "r20" }));

        // Shift+Tab goes back the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // After the full walk the keyboard is on "feedbackButton", so one Shift+Tab must land on
        // the stop just before it.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("closeDocumentButton"));

        // "Close Document" is reached with Tab only: a click or the start never gives it the keyboard.
        QCOMPARE(child(&window.view, "closeDocumentButton")->focusPolicy(), Qt::TabFocus);
    }

    // Round the whole window with Tab: every enabled control once, each visible (the queue's strip
    // is no stop of its own), the mode picker after "About", and back to the start.
    void tabReachesEveryControlAndNothingInvisible()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        window.workspace().setSelectedProjectIDs({ "r10" });
        window.workspace().setSelectedBrowserIDs({ "r20" });
        window.workspace().tryAddToQueue(window.asset("r10"), window.asset("r20"));
        // Widgets scheduled with deleteLater are destroyed now, so a queue card replaced by the
        // last change is not met as a stop during the walk.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AssetTableView *project = tables(window)->projectTable();
        project->setFocus();
        QStringList reached;
        // Forty presses is a ceiling; the walk ends as soon as focus comes back to the project
        // table, and the check at the top fails on the first stop that is hidden or missing.
        for (int i = 0; i < 40; ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus && focus->isVisible(), qPrintable(reached.join(" > ")));
            // Unnamed widgets are reported by class name, so an unexpected stop still has a
            // readable entry in the failure message.
            const QString name = focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className()) : focus->objectName();
            // The project table is recorded once at i == 0; meeting it again means the round is
            // complete and it is not added twice.
            if (i > 0 && focus == project)
                break;
            reached << name;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        const QStringList expected = { "projectTable", "setTargetButton", "addMediaFolderButton", "autoMatchButton", "compareContentCheckBox", "timecodeFixCheckBox", "timecodeHelpButton",
                                       "browserFilter", "eventTable", "setReplacementButton", "addPairButton", "clearQueueButton",
                                       "queuePairCard", "executeQueueButton", "closeDocumentButton",
                                       "feedbackButton", "aboutButton", "timelineOrderSegment", "projectFilter" };
        // The whole path is printed before the comparison, since QCOMPARE on lists reports less
        // than the full sequence.
        if (reached != expected)
            qWarning("%s", qPrintable(reached.join(" > ")));
        QCOMPARE(reached, expected);

        // The mode picker is one stop, at its chosen mode; an arrow chooses the other.
        auto *order = child(&window.view, "timelineOrderSegment");
        order->setFocus();
        QTest::keyClick(order, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("offlineFirstSegment"));
        // QTRY_COMPARE waits because the workspace may take the new mode after the key event has
        // returned.
        QTRY_COMPARE(window.workspace().timelineMode(), TimelineSortMode::status);
    }

    // Down from a filter lands on the first row; the first Down in a table without a selection
    // selects the row the keyboard is on instead of skipping it; Ctrl+Shift+F finds in the event.
    void downReachesTheFirstRowAndTheEventFilterHasAShortcut()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        AssetTablesPanel *panel = tables(window);
        // Ctrl+F is sent to the view, not the edit, so the shortcut works from wherever focus is.
        QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(panel->projectFilter()->edit()->hasFocus());
        QTest::keyClick(panel->projectFilter()->edit(), Qt::Key_Down);
        QVERIFY(panel->projectTable()->hasFocus());
        // r10 is the first row of the project table in this fixture, so one Down from the filter
        // both focuses and selects it.
        QCOMPARE(window.workspace().selectedProjectIDs(), std::set<std::string>({ "r10" }));

        // The event table starts with no selection, the case where a plain Down would otherwise
        // move past the current row.
        window.workspace().setSelectedBrowserIDs({});
        panel->eventTable()->setFocus();
        QTest::keyClick(panel->eventTable(), Qt::Key_Down);
        QCOMPARE(window.workspace().selectedBrowserIDs().size(), size_t(1));
        // The expected ID is read from column 1 with the model's AssetIDRole, so the check follows
        // the table's own first row rather than a fixed ID.
        const QString first = panel->eventTable()->model()->index(0, 1).data(AssetTableModel::AssetIDRole).toString();
        QCOMPARE(QString::fromStdString(*window.workspace().selectedBrowserIDs().begin()), first);

        // Ctrl+Shift+F must reach the event filter even though Ctrl+F alone belongs to the project
        // filter.
        QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(panel->eventFilter()->edit()->hasFocus());
    }

    void everyMainActionHasAShortcutNamedInItsTooltip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        // Each row pairs a button's object name with the action that drives it; the two are looked
        // up separately in the view.
        QTest::newRow("set-target") << "setTargetButton" << "setTargetAction";
        QTest::newRow("set-replacement") << "setReplacementButton" << "setReplacementAction";
        QTest::newRow("add-pair") << "addPairButton" << "addPairAction";
        QTest::newRow("auto-match") << "autoMatchButton" << "autoMatchAction";
        QTest::newRow("execute-single") << "executeSinglePairButton" << "executeSinglePairAction";
        QTest::newRow("execute-queue") << "executeQueueButton" << "executeQueueAction";
        QTest::newRow("clear-queue") << "clearQueueButton" << "clearQueueAction";
    }

    void everyMainActionHasAShortcutNamedInItsTooltip()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *b = window.view.findChild<QAbstractButton *>(button);
        auto *a = window.view.findChild<QAction *>(action);
        QVERIFY(b && a);
        QVERIFY(!a->shortcut().isEmpty());
        // NativeText renders the shortcut as the platform shows it, so the tooltip must end with
        // the same text in parentheses, for example "(Ctrl+T)" where Ctrl is written out.
        QVERIFY2(b->toolTip().endsWith("(" + a->shortcut().toString(QKeySequence::NativeText) + ")"), qPrintable(b->toolTip()));
    }

    void theKeyboardAloneRelinks()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        AssetTablesPanel *panel = tables(window);
        QTRY_VERIFY(panel->projectTable()->hasFocus());

        // Down then Up moves off the first row and back, leaving it selected by the keyboard
        // alone.
        QTest::keyClick(panel->projectTable(), Qt::Key_Down);
        QTest::keyClick(panel->projectTable(), Qt::Key_Up); // A001C003.mov selected
        // Ctrl+T takes the selected project row as the target; findAsset() then returns that
        // asset.
        QTest::keyClick(&window.view, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(w.findAsset());
        QCOMPARE(w.findAsset()->id(), std::string("r10"));

        QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier); // the project filter
        QCOMPARE(QApplication::focusWidget(), panel->projectFilter()->edit());
        // Focus is moved to the event filter by hand, since Ctrl+F has just been shown to go to
        // the project filter.
        panel->eventFilter()->edit()->setFocus();
        QTest::keyClicks(panel->eventFilter()->edit(), "A001C003");
        // Return in the filter hands the keyboard to the event table whose rows it narrowed, where
        // Space selects the row under the keyboard.
        QTest::keyClick(panel->eventFilter()->edit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), panel->eventTable());
        QTest::keyClick(panel->eventTable(), Qt::Key_Space);
        QTest::keyClick(&window.view, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(w.replaceAsset()->id(), std::string("r20"));
        // Ctrl+L queues the target and replacement as one pair, and Ctrl+Return then runs the
        // queue; the test waits for the completion alert before counting.
        QTest::keyClick(&window.view, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(w.queue().size(), size_t(1));
        QTest::keyClick(&window.view, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitForAlert(window.view, "Relink Complete"));
        // The count checked is the workspace's replaceCount after running the single queued pair,
        // expected to be two.
        QCOMPARE(w.replaceCount(), 2);
    }

    // A pair whose media starts differ says on its card what happens to its timecode; Space on the
    // card (or a click) changes it, and the switch off keeps every clip where it is.
    void aCardShowsAndChangesItsPairsTimecode()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        // r11 is a 25 fps clip, so a 3.6 s gap is 3 s and 0.6 × 25 = 15 frames, shown as
        // +00:00:03:15.
        window.workspace().tryAddToQueue(window.asset("r11"), window.asset("r22")); // starts 3.6 s apart
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The card is looked up afresh on every call, because the queue's cards may be rebuilt
        // after each change; value(0) gives nullptr when there is no card, and the lambda then
        // returns nullptr too.
        auto timecodeLine = [&window] {
            QueuePairCard *card = window.view.findChildren<QueuePairCard *>().value(0);
            return card ? card->findChild<QToolButton *>("timecodeAlignmentButton") : nullptr;
        };
        QVERIFY(timecodeLine());
        QCOMPARE(timecodeLine()->text(), QStringLiteral("shifts +00:00:03:15"));
        // Beside a finding that reads as advice, what the plan does: the fix shifts the clips, and
        // every use lies within the shorter media after the shift.
        auto messages = [&window] {
            QStringList texts;
            if (QueuePairCard *card = window.view.findChildren<QueuePairCard *>().value(0))
                texts = card->toolTip().split('\n');
            return texts;
        };
        QVERIFY2(messages().filter("Timecode offset detected").value(0).endsWith("The fix is on: its clips shift +00:00:03:15."),
                 qPrintable(messages().join('|')));
        QVERIFY2(messages().filter("Replacement is shorter").value(0).endsWith("Every use lies within the replacement's media."),
                 qPrintable(messages().join('|')));
        QueuePairCard *card = window.view.findChildren<QueuePairCard *>().value(0);
        // Each clip with the folder that tells repeated names apart, its whole path in the tooltip.
        const QList<QLabel *> names = card->findChildren<QLabel *>("clipName");
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0]->accessibleName(), QStringLiteral("A001C004.mov \u00B7 Proxies/Day 01"));
        QCOMPARE(names[1]->accessibleName(), QStringLiteral("A001C004.mov \u00B7 Camera/Day 01"));
        QCOMPARE(names[1]->toolTip(), QStringLiteral("/Volumes/Camera/Day 01/A001C004.mov"));
        // Only the target's tooltip adds the timecode range its clips use; the replacement's
        // tooltip is its path alone.
        QCOMPARE(names[0]->toolTip(), QStringLiteral("/Volumes/Proxies/Day 01/A001C004.mov\nIts clips use 01:00:01:00\u201301:00:05:00"));
        card->setFocus();
        // Space on the focused card switches the pair's own choice; the queue then stores an
        // explicit false rather than no value.
        QTest::keyClick(card, Qt::Key_Space);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(timecodeLine()->text(), QStringLiteral("keeps timecode"));
        QVERIFY(window.workspace().queue().front().shift == std::optional<bool>(false));
        // A click on the timecode line switches it back, so Space and the click change the same
        // setting.
        timecodeLine()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(timecodeLine()->text(), QStringLiteral("shifts +00:00:03:15"));
        // Turning the workspace-wide repair off overrides the pair's own choice: the line reads
        // "keeps timecode" and is disabled, so it cannot be switched per pair.
        window.workspace().setRepairTimecode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(timecodeLine()->text(), QStringLiteral("keeps timecode"));
        QVERIFY(!timecodeLine()->isEnabled());
        // With the repair off, the offset finding keeps its advice ending instead of the sentence
        // about the shift.
        QVERIFY2(messages().filter("Timecode offset detected").value(0).endsWith("roundtripping."), "the fix is off: the advice stands");
    }

    // Closing the document, opening another file and switching projects ask before an unsaved
    // result is lost; the file is not read before the answer, and a refused one closes nothing.
    void eachPathThatWouldLoseAResultAsks()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("compound-multicam.fcpxml"));
        Workspace &w = window.workspace();
        // Executing a pair directly produces a result that has not been saved, the state every
        // question below depends on.
        w.executeQueue({ MatchPair(window.asset("a3"), window.asset("e3")) });
        w.setShowSuccessAlert(false);
        QVERIFY(w.hasUnsavedResult());
        // Each answer waits for the alert with this exact question, clicks the named button and
        // then waits until the alert has gone, so the next step starts with no alert showing.
        auto answer = [&window](const QString &question, const QString &button) {
            QMessageBox *box = waitForAlert(window.view, question);
            QVERIFY2(box, qPrintable(question));
            buttonTitled(box, button)->click();
            QTRY_VERIFY(!window.view.alert(question));
        };

        child(&window.view, "closeDocumentButton")->click();
        answer("Save the relinked XML before closing the document?", "Cancel");
        // Cancel leaves the document open, so the project name is still that of the compound
        // fixture.
        QCOMPARE(w.fcpDoc().projectName(), std::string("Main Edit"));

        window.view.openFile(fixture("event-export.fcpxml"));
        answer("Save the relinked XML before opening another file?", "Cancel");
        // The question comes before the new file is read, so after Cancel the document is
        // unchanged.
        QCOMPARE(w.fcpDoc().projectName(), std::string("Main Edit")); // not read before the answer

        auto *picker = child<QComboBox>(&window.view, "projectPicker");
        // The signal is emitted directly, as a user's choice in the picker would emit it; the
        // picker itself shows the current project until the answer comes.
        emit picker->activated(1);
        QCOMPARE(picker->currentIndex(), 0); // the project worked on, until the switch
        // Discard drops the unsaved result and performs the switch, which loads the second project
        // and clears hasUnsavedResult.
        answer("Save the relinked XML before switching projects?", "Discard");
        QCOMPARE(w.fcpDoc().projectName(), std::string("Second Edit"));
        QVERIFY(!w.hasUnsavedResult());
        // QTRY_COMPARE waits because the picker takes the new index after the switch has run.
        QTRY_COMPARE(picker->currentIndex(), 1);
    }

    // Several targets with one replacement: the compatible ones are queued, and one sheet names each
    // blocked target with its reason and says how many were queued. Return closes it: nothing to
    // proceed with.
    void severalTargetsAreJudgedTogether()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        // Three targets and one replacement: only the pair that can take an audio file is queued,
        // so one of three.
        w.setSelectedProjectIDs({ "r10", "r11", "r12" });
        w.setSelectedBrowserIDs({ "r23" }); // an audio file: fine for Interview.WAV only
        child(&window.view, "addPairButton")->click();
        QCOMPARE(w.queue().size(), size_t(1));
        QTRY_VERIFY(window.view.findChild<WarningsSheet *>("blockedBatchSheet"));
        auto *sheet = window.view.findChild<WarningsSheet *>("blockedBatchSheet");
        // The intro counts queued pairs against all selected targets and names the replacement in
        // curly quotes.
        QCOMPARE(child<QLabel>(sheet, "warningsIntro")->text(),
                 QStringLiteral("1 of 3 pairs with \u201CInterview.wav\u201D was queued. These targets cannot take it:"));
        QStringList rows;
        for (QLabel *label : sheet->findChildren<QLabel *>("warningMessage"))
            rows << label->text();
        // One row is checked word for word for the frame-rate reason; for A001C004.mov only its
        // name is required, not its reason.
        QVERIFY2(rows.contains(QStringLiteral("\u201CA001C003.mov\u201D: Frame rates differ and are incompatible. Hard block.")),
                 qPrintable(rows.join(" | ")));
        QVERIFY2(rows.filter("A001C004.mov").size() >= 1, qPrintable(rows.join(" | ")));
        // Cancel is the default button because nothing is left to proceed with, so Return simply
        // closes the sheet.
        QVERIFY(sheet->cancelButton()->isDefault());
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(!window.view.findChild<WarningsSheet *>("blockedBatchSheet"));
        // Closing the sheet clears the workspace's blocked batch but leaves the pair already
        // queued in place.
        QVERIFY(!w.blockedBatch());
        QCOMPARE(w.queue().size(), size_t(1));
    }

    // The blocked-pair line names the pair that keeps the queue from running, and goes with it.
    void theBlockedLineNamesThePairAndGoesWithIt()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        // The blocked pair is confirmed first, so it is the front of the queue and the one the
        // line names.
        w.confirmPendingPair(MatchPair(window.asset("r11"), window.asset("r21"))); // 25 against 23.976
        w.tryAddToQueue(window.asset("r10"), window.asset("r20"));
        auto *line = child<QPushButton>(&window.view, "blockedPairLine");
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Blocked: \u201CA001C004.mov\u201D \u2192 \u201CA001C004.MXF\u201D"));
        // Removing the front pair removes the only blocked one; the line hides at once, with no
        // event processing needed.
        w.removeFromQueue(w.queue().front().id);
        QVERIFY(!line->isVisible());
        // Running the rest empties the queue, and an empty queue has no blocked pair to name
        // either.
        w.executeQueue(w.queue());
        QVERIFY(w.queue().empty());
        QVERIFY(!line->isVisible());
    }

    // Return answers the warnings sheet with its default: Proceed Anyway for soft warnings.
    void returnProceedsPastSoftWarnings()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        // This pair has only soft warnings, so the sheet offers Proceed Anyway rather than a
        // block.
        w.reviewPair(MatchPair(window.asset("r11"), window.asset("r22")));
        QTRY_VERIFY(window.view.warningsSheet());
        WarningsSheet *sheet = window.view.warningsSheet();
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->proceedButton()->isDefault());
        QTest::keyClick(sheet, Qt::Key_Return);
        // Return takes the default button, and proceeding queues the pair; QTRY_COMPARE waits for
        // the sheet's answer to reach the queue.
        QTRY_COMPARE(w.queue().size(), size_t(1));
    }

    // Any hard block of the current pair disables "Execute Single Pair", and the red line says
    // which; the frame rates keep their own words.
    void theSinglePairButtonFollowsEveryHardBlock()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        // With the timecode repair off, the replacement's media starts far later than anything the
        // target's clips use, so no use falls inside it.
        w.setRepairTimecode(false);
        w.setSelectedProjectIDs({ "r10" }); // from 0s
        w.setSelectedBrowserIDs({ "r22" }); // from 3603.6s: without the shift no use lies within it
        w.setTargetFromSelection();
        w.setReplacementFromSelection();
        auto *line = child<QWidget>(&window.view, "hardBlockVerdict");
        QVERIFY(line->isVisible());
        QCOMPARE(line->findChild<QLabel *>("text")->text(),
                 QStringLiteral("Hard Block: No use of this clip lies within the replacement's media \u2014 FCP will reject the relink."));
        QVERIFY(!child(&window.view, "executeSinglePairButton")->isEnabled());
        // Turning the repair on shifts the clips into the replacement's range, which lifts the
        // block: the line hides and the button enables.
        w.setRepairTimecode(true);
        QVERIFY(!line->isVisible());
        QVERIFY(child(&window.view, "executeSinglePairButton")->isEnabled());
        // Changing only the replacement re-judges the pair; the frame-rate block uses its own
        // wording instead of the coverage sentence.
        w.setSelectedBrowserIDs({ "r21" }); // 23.976 against 25
        w.setReplacementFromSelection();
        QCOMPARE(line->findChild<QLabel *>("text")->text(), QStringLiteral("Hard Block: Frame Rates are not compatible."));
        // Beside a queue that can run, the line says it judges the selected pair.
        auto *scope = child<QLabel>(&window.view, "hardBlockScope");
        // The scope note shows only when the queue could run while the selected pair is blocked;
        // with an empty queue it stays hidden.
        QVERIFY(!scope->isVisible());
        // Queuing a runnable pair and then selecting the blocked one again sets up that case: the
        // queue can run while the red line still judges the selection.
        w.tryAddToQueue(window.asset("r11"), window.asset("r22"));
        w.setSelectedProjectIDs({ "r10" });
        w.setSelectedBrowserIDs({ "r21" });
        w.setTargetFromSelection();
        w.setReplacementFromSelection();
        QVERIFY(child(&window.view, "executeQueueButton")->isEnabled());
        QVERIFY(line->isVisible());
        QVERIFY(scope->isVisible());
        QCOMPARE(scope->text(), QStringLiteral("The selected pair cannot be relinked; the queue is judged on its own."));
    }

    // After a save the panel names the file, and Show in Folder opens its folder; the next
    // execution clears it.
    void aSavedFileIsShownInItsFolder()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        auto *line = child<QWidget>(&window.view, "savedFileLine");
        QVERIFY(!line->isVisible());
        w.executeQueue({ MatchPair(window.asset("r11"), window.asset("r22")) });
        w.setShowSuccessAlert(false);
        // saveResult asks the services for a destination; answer() supplies the chosen path, and
        // only then does the line name the file.
        w.saveResult();
        window.services.answer(std::filesystem::path("/out/Edit Relinked.fcpxml"));
        QVERIFY(line->isVisible());
        QVERIFY(line->findChild<QLabel *>()->text().contains(QStringLiteral("\u201CEdit Relinked.fcpxml\u201D")));
        child<QPushButton>(&window.view, "showInFolderButton")->click();
        // Show in Folder opens the folder that holds the file as a file URL, here the parent of
        // "/out/Edit Relinked.fcpxml".
        QCOMPARE(QString::fromStdString(window.services.openedURLs.back()), QStringLiteral("file:///out"));
        // A new execution makes a new unsaved result, so the line for the earlier save hides.
        w.executeQueue({ MatchPair(window.asset("r12"), window.asset("r23")) });
        QVERIFY(!line->isVisible());
    }

    // Edit > Undo Relink (Ctrl+Z) is there once an execution wrote something, and takes it back.
    void ctrlZUndoesTheLastExecution()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        QAction *undo = window.view.findChild<QAction *>("undoRelinkAction");
        QVERIFY(undo);
        // Before any execution there is nothing to undo, so the menu action starts disabled.
        QVERIFY(!undo->isEnabled());
        w.executeQueue({ MatchPair(window.asset("r11"), window.asset("r22")) });
        w.setShowSuccessAlert(false);
        QVERIFY(undo->isEnabled());
        QTest::keyClick(&window.view, Qt::Key_Z, Qt::ControlModifier);
        // QTRY_VERIFY waits for the undo to finish; afterwards there is no result data and the
        // action is disabled again.
        QTRY_VERIFY(!w.canUndoRelink());
        QVERIFY(!w.resultData());
        QVERIFY(!undo->isEnabled());
    }

    // A card shows every finding whole, however many; the strip is as high as its fullest card.
    void aCardShowsEveryWarningWhole()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        // This pair has four findings, enough to test that a card neither drops nor cuts any of
        // them.
        window.workspace().confirmPendingPair(MatchPair(window.asset("r11"), window.asset("r21"))); // four findings
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QueuePairCard *card = window.view.findChildren<QueuePairCard *>().value(0);
        QVERIFY(card);
        const QList<QLabel *> messages = card->findChildren<QLabel *>("warningMessage");
        QVERIFY2(messages.size() >= 4, qPrintable(QString::number(messages.size())));
        for (QLabel *message : messages)
            QVERIFY2(!message->text().endsWith(QChar(0x2026)), qPrintable(message->text()));
        auto *strip = child<QScrollArea>(&window.view, "queueStrip");
        // The strip's viewport must be at least as tall as the card wants to be; QTRY_VERIFY waits
        // for the layout to settle after the card appears.
        QTRY_VERIFY(strip->viewport()->height() >= card->sizeHint().height());
    }

    void deleteRemovesTheFocusedCardAndTheNextTakesTheKeyboard()
    {
        Window window;
        window.activate();
        window.view.openFile(fixture("event-export.fcpxml"));
        // Three pairs are queued one at a time; each addition can rebuild the cards.
        for (const auto &[source, replacement] : { std::pair("r10", "r20"), std::pair("r11", "r22"), std::pair("r12", "r23") })
            window.workspace().tryAddToQueue(window.asset(source), window.asset(replacement));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the cards of the shorter queues
        QList<QueuePairCard *> cards = window.view.findChildren<QueuePairCard *>();
        QCOMPARE(cards.size(), 3);
        cards[1]->setFocus();
        // StrongFocus lets a card take the keyboard from both Tab and a click, which the Delete
        // key needs.
        QCOMPARE(cards[1]->focusPolicy(), Qt::StrongFocus);
        const std::string secondSource = cards[1]->pair().source.id();
        // Delete removes the focused card's pair; the test identifies it by source ID, since the
        // card itself goes away.
        QTest::keyClick(cards[1], Qt::Key_Delete);
        QCOMPARE(window.workspace().queue().size(), size_t(2));
        for (const MatchPair &pair : window.workspace().queue())
            QVERIFY(pair.source.id() != secondSource);
        QTRY_VERIFY(qobject_cast<QueuePairCard *>(QApplication::focusWidget()));
        auto *focused = qobject_cast<QueuePairCard *>(QApplication::focusWidget());
        // After removing the middle pair, the pair that was third is now at index 1, and its card
        // takes the keyboard.
        QCOMPARE(focused->pair().id, window.workspace().queue()[1].id);
        // Backspace removes a card the same way Delete does.
        QTest::keyClick(focused, Qt::Key_Backspace);
        QCOMPARE(window.workspace().queue().size(), size_t(1));
    }

    void everyTintedButtonLooksDisabledWhenDisabled_data()
    {
        QTest::addColumn<QString>("name");
        // One row per tinted button, named by object name.
        for (const char *name : { "setTargetButton", "setReplacementButton", "executeSinglePairButton", "executeQueueButton" })
            QTest::newRow(name) << name;
    }

    void everyTintedButtonLooksDisabledWhenDisabled()
    {
        QFETCH(QString, name);
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *button = window.view.findChild<QPushButton *>(name);
        QVERIFY(button);
        // Each button is forced enabled and then disabled, whatever state the fixture left it in,
        // so both images are taken.
        button->setEnabled(true);
        const QImage enabled = button->grab().toImage();
        button->setEnabled(false);
        const QImage disabled = button->grab().toImage();
        // Only a pixel difference is checked; it shows the disabled state is drawn differently,
        // not how.
        QVERIFY2(enabled != disabled, "the disabled state must not look like the enabled one");
    }

    // Every text on a pair card and the queue's hint: at least the small font size, and 4.5:1
    // against what it is drawn on, in a light and in a dark palette.
    void cardTextsAreLegibleInLightAndDark_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void cardTextsAreLegibleInLightAndDark()
    {
        QFETCH(bool, dark);
        // The application palette is swapped for the dark row and put back at the end, so later
        // tests start from the palette in force before.
        const QPalette original = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette(original));
        {
            Window window;
            window.view.openFile(fixture("event-export.fcpxml"));
            auto *hint = child<QLabel>(&window.view, "queueEmptyHintText");
            const QColor windowColour = window.view.palette().color(QPalette::Window);
            auto textColour = [](const QLabel *label) { return label->palette().color(QPalette::WindowText); };
            // QFont::pixelSize returns -1 for a font sized in points, so this check also requires
            // the label's font to be set in pixels.
            QVERIFY(hint->font().pixelSize() >= Theme::smallTextSize());
            // The hint sits on the primary colour at 2% opacity over the window colour; flattened
            // gives the solid colour the eye sees, which is what the 4.5:1 ratio is measured
            // against.
            const QColor hintBackground = Theme::flattened(Theme::withOpacity(Theme::semantic(Theme::Semantic::primary, window.view.palette()), 0.02), windowColour);
            QVERIFY2(Theme::contrastRatio(textColour(hint), hintBackground) >= 4.5, "the queue's hint");

            // A pair with warnings, one of whose clips is offline (red): names and warnings.
            window.workspace().tryAddToQueue(window.asset("r11"), window.asset("r22"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QueuePairCard *card = window.view.findChildren<QueuePairCard *>().value(0);
            QVERIFY(card);
            // Card labels are measured against the primary colour at 5% opacity over the window
            // colour, the card's own tint.
            const QColor cardBackground = Theme::flattened(Theme::withOpacity(Theme::semantic(Theme::Semantic::primary, card->palette()), 0.05), windowColour);
            const QList<QLabel *> labels = card->findChildren<QLabel *>();
            QVERIFY(labels.size() >= 4);
            for (QLabel *label : labels) {
                // Labels with no text draw nothing, so they are skipped; every label with text
                // must meet both the size and the contrast.
                if (label->text().isEmpty())
                    continue;
                QVERIFY2(label->font().pixelSize() >= Theme::smallTextSize(), qPrintable(label->text()));
                const double ratio = Theme::contrastRatio(textColour(label), cardBackground);
                QVERIFY2(ratio >= 4.5, qPrintable(label->text() + QStringLiteral(": %1").arg(ratio)));
            }
        }
        QApplication::setPalette(original);
    }

    // Every label the window, the folder change and the change list show: 4.5:1 against the
    // colour it is drawn on (the nearest widget that fills its background), in both looks.
    // Disabled texts are exempt, as they are for people.
    void everyLabelIsLegibleInLightAndDark_data()
    {
        // The same light and dark rows as the card test.
        cardTextsAreLegibleInLightAndDark_data();
    }

    void everyLabelIsLegibleInLightAndDark()
    {
        QFETCH(bool, dark);
        const QPalette original = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette(original));
        // The colour under a label is taken from the nearest ancestor that paints its own
        // background or is a window; the label's own Window colour is only reached when the label
        // has no parent.
        auto backgroundOf = [](const QWidget *widget) {
            for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
                if (w->autoFillBackground() || w->isWindow())
                    return w->palette().color(w->backgroundRole());
            }
            return widget->palette().color(QPalette::Window);
        };
        auto check = [&](QWidget *root, const char *where) {
            int measured = 0;
            for (QLabel *label : root->findChildren<QLabel *>()) {
                // Labels hidden within the root, disabled, empty or in rich text are skipped; rich
                // text can carry its own colours, which the palette does not show.
                if (!label->isVisibleTo(root) || !label->isEnabled() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                    continue;
                const QColor text = label->palette().color(label->foregroundRole());
                // The text colour is flattened over the background first, so a partly transparent
                // text colour is measured as drawn.
                const double ratio = Theme::contrastRatio(Theme::flattened(text, backgroundOf(label)), backgroundOf(label));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: \u201C%2\u201D %3:1").arg(where, label->text().left(60)).arg(ratio, 0, 'f', 2)));
                ++measured;
            }
            // At least one label must be measured, so a root whose labels were all skipped cannot
            // pass by having nothing to check.
            QVERIFY2(measured > 0, where);
        };
        {
            Window window;
            window.view.openFile(fixture("offline-shoot.fcpxml"));
            check(&window.view, "window");
            // The sheet appears some time after openRemap, so it is polled for up to a hundred
            // ten-millisecond waits.
            window.workspace().openRemap();
            RemapSheet *remap = nullptr;
            for (int i = 0; i < 100 && !(remap = window.view.findChild<RemapSheet *>()); ++i)
                QTest::qWait(10);
            QVERIFY(remap);
            // Pointing the change at a folder that does not exist still yields a preview, which
            // fills the sheet with the labels to measure.
            window.workspace().remap().setTo("/nowhere");
            QTRY_VERIFY(window.workspace().remapRequest()->preview);
            check(remap, "Change Media Folder");
            // The sheet is rejected so it is closed before its Window is destroyed.
            remap->reject();
        }
        {
            Window window;
            window.view.openFile(fixture("compound-multicam.fcpxml"));
            window.workspace().tryAddToQueue(window.asset("a3"), window.asset("e3"));
            child(&window.view, "executeQueueButton")->click();
            QVERIFY(waitForAlert(window.view, "Relink Complete"));
            // The change list is shown only after a relink has completed, since it lists that
            // relink's changes.
            window.workspace().setShowChanges(true);
            QTRY_VERIFY(window.view.changesSheet());
            check(window.view.changesSheet(), "Changes");
        }
        QApplication::setPalette(original);
    }

    void filledButtonsReachAaContrastInLightAndDark_data()
    {
        QTest::addColumn<QColor>("colour");
        // Rows are built for a light and a dark window colour; each Theme colour is asked for
        // against that palette, while the fixed accent colour is the same in both rows.
        for (bool dark : { false, true }) {
            QPalette palette;
            palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(236, 236, 236));
            const char *mode = dark ? "dark" : "light";
            QTest::newRow(qPrintable(QString("blue-%1").arg(mode))) << Theme::standard(Theme::Standard::blue, palette);
            QTest::newRow(qPrintable(QString("orange-%1").arg(mode))) << Theme::standard(Theme::Standard::orange, palette);
            QTest::newRow(qPrintable(QString("red-%1").arg(mode))) << Theme::standard(Theme::Standard::red, palette);
            QTest::newRow(qPrintable(QString("light-accent-%1").arg(mode))) << QColor(48, 140, 198);
        }
    }

    void filledButtonsReachAaContrastInLightAndDark()
    {
        QFETCH(QColor, colour);
        // The fill chosen for white text must reach 4.5:1 against white, whatever colour it starts
        // from.
        QVERIFY(Theme::contrastRatio(Theme::fillForWhiteText(colour), Qt::white) >= 4.5);
        // The readable text colour derived from each fill must reach 4.5:1 on both backgrounds,
        // whichever mode the row was built for.
        QVERIFY(Theme::contrastRatio(Theme::readableOn(colour, QColor(236, 236, 236)), QColor(236, 236, 236)) >= 4.5);
        QVERIFY(Theme::contrastRatio(Theme::readableOn(colour, QColor(40, 40, 40)), QColor(40, 40, 40)) >= 4.5);
    }

    void theStripScrollsAndTheBlockedPairIsNamedAndShown()
    {
        QTemporaryDir folder;
        Window window;
        window.activate();
        // Fourteen extra pairs make the strip wider than its viewport, so it has something to
        // scroll.
        window.view.openFile(exportWithPairs(folder, 14));
        Workspace &w = window.workspace();
        // With the repair off, Take9's clip reads outside its media and stays blocked, which the
        // test needs.
        w.setRepairTimecode(false);
        w.addSuggestedMatches();
        // At least 14, since the suggested matches may also pair clips that the example export
        // already holds.
        QVERIFY(w.queue().size() >= 14);
        // Take9's only use reads 20s to 21s of a 10-second clip: no use lies within its replacement.
        const auto blocked = w.firstBlockedPair();
        QVERIFY(blocked);
        QCOMPARE(blocked->source.id(), std::string("p9"));
        auto *line = child<QPushButton>(&window.view, "blockedPairLine");
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Blocked: \u201CTake9.mov\u201D \u2192 \u201CTake9.mxf\u201D"));
        // One blocked pair is enough to disable the queue's execute button.
        QVERIFY(!child(&window.view, "executeQueueButton")->isEnabled());

        QScrollArea *strip = window.view.findChild<QueueDrawer *>()->strip();
        QScrollBar *bar = strip->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // A wheel turned one notch down, vertical only, with no modifier; the strip must turn it
        // into sideways scrolling.
        QWheelEvent wheel(QPointF(50, 50), strip->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
        QVERIFY2(bar->value() > 0, "an ordinary wheel scrolls the strip sideways");

        // The strip is scrolled back to the start, so the blocked card is out of view before the
        // click.
        bar->setValue(0);
        line->click();
        auto *focused = qobject_cast<QueuePairCard *>(QApplication::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->pair().source.id(), std::string("p9"));
        // Clicking the line focuses the blocked card and scrolls the strip until some of it is
        // visible.
        QVERIFY(focused->visibleRegion().boundingRect().width() > 0);

        w.removeFromQueue(blocked->id);
        QVERIFY(!line->isVisible());
    }

    void aFailedSaveKeepsTheResultAndOffersSavingAgain()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        Workspace &w = window.workspace();
        auto *save = window.view.findChild<QAction *>("saveResultAction");
        // Saving is disabled until an execution leaves a result.
        QVERIFY(!save->isEnabled());
        w.tryAddToQueue(window.asset("r10"), window.asset("r20"));
        w.executeQueue(w.queue());
        QMessageBox *complete = waitForAlert(window.view, "Relink Complete");
        QVERIFY(complete);
        QVERIFY(save->isEnabled());
        // The save action uses the platform's standard Save key.
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));

        // With writes failing, the save through the alert's button ends in a Save Error alert for
        // the chosen path.
        window.services.failWrites = true;
        buttonTitled(complete, "Save XML")->click();
        window.services.answer(std::filesystem::path("/locked/Edit.fcpxml"));
        QMessageBox *failure = waitForAlert(window.view, "Save Error");
        QVERIFY(failure);
        failure->button(QMessageBox::Ok)->click();
        // After the error is dismissed, "Relink Complete" is shown again, so the result can still
        // be saved from it.
        QMessageBox *again = waitForAlert(window.view, "Relink Complete");
        QVERIFY2(again, "\"Relink Complete\" comes back after the error");
        QVERIFY(save->isEnabled());

        window.services.failWrites = false;
        buttonTitled(again, "Dismiss")->click();
        // The menu action saves once writes succeed; the bytes written must equal the result data
        // exactly.
        save->trigger();
        window.services.answer(std::filesystem::path("/out/Edit.fcpxml"));
        QCOMPARE(window.services.written.at("/out/Edit.fcpxml"), *w.resultData());
    }

    void dropsAreCopiesNeverMoves_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("accepted");
        // Each row is the set of drop actions the drag source offers and whether the window
        // accepts it.
        QTest::newRow("copy-or-move") << int(Qt::CopyAction | Qt::MoveAction) << true;
        QTest::newRow("copy") << int(Qt::CopyAction) << true;
        QTest::newRow("move-only") << int(Qt::MoveAction) << false;
    }

    void dropsAreCopiesNeverMoves()
    {
        QFETCH(int, offered);
        QFETCH(bool, accepted);
        Window window;
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(QString::fromStdString(fixture("event-export.fcpxml").string())) });
        // The enter event alone decides acceptance; a source offering only Move is refused.
        QDragEnterEvent enter(QPoint(10, 10), Qt::DropActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window.view, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
        // The drop is tested on its own too, since a drop can arrive with the same offer.
        QDropEvent drop(QPointF(10, 10), Qt::DropActions(offered), &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window.view, &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }

    void everyAlertShowsItsTextVerbatim_data()
    {
        QTest::addColumn<QString>("message");
        // Rows hold text that rich text would change: an ampersand, tags, and runs of spaces that
        // rich text collapses.
        QTest::newRow("ampersand") << "The file \u201CCut & Color.fcpxml\u201D could not be saved: Permission denied";
        QTest::newRow("markup") << "XML parse error at line 3, column 9: mismatched tag: </a> closes <b>.";
        QTest::newRow("spaces") << "two  spaces   and three";
    }

    void everyAlertShowsItsTextVerbatim()
    {
        QFETCH(QString, message);
        Window window;
        // The same Window shows a Load Error and then a Save Error, each closed before the next is
        // raised.
        for (const char *title : { "Load Error", "Save Error" }) {
            if (QString(title) == "Load Error")
                window.workspace().setLoadError(message.toStdString());
            else
                window.workspace().setSaveError(message.toStdString());
            QMessageBox *box = waitForAlert(window.view, title);
            QVERIFY(box);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            // The informative label is found by its object name, which QMessageBox gives it
            // internally.
            auto *informative = box->findChild<QLabel *>("qt_msgbox_informativelabel");
            QVERIFY(informative);
            // Both the main text and the informative label must be plain text, and the informative
            // text must match the message character for character.
            QCOMPARE(informative->textFormat(), Qt::PlainText);
            QCOMPARE(informative->text(), message);
            box->button(QMessageBox::Ok)->click();
            QTRY_VERIFY(!window.view.alert(title));
        }
    }

    void theWarningsSheetGrowsToFitItsWarnings()
    {
        std::vector<ReplaceWarning> four;
        for (int i = 0; i < 4; ++i)
            four.emplace_back(WarningKind::coverage, "A long warning that needs two or three lines in the sheet to be read in full, number " + std::to_string(i), i == 0);
        WarningsSheet sheet(four, {}, {});
        sheet.show();
        // The width stays at 460 however many warnings there are; only the height grows, and never
        // below 320.
        QCOMPARE(sheet.width(), 460);
        QVERIFY(sheet.height() >= 320);
        for (QLabel *label : sheet.findChildren<QLabel *>("warningMessage"))
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), "no line of a warning is cut");
        WarningsSheet one({ ReplaceWarning(WarningKind::length, "Short.", false) }, {}, {});
        one.show();
        // A single short warning leaves the sheet at exactly its smallest size.
        QCOMPARE(one.size(), QSize(460, 320));
    }

    void longNamesAreElidedAndTheHeaderKeepsItsTexts()
    {
        QTemporaryDir folder;
        std::string xml = readBytes(fixture("event-export.fcpxml"));
        const std::string name(120, 'N');
        // The 22 characters replaced are `<project name="Edit 1"`: 15 for the tag and opening
        // quote, 6 for the name and 1 for the closing quote.
        xml.replace(xml.find("<project name=\"Edit 1\""), 22, "<project name=\"" + name + "\"");
        const auto path = std::filesystem::path(folder.path().toStdString()) / "Long.fcpxml";
        writeBytes(path, xml);
        Window window;
        window.view.openFile(path);
        auto *title = child<QLabel>(&window.view, "titleLabel");
        // The 120-character name is elided with an ellipsis; QTRY_VERIFY waits for the label's
        // width to be known.
        QTRY_VERIFY(title->text().endsWith(QChar(0x2026)));
        QCOMPARE(title->toolTip(), QString::fromStdString(name));
        // The long title must not push the close button out of the header.
        QVERIFY(child(&window.view, "closeDocumentButton")->isVisible());

        for (AssetTableView *table : { tables(window)->projectTable(), tables(window)->eventTable() }) {
            // Every column of both tables must be at least as wide as its header text wants, so no
            // header is cut.
            for (int c = 0; c < table->model()->columnCount(); ++c)
                QVERIFY2(table->horizontalHeader()->sectionSize(c) >= table->horizontalHeader()->sectionSizeHint(c),
                         qPrintable(QStringLiteral("column %1: %2 < %3").arg(c).arg(table->horizontalHeader()->sectionSize(c))
                                            .arg(table->horizontalHeader()->sectionSizeHint(c))));
        }
    }

    void theHelpPopoverStaysOnScreen()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        const QRect screen = window.view.screen()->availableGeometry();
        // QRect::right() is left + width - 1, so adding one places the window's right edge on the
        // screen's right edge, where a popover opening rightwards would spill over.
        window.view.move(screen.right() - window.view.width() + 1, screen.top());
        window.workspace().setShowTCHelp(true);
        QFrame *popover = tables(window)->helpPopover();
        QTRY_VERIFY(popover->isVisible());
        // The popover's whole frame, not just its contents, must lie within the screen's available
        // area.
        QVERIFY2(screen.contains(popover->frameGeometry()), "the popover lies inside the screen");
        window.workspace().setShowTCHelp(false);
    }

    void anAlertRaisedBeforeTheWindowShowsWaitsForIt()
    {
        // The view is built without the Window helper, so it is not shown until the test shows it.
        FakeServices services;
        ContentView view(services);
        view.workspace().setLoadError("Early");
        // 120 ms gives any alert time to appear; none may while the view is hidden.
        QTest::qWait(120);
        QVERIFY2(!view.alert("Load Error"), "no alert before the window is on screen");
        view.show();
        // Once shown, the waiting alert appears.
        QVERIFY(waitForAlert(view, "Load Error"));
    }

    void aFileOfAnotherKindIsRefusedInWords()
    {
        Window window;
        // The file is refused by extension alone; the view is never asked to read it.
        window.view.refuseFile("/tmp/cut.xml");
        QMessageBox *box = waitForAlert(window.view, "Load Error");
        QVERIFY(box);
        // The alert names the file by its base name in curly quotes.
        QVERIFY(box->informativeText().startsWith("\u201Ccut.xml\u201D is not a Final Cut Pro XML file."));
    }

    void filtersNarrowByNameAndKeepTheQueue()
    {
        QTemporaryDir folder;
        std::string xml = readBytes(fixture("event-export.fcpxml"));
        // The uid prefix is part of the search so only that asset's name changes, not other
        // mentions of the file name.
        const std::string original = "name=\"A001C004.mov\" uid=\"1C2D";
        xml.replace(xml.find(original), original.size(), "name=\"Caf\u00E9 Sc\u00E8ne.mov\" uid=\"1C2D");
        const auto path = std::filesystem::path(folder.path().toStdString()) / "Accents.fcpxml";
        writeBytes(path, xml);
        Window window;
        window.activate();
        window.view.openFile(path);
        Workspace &w = window.workspace();
        AssetTablesPanel *panel = tables(window);
        w.tryAddToQueue(window.asset("r10"), window.asset("r20"));
        w.setSelectedProjectIDs({ "r10", "r11" });

        QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), panel->projectFilter()->edit());
        // "CAFE SCENE" matches "Café Scène.mov", so the filter ignores both case and accents.
        QTest::keyClicks(panel->projectFilter()->edit(), "CAFE SCENE");
        QCOMPARE(panel->projectTable()->model()->rowCount(), 1);
        QCOMPARE(panel->projectFilter()->countLabel()->text(), QStringLiteral("1 of 4"));
        // Filtering drops r10 from the selection because its row is hidden; r11, the renamed clip,
        // stays selected.
        QCOMPARE(w.selectedProjectIDs(), std::set<std::string>({ "r11" })); // the shown row stays selected
        // Narrowing the table changes neither the queue nor the pair queued from r10.
        QCOMPARE(w.queue().size(), size_t(1));

        // Escape clears the filter and brings back all four rows.
        QTest::keyClick(panel->projectFilter()->edit(), Qt::Key_Escape);
        QCOMPARE(panel->projectTable()->model()->rowCount(), 4);
        QCOMPARE(panel->projectFilter()->countLabel()->text(), QStringLiteral("4 of 4"));
        QCOMPARE(w.queue().size(), size_t(1));

        // Setting the text directly filters as typing does; "wav" matches the one audio file
        // regardless of case.
        panel->eventFilter()->edit()->setText("wav");
        QCOMPARE(panel->eventTable()->model()->rowCount(), 1);
        QCOMPARE(panel->eventFilter()->countLabel()->text(), QStringLiteral("1 of 4"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot, feeding each test its
// _data rows; the moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_EditorFlow)
#include "tst_editorflow.moc"

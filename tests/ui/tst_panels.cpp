// The panels of the working area: heading bar, tables, queue drawer.

#include "uitestsupport.h"

#include "assettablemodel.h"
#include "assettables.h"
#include "assettableview.h"
#include "changessheet.h"
#include "choosersheet.h"
#include "theme.h"
#include "headingbar.h"
#include "queuedrawer.h"
#include "queuepaircard.h"
#include "remapsheet.h"

#include <QFileInfo>
#include <QTreeWidget>
#include "viewparts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileInfo>
#include <QTreeWidget>
#include <QMessageBox>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <QStackedWidget>

using namespace Quorvane;
using namespace Quorvane::Test;

// Each test slot builds its own Window, opens a fixture or a file written into a QTemporaryDir,
// then drives the view's widgets or the workspace and checks both sides.
class tst_Panels : public QObject
{
    Q_OBJECT

private:
    // Reads the display text of every row in one column, in the order the table's model presents
    // them, so a whole column can be compared after a sort.
    static QStringList columnTexts(AssetTableView *table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            texts << table->model()->index(row, column).data().toString();
        return texts;
    }
    // Replaces the table's selection with the whole rows whose text in nameColumn is one of names;
    // the tests then check that the workspace's selected IDs follow.
    static void selectRows(AssetTableView *table, const QStringList &names, int nameColumn)
    {
        table->clearSelection();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (names.contains(table->model()->index(row, nameColumn).data().toString()))
                table->selectionModel()->select(table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

private slots:
    // Options the window remembers go to a settings store of the tests' own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Both tables end with a Folder column: the part of each file's path that tells repeated names
    // apart, its whole path in the tooltip.
    void theFolderColumnTellsFilesApart()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        // Both tables are checked alike, the Folder column being the last one of each model.
        for (QAbstractItemModel *model : { panel->projectTable()->model(), panel->eventTable()->model() }) {
            const int folder = model->columnCount() - 1;
            QCOMPARE(model->headerData(folder, Qt::Horizontal).toString(), QStringLiteral("Folder"));
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex cell = model->index(row, folder);
                const QString path = cell.data(Qt::ToolTipRole).toString();
                // The tooltip holds the whole path and the cell its part after "/Volumes/", so the
                // path must begin with "/Volumes/", the cell text and a slash; on failure the
                // message shows both.
                QVERIFY2(path.startsWith("/Volumes/" + cell.data().toString() + "/"), qPrintable(path + " | " + cell.data().toString()));
                QVERIFY(cell.data().toString().endsWith("Day 01"));
            }
        }
        // A badge says its word to assistive technology too: a narrow name column draws it as a dot.
        window.workspace().setSelectedProjectIDs({ "r10" });
        // Making r10 the target adds ", target" after the file name in the accessible text of its
        // name cell.
        window.workspace().setTargetFromSelection();
        QAbstractItemModel *project = panel->projectTable()->model();
        for (int row = 0; row < project->rowCount(); ++row) {
            const QModelIndex name = project->index(row, 0);
            if (name.data(AssetTableModel::AssetIDRole).toString() == "r10")
                QCOMPARE(name.data(Qt::AccessibleTextRole).toString(), QStringLiteral("A001C003.mov, target"));
        }
    }

    void compoundAndMulticamUsesAndProjects()
    {
        Window window;
        window.view.openFile(fixture("compound-multicam.fcpxml"));
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        QAbstractItemModel *project = panel->projectTable()->model();
        // usedIn and tips are keyed by asset ID, so 4 entries means 4 distinct assets in the
        // project table.
        QMap<QString, QString> usedIn, tips;
        for (int row = 0; row < project->rowCount(); ++row) {
            const QModelIndex name = project->index(row, 0);
            usedIn[name.data(AssetTableModel::AssetIDRole).toString()] = name.data(AssetTableModel::UsedInRole).toString();
            tips[name.data(AssetTableModel::AssetIDRole).toString()] = name.data(Qt::ToolTipRole).toString();
        }
        QCOMPARE(usedIn.size(), 4);
        QCOMPARE(usedIn["a1"], QStringLiteral("multicam \u201CInterview Multicam\u201D, angle \u201CCam A\u201D"));
        QCOMPARE(usedIn["a3"], QStringLiteral("in compound \u201CB-roll Compound\u201D"));
        // The tooltip lists where the asset is used on a line of its own, the timeline first.
        QVERIFY2(tips["a3"].contains(QStringLiteral("\nUsed: timeline; in compound \u201CB-roll Compound\u201D\n")), qPrintable(tips["a3"]));
        // The timecode its clips use of its media, beside where they are.
        QVERIFY2(tips["a3"].contains(QRegularExpression("\nIts clips use \\d\\d:\\d\\d:\\d\\d:\\d\\d\u2013\\d\\d:\\d\\d:\\d\\d:\\d\\d$")),
                 qPrintable(tips["a3"]));

        // The picker: shown for two projects; switching empties the queue and shows the other timeline.
        auto *picker = child<QComboBox>(&window.view, "projectPicker");
        // The picker is shown because this fixture holds two projects.
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->count(), 2);
        // A pair queued before the switch must be gone after it.
        window.workspace().tryAddToQueue(window.asset("a3"), window.asset("e3"));
        QCOMPARE(window.workspace().queue().size(), size_t(1));
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand to run the switch.
        picker->setCurrentIndex(1);
        emit picker->activated(1);
        QCOMPARE(window.workspace().fcpDoc().projectName(), std::string("Second Edit"));
        // The title label follows the document later, hence the polling.
        QTRY_COMPARE(child<QLabel>(&window.view, "titleLabel")->text(), QStringLiteral("Second Edit"));
        QCOMPARE(project->rowCount(), 1);
        QVERIFY(window.workspace().queue().empty());
        QCOMPARE(picker->currentIndex(), 1);

        // event-export.fcpxml holds a single project, so the picker hides.
        window.view.openFile(fixture("event-export.fcpxml"));
        QVERIFY2(!picker->isVisible(), "one project: no picker");

    }

    // Two takes fit A001C003 equally: Auto-Match queues the sure pairs, says that one target needs
    // a choice and marks it; "Choose…" lists its candidates, and the one picked is queued.
    void autoMatchLeavesAChoiceAndTheChooserQueuesIt()
    {
        Window window;
        window.activate();
        QTemporaryDir folder;
        const std::filesystem::path takes = std::filesystem::path(folder.path().toStdString()) / "Takes.fcpxml";
        std::string xml = readBytes(fixture("event-export.fcpxml"));
        // r24 carries the lower-case name of A001C003 with a .mxf extension, a start of 0s and a
        // 12 s length, so two takes fit that target equally and Auto-Match cannot choose between
        // them.
        const std::string twin = "<asset id=\"r24\" name=\"a001c003.mxf\" start=\"0s\" duration=\"12s\" hasVideo=\"1\" format=\"r2\" "
                                 "hasAudio=\"1\" audioChannels=\"2\" audioRate=\"48000\"/>\n";
        // It is inserted before the closing resources tag, indented like its neighbours, leaving
        // the rest of the file as it was.
        xml.insert(xml.find("    </resources>"), "        " + twin);
        writeBytes(takes, xml);
        window.view.openFile(takes);
        child(&window.view, "autoMatchButton")->click();
        // The summary reports 1 queued pair, 2 targets needing a choice and 1 with no candidate;
        // only the sure pair enters the queue.
        QMessageBox *summary = waitForAlert(window.view, "Auto-Match");
        QVERIFY(summary);
        QCOMPARE(summary->informativeText(), QStringLiteral("Auto-Match queued 1 pair. 2 targets need a choice: several clips fit, or none "
                                                           "surely. They are marked in the project table. 1 target has no candidate: \u201CB002C001.mov\u201D."));
        QCOMPARE(window.workspace().queue().size(), size_t(1));

        auto *panel = window.view.findChild<AssetTablesPanel *>();
        QAbstractItemModel *project = panel->projectTable()->model();
        QStringList marked;
        // Collects, in row order, the IDs of project rows whose badge reads CHOOSE.
        for (int row = 0; row < project->rowCount(); ++row) {
            const QModelIndex name = project->index(row, 0);
            if (name.data(AssetTableModel::BadgeTextRole).toString() == "CHOOSE")
                marked << name.data(AssetTableModel::AssetIDRole).toString();
        }
        QCOMPARE(marked, QStringList({ "r10", "r11" }));

        // Choose… on the summary opens the chooser for a marked target.
        buttonTitled(summary, "Choose\u2026")->click();
        QTRY_VERIFY(window.view.chooserSheet());
        ChooserSheet *chooser = window.view.chooserSheet();
        QTRY_VERIFY(chooser->isVisible());
        QAbstractItemModel *rows = chooser->table()->model();
        QCOMPARE(rows->rowCount(), 2);
        // Starts of 0s are what Final Cut Pro writes for media without timecode: no evidence.
        QCOMPARE(rows->index(0, ChooserTableModel::timecode).data().toString(), QStringLiteral("? unknown"));
        // Row 0 is the added .mxf take: its reason names the other extension in capitals, the
        // unknown timecode and its greater length.
        QCOMPARE(rows->index(0, ChooserTableModel::reason).data().toString(),
                 QStringLiteral("Same name, other file type (.MXF); timecode unknown; longer."));
        // The same verdict is given as an integer under VerdictRole on the timecode cell.
        QCOMPARE(rows->index(0, ChooserTableModel::timecode).data(ChooserTableModel::VerdictRole).toInt(),
                 static_cast<int>(ChooserTableModel::Verdict::unknown));
        // Marks stay readable on the table's background in any theme.
        const QColor base = chooser->table()->palette().color(QPalette::Base);
        // Each column from name to audio in row 0 is checked against the table's Base colour; 4.5
        // to 1 is the WCAG AA minimum contrast for normal text.
        for (int column = ChooserTableModel::name; column <= ChooserTableModel::audio; ++column) {
            const QColor mark = rows->index(0, column).data(Qt::ForegroundRole).value<QColor>();
            QVERIFY2(Theme::contrastRatio(mark, base) >= 4.5, qPrintable(QString::number(column)));
        }

        // By keyboard: the list has the keyboard, Down picks the second, Return chooses it.
        QCOMPARE(QApplication::focusWidget(), chooser->table());
        // Down moves the current row from the first to the second; its candidate text is read
        // before Return closes the chooser and its model.
        QTest::keyClick(chooser->table(), Qt::Key_Down);
        const QString second = rows->index(1, ChooserTableModel::candidate).data().toString();
        QTest::keyClick(chooser->table(), Qt::Key_Return);
        QTRY_VERIFY(!window.view.chooserSheet());
        QCOMPARE(window.workspace().queue().size(), size_t(2));
        // The chosen pair is appended at the back of the queue, and r10 no longer needs a choice.
        QCOMPARE(QString::fromStdString(window.workspace().queue().back().replacement.displayName()), second);
        QVERIFY(!window.workspace().needsChoice("r10"));

        // The other marked row, from the row itself: a double-click opens its chooser.
        for (int row = 0; row < project->rowCount(); ++row) {
            // A single click first selects r11's row, then the double-click on its column 1 cell
            // opens its chooser.
            if (project->index(row, 0).data(AssetTableModel::AssetIDRole).toString() == "r11") {
                const QRect cell = panel->projectTable()->visualRect(project->index(row, 1));
                QTest::mouseClick(panel->projectTable()->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(panel->projectTable()->viewport(), Qt::LeftButton, {}, cell.center());
            }
        }
        QTRY_VERIFY(window.view.chooserSheet());
        // The chooser's target is r11; Escape closes the sheet and clears that target.
        QCOMPARE(window.workspace().chooser().target(), std::optional<std::string>("r11"));
        QTest::keyClick(window.view.chooserSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!window.view.chooserSheet());
        QVERIFY(!window.workspace().chooser().target());
    }

    void headingBarFollowsTheDocument()
    {
        Window window;
        auto *title = child<QLabel>(&window.view, "titleLabel");
        auto *close = child(&window.view, "closeDocumentButton");
        // With no document the title shows the application name, the close button is hidden, the
        // count reads 0 Resources and the version label has no number.
        QCOMPARE(title->text(), QStringLiteral("Vextrane ZUDERA+"));
        QVERIFY(close->isHidden());
        QCOMPARE(child<QLabel>(&window.view, "resourceCountLabel")->text(), QStringLiteral("0 Resources"));
        QCOMPARE(child<QLabel>(&window.view, "versionLabel")->text(), QStringLiteral("v XML"));

        window.view.openFile(fixture("event-export.fcpxml"));
        QTRY_COMPARE(title->text(), QStringLiteral("Edit 1"));
        QVERIFY(!close->isHidden());
        // The fixture has 8 resources and declares version 1.11.
        QCOMPARE(child<QLabel>(&window.view, "resourceCountLabel")->text(), QStringLiteral("8 Resources"));
        QCOMPARE(child<QLabel>(&window.view, "versionLabel")->text(), QStringLiteral("v1.11 XML"));

        window.workspace().tryAddToQueue(window.asset("r10"), window.asset("r20"));
        // A queued pair and a switched-off repair option are set up before closing, to show that
        // closing empties the queue yet keeps the option.
        window.workspace().setRepairTimecode(false);
        close->click();
        QTRY_COMPARE(title->text(), QStringLiteral("Vextrane ZUDERA+")); // laid out again first
        QVERIFY(close->isHidden());
        QVERIFY(window.workspace().queue().empty());
        QVERIFY(!window.workspace().repairTimecode());
        // Closing returns the content stack to its page 0.
        QCOMPARE(child<QStackedWidget>(&window.view, "contentStack")->currentIndex(), 0);
    }

    void modelsPassTheModelTester()
    {
        Window window;
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        // The testers are attached before the document opens, so every reset, insertion and data
        // change from here on is checked against the model rules, and a violation fails the test
        // through QtTest.
        QAbstractItemModelTester projectTester(panel->projectTable()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester eventTester(panel->eventTable()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.view.openFile(fixture("event-export.fcpxml"));
        // Each step below changes rows, their order or their data: a descending duration sort,
        // status mode, suggested pairs, a browser sort by resolution, a close, and a project-only
        // file.
        window.workspace().setProjectSortOrder({ { AssetAttribute::durationFrames, false } });
        window.workspace().setTimelineMode(TimelineSortMode::status);
        window.workspace().timelineModeChanged();
        window.workspace().addSuggestedMatches();
        window.workspace().setBrowserSortOrder({ { AssetAttribute::resolution, true } });
        window.workspace().closeDocument();
        window.view.openFile(fixture("project-only.fcpxml"));
    }

    // The Duration column keeps its text ("250 frames", "--" for sound) and gives the length in
    // timecode in its tooltip, sound included.
    void durationTooltipsGiveTimecode()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        // qobject_cast gives null unless the project table's model is an AssetTableModel itself,
        // which columnOf needs to find the Duration column.
        auto *model = qobject_cast<AssetTableModel *>(window.view.findChild<AssetTablesPanel *>()->projectTable()->model());
        QVERIFY(model);
        const int duration = model->columnOf(AssetAttribute::durationFrames);
        QVERIFY(duration >= 0);
        QStringList tips;
        // Only rows named Interview.WAV are read; exactly one is expected, with "--" as text and
        // its 30 s length as 00:00:30:00 in the tooltip.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == "Interview.WAV") {
                QCOMPARE(model->index(row, duration).data().toString(), QStringLiteral("--"));
                tips << model->index(row, duration).data(Qt::ToolTipRole).toString();
            }
        }
        QCOMPARE(tips, QStringList { QStringLiteral("00:00:30:00 long") });
    }

    // The guide says that files on disk can be added, and offers Open….
    void guideOffersOpenAndMediaFiles()
    {
        Window window;
        QPushButton *open = nullptr;
        // Several buttons share the name guideOpenButton; the loop keeps the visible one.
        for (QPushButton *button : window.view.findChildren<QPushButton *>("guideOpenButton"))
            if (button->isVisible())
                open = button; // the window's guide; the event column's waits for a project-only export
        QVERIFY(open);
        QVERIFY(child<QLabel>(&window.view, "guideMediaFiles")->text().contains("Add Media\u2026"));
        // The button only asks for a file through openRequested, and the spy counts that single
        // emission.
        QSignalSpy asked(&window.view, &ContentView::openRequested);
        open->click();
        QCOMPARE(asked.count(), 1);
    }

    // Escape answers an alert that has no Cancel (Auto-Match's: OK and Choose…) as its OK.
    void escapeDismissesTheAutoMatchAlert()
    {
        Window window;
        window.activate();
        QTemporaryDir folder;
        const std::filesystem::path takes = std::filesystem::path(folder.path().toStdString()) / "Takes.fcpxml";
        std::string xml = readBytes(fixture("event-export.fcpxml"));
        // This added take has video and no audio, so Auto-Match again leaves a target needing a
        // choice and its alert carries Choose….
        xml.insert(xml.find("    </resources>"), "        <asset id=\"r24\" name=\"a001c003.mxf\" start=\"0s\" duration=\"12s\" "
                                                      "hasVideo=\"1\" format=\"r2\"/>\n");
        writeBytes(takes, xml);
        window.view.openFile(takes);
        child(&window.view, "autoMatchButton")->click();
        QMessageBox *summary = waitForAlert(window.view, "Auto-Match");
        QVERIFY(summary);
        // The alert must have an escape button whose role is AcceptRole, the role of OK.
        QVERIFY(summary->escapeButton());
        QCOMPARE(summary->buttonRole(summary->escapeButton()), QMessageBox::AcceptRole);
        QTest::keyClick(summary, Qt::Key_Escape);
        // Escape answers the summary, which the workspace then clears.
        QTRY_VERIFY(!window.workspace().autoMatchSummary());
        QVERIFY2(!window.view.chooserSheet(), "Escape is not Choose\u2026");
    }

    // "Compare Pictures and Sound": one option for the checkbox beside Auto-Match and the Relink
    // menu's item, kept in the workspace.
    void compareContentIsOneOption()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *box = child<QCheckBox>(&window.view, "compareContentCheckBox");
        auto *action = window.view.findChild<QAction *>("compareContentAction");
        QVERIFY(action);
        QVERIFY(action->isCheckable());
        // The option starts off; afterwards the box and the action follow each other in both
        // directions through the workspace.
        QVERIFY(!box->isChecked());
        box->click();
        QVERIFY(window.workspace().compareContent());
        QVERIFY(action->isChecked());
        action->trigger();
        QVERIFY(!window.workspace().compareContent());
        QVERIFY(!box->isChecked());
    }

    // The chooser shows each candidate's frame where the clip starts, and the clip's own, decoded
    // on a worker: placeholders first, the pictures when they arrive.
    void chooserShowsFramesWithoutWaiting()
    {
        QTemporaryDir folder;
        const std::string root = folder.path().toStdString();
        // Shared start of both ffmpeg commands, run through the shell, so ffmpeg must be on PATH;
        // the lavfi source gives 4 s of 320x180 picture at 25 fps.
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y -f lavfi -i mandelbrot=s=320x180:r=25:end_pts=100 -t 4 ";
        QDir().mkpath(folder.path() + "/Card");
        QDir().mkpath(folder.path() + "/Proxy");
        // The card file carries timecode 10:00:00:00, the proxy is a 160x90 copy without it;
        // std::system returns 0 when ffmpeg succeeds.
        QCOMPARE(std::system((ffmpeg + "-timecode 10:00:00:00 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + root + "/Card/C0007.MP4'").c_str()), 0);
        QCOMPARE(std::system((ffmpeg + "-vf scale=160:90 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + root + "/Proxy/C0007.mp4'").c_str()), 0);
        // Asset p starts at 36000 s, the 10 hours of the card's timecode; its original points to a
        // folder that does not exist, its proxy to the generated file, and its one clip starts 1 s
        // into the media, frame 25 at 25 fps.
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.11\"><resources>"
                                "<format id=\"r1\" frameDuration=\"1/25s\" width=\"160\" height=\"90\"/>"
                                "<asset id=\"p\" name=\"C0007\" start=\"36000s\" duration=\"4s\" hasVideo=\"1\" format=\"r1\">"
                                "<media-rep kind=\"original-media\" src=\"file:///Volumes/Gone/C0007.MP4\"/>"
                                "<media-rep kind=\"proxy-media\" src=\"file://" + root + "/Proxy/C0007.mp4\"/></asset></resources>"
                                "<library><event name=\"E\"><project name=\"P\"><sequence format=\"r1\"><spine>"
                                "<asset-clip ref=\"p\" offset=\"0s\" start=\"36001s\" duration=\"2s\"/></spine></sequence></project></event>"
                                "</library></fcpxml>";
        writeBytes(std::filesystem::path(root) / "Cut.fcpxml", xml);
        Window window;
        window.view.openFile(std::filesystem::path(root) / "Cut.fcpxml");
        // Scanning the card folder makes C0007.MP4 the one candidate; polling waits until it is
        // listed.
        window.workspace().media().addMediaFolder(std::filesystem::path(root) / "Card");
        QTRY_COMPARE(window.workspace().media().mediaFiles().size(), size_t(1));
        // holdBackground keeps background jobs waiting until runBackground, so the placeholder
        // state can be seen before any frame is decoded.
        window.services.holdBackground = true;
        window.workspace().openChooser("p");
        QTRY_VERIFY(window.view.chooserSheet());
        ChooserSheet *chooser = window.view.chooserSheet();
        QAbstractItemModel *rows = chooser->table()->model();
        QCOMPARE(rows->rowCount(), 1);
        const QModelIndex frame = rows->index(0, ChooserTableModel::frame);
        // Before decoding, the frame cell has no picture and shows an ellipsis.
        QVERIFY(frame.data(Qt::DecorationRole).isNull());
        QCOMPARE(frame.data().toString(), QStringLiteral("\u2026"));
        // runBackground runs the held decoding and runPosted delivers its results to the main
        // thread, after which the cell has a pixmap.
        window.services.runBackground();
        window.services.runPosted();
        QVERIFY(!frame.data(Qt::DecorationRole).value<QPixmap>().isNull());
        // The target clip's own frame label fills in as well.
        QTRY_VERIFY(!child<QLabel>(chooser, "chooserTargetFrame")->pixmap().isNull());

        // Chosen, the pair's card shows the frame its clip will start on after the relink.
        chooser->chooseButton()->click();
        QTRY_COMPARE(window.workspace().queue().size(), size_t(1));
        QueuePairCard *card = nullptr;
        QTRY_VERIFY((card = window.view.findChild<QueuePairCard *>()) && card->isVisible());
        // The same frame as the chooser's: kept, not decoded again.
        auto *frameLabel = child<QLabel>(card, "pairFrame");
        QTRY_VERIFY(frameLabel->isVisible() && !frameLabel->pixmap().isNull());
        // Switched off again before the test ends.
        window.services.holdBackground = false;
    }

    void buttonsFollowTheSelection()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        auto *setTarget = child(&window.view, "setTargetButton");
        auto *setReplacement = child(&window.view, "setReplacementButton");
        auto *addPair = child(&window.view, "addPairButton");
        // Nothing is selected after opening, so all three buttons start disabled.
        QVERIFY(!setTarget->isEnabled());
        QVERIFY(!setReplacement->isEnabled());
        QVERIFY(!addPair->isEnabled());

        selectRows(panel->projectTable(), { "A001C003.mov" }, 0);
        // Selecting the row in the table sets the workspace's selection to r10; a target can be
        // set, but a pair needs both sides.
        QCOMPARE(window.workspace().selectedProjectIDs(), (std::set<std::string> { "r10" }));
        QVERIFY(setTarget->isEnabled());
        QVERIFY(!addPair->isEnabled());

        // The event table's names are in column 1.
        selectRows(panel->eventTable(), { "a001c003.mxf" }, 1);
        QVERIFY(setReplacement->isEnabled());
        QVERIFY(addPair->isEnabled());

        // Selections of clips that are no longer listed do not count; a current pair does.
        window.workspace().setSelectedBrowserIDs({ "gone" });
        QVERIFY(!addPair->isEnabled());
        // setTarget takes r10, still selected in the project table; r20 then becomes the
        // replacement.
        setTarget->click();
        window.workspace().setSelectedBrowserIDs({ "r20" });
        setReplacement->click();
        window.workspace().setSelectedProjectIDs({});
        window.workspace().setSelectedBrowserIDs({});
        // With both selections cleared, Add stays enabled because a current target and replacement
        // exist, and the table's selection follows the workspace's emptied one.
        QVERIFY(addPair->isEnabled());
        QCOMPARE(panel->projectTable()->selectionModel()->selectedRows().size(), 0);
    }

    void selectionSurvivesAResort()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *table = window.view.findChild<AssetTablesPanel *>()->projectTable();
        selectRows(table, { "B002C001.mov" }, 0);
        // The first click sorts ascending by name, the second reverses it, which the workspace
        // keeps as displayName with false.
        table->horizontalHeader()->sectionClicked(0); // by name
        table->horizontalHeader()->sectionClicked(0); // reversed
        QCOMPARE(window.workspace().projectSortOrder(), (std::vector<SortKey> { { AssetAttribute::displayName, false } }));
        // Reversed, B002C001.mov moves to the second row; the selection moves with it and still
        // maps to r13.
        QCOMPARE(columnTexts(table, 0), (QStringList { "Interview.WAV", "B002C001.mov", "A001C004.mov", "A001C003.mov" }));
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("B002C001.mov"));
        QCOMPARE(window.workspace().selectedProjectIDs(), (std::set<std::string> { "r13" }));
    }

    void sortingComparesTheShownTexts()
    {
        Window window;
        QTemporaryDir folder;
        // The two project clips at 25 fps last 10 s and 40 s, that is 250 and 1000 frames; the
        // event table lists beta and Zulu.
        const std::string resources =
                "<format id=\"f\" frameDuration=\"1/25s\"/>"
                "<asset id=\"a\" name=\"short.mov\" format=\"f\" duration=\"10s\" hasVideo=\"1\"/>"
                "<asset id=\"b\" name=\"long.mov\" format=\"f\" duration=\"40s\" hasVideo=\"1\"/>"
                "<asset id=\"e1\" name=\"beta\"/><asset id=\"e2\" name=\"Zulu\"/>";
        writeBytes(std::filesystem::path(folder.path().toStdString()) / "t.fcpxml",
                   "<fcpxml version=\"1.11\"><resources>" + resources + "</resources><library><event><asset-clip ref=\"e1\"/>"
                   "<project name=\"P\"><sequence><spine><asset-clip ref=\"a\"/><asset-clip ref=\"b\"/></spine></sequence></project>"
                   "</event></library></fcpxml>");
        window.view.openFile(std::filesystem::path(folder.path().toStdString()) / "t.fcpxml");
        auto *panel = window.view.findChild<AssetTablesPanel *>();
        panel->projectTable()->horizontalHeader()->sectionClicked(2);
        // The Duration sort orders by length, so 250 comes before 1000 although "1000" would sort
        // first as text.
        QCOMPARE(columnTexts(panel->projectTable(), 2), (QStringList { "250 frames", "1000 frames" })); // by length
        // Upper-case letters come before lower-case ones in character code order, so Zulu precedes
        // beta in name order.
        QCOMPARE(columnTexts(panel->eventTable(), 1), (QStringList { "Zulu", "beta" }));

        panel->eventTable()->horizontalHeader()->sectionClicked(0); // "Status" does not sort
        QCOMPARE(window.workspace().browserSortOrder(), (std::vector<SortKey> { { AssetAttribute::displayName, true } }));

        // The mode picker drops the column sort.
        auto *picker = child<QWidget>(&window.view, "timelineModePicker");
        // The mode picker's second button is the status mode; choosing it clears the project sort
        // and its header indicator.
        picker->findChildren<QAbstractButton *>().at(1)->click();
        QCOMPARE(window.workspace().timelineMode(), TimelineSortMode::status);
        QVERIFY(window.workspace().projectSortOrder().empty());
        QCOMPARE(panel->projectTable()->horizontalHeader()->sortIndicatorSection(), -1);
    }

    void statusIconsAndBadges()
    {
        Window window;
        QTemporaryDir folder;
        const std::filesystem::path root(folder.path().toStdString());
        // online.mov exists on disk, so on and q, whose src points to it, are online; off and done
        // have no src.
        writeBytes(root / "online.mov", "x");
        const std::string url = "file://" + root.string();
        writeBytes(root / "t.fcpxml",
                   "<fcpxml version=\"1.11\"><resources><format id=\"f\" frameDuration=\"1/25s\"/>"
                   "<asset id=\"on\" name=\"on.mov\" format=\"f\" hasVideo=\"1\" src=\"" + url + "/online.mov\"/>"
                   "<asset id=\"off\" name=\"off.mov\" format=\"f\" hasVideo=\"1\"/>"
                   "<asset id=\"q\" name=\"q.mov\" format=\"f\" hasVideo=\"1\" src=\"" + url + "/online.mov\"/>"
                   "<asset id=\"done\" name=\"done.mov\" format=\"f\" hasVideo=\"1\"/>"
                   "<asset id=\"e\" name=\"e.wav\" format=\"f\"/><asset id=\"e2\" name=\"e2.mov\" format=\"f\" hasVideo=\"1\"/>"
                   "</resources><library><event><asset-clip ref=\"e\"/><project name=\"P\"><sequence><spine>"
                   "<asset-clip ref=\"on\"/><asset-clip ref=\"off\"/><asset-clip ref=\"q\"/><asset-clip ref=\"done\"/>"
                   "</spine></sequence></project></event></library></fcpxml>");
        window.view.openFile(root / "t.fcpxml");
        Workspace &w = window.workspace();
        // q is queued with e2, done is relinked to e2, off becomes the target and e the
        // replacement, giving the project rows different states.
        w.tryAddToQueue(window.asset("q"), window.asset("e2"));
        w.executeQueue({ MatchPair(window.asset("done"), window.asset("e2")) });
        w.setSelectedProjectIDs({ "off" });
        w.setTargetFromSelection();
        w.setSelectedBrowserIDs({ "e" });
        w.setReplacementFromSelection();

        auto *panel = window.view.findChild<AssetTablesPanel *>();
        QAbstractItemModel *project = panel->projectTable()->model();
        // Finds a project row's name cell by its text, or an invalid index when no row has it.
        auto row = [&](const QString &name) {
            for (int r = 0; r < project->rowCount(); ++r)
                if (project->index(r, 0).data().toString() == name)
                    return project->index(r, 0);
            return QModelIndex();
        };
        // One symbol per state: on is online, off is missing and tinted red, q is queued, done is
        // relinked; only off, the target, carries a badge.
        QCOMPARE(row("on.mov").data(AssetTableModel::StatusSymbolRole).toString(), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(row("off.mov").data(AssetTableModel::StatusSymbolRole).toString(), QStringLiteral("questionmark.circle.fill"));
        QCOMPARE(row("off.mov").data(AssetTableModel::NameColourRole).toInt(), int(AssetTableModel::Tint::red));
        QCOMPARE(row("q.mov").data(AssetTableModel::StatusSymbolRole).toString(), QStringLiteral("link.badge.plus"));
        QCOMPARE(row("done.mov").data(AssetTableModel::StatusSymbolRole).toString(), QStringLiteral("checkmark.seal.fill"));
        QCOMPARE(row("off.mov").data(AssetTableModel::BadgeTextRole).toString(), QStringLiteral("TARGET"));
        QCOMPARE(row("on.mov").data(AssetTableModel::BadgeTextRole).toString(), QString());

        QAbstractItemModel *event = panel->eventTable()->model();
        // Every event row has the SOURCE badge, e as current replacement and e2 as queued; only
        // e.wav, without video, counts as audio, and no event asset has a src, so none is online.
        for (int r = 0; r < event->rowCount(); ++r) {
            const QString name = event->index(r, 1).data().toString();
            QCOMPARE(event->index(r, 1).data(AssetTableModel::BadgeTextRole).toString(), QStringLiteral("SOURCE")); // current or queued
            QCOMPARE(event->index(r, 5).data(AssetTableModel::IsAudioRole).toBool(), name == "e.wav");
            QCOMPARE(event->index(r, 0).data(AssetTableModel::IsOnlineRole).toBool(), false);
        }
    }

    void queueDrawerCountsCardsAndClears()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *count = child<QLabel>(&window.view, "queueCountLabel");
        auto *clear = child(&window.view, "clearQueueButton");
        // An empty queue shows "— empty", hides Clear and shows the hint.
        QCOMPARE(count->text(), QStringLiteral("\u2014 empty"));
        QVERIFY(clear->isHidden());
        QVERIFY(child<QWidget>(&window.view, "queueEmptyHint")->isVisible());

        window.workspace().tryAddToQueue(window.asset("r11"), window.asset("r22"));
        QCOMPARE(count->text(), QStringLiteral("\u2014 1 pair(s)"));
        QVERIFY(!clear->isHidden());
        // Suggested matches add two pairs to the one queued by hand.
        window.workspace().addSuggestedMatches();
        QCOMPARE(count->text(), QStringLiteral("\u2014 3 pair(s)"));

        QList<QueuePairCard *> cards;
        for (QueuePairCard *card : window.view.findChildren<QueuePairCard *>())
            if (card->isVisible())
                cards << card; // replaced cards wait hidden for their deletion
        QCOMPARE(cards.size(), 3);
        QueuePairCard *first = cards.first();
        // Cards are 220 pixels wide; the first has no hard problem but three warnings.
        QCOMPARE(first->width(), 220);
        QVERIFY(!first->hasHard());
        QCOMPARE(first->findChildren<QWidget *>("warningLine").size(), 3); // timecode offset, shorter, no audio
        auto *remove = child(first, "removePairButton");
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove pair"));
        remove->click();
        // Removing a pair replaces the cards; processing the pending DeferredDelete events removes
        // the old cards before the queue is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Two pairs remain, the first with source r10.
        QCOMPARE(window.workspace().queue().size(), size_t(2));
        QCOMPARE(window.workspace().queue().front().source.id(), std::string("r10"));

        // A hard pair's card is red.
        window.workspace().confirmPendingPair(MatchPair(window.asset("r13"), window.asset("r21")));
        // Once r13 with r21 is confirmed, at least one visible card must report hasHard.
        bool sawHard = false;
        for (QueuePairCard *card : window.view.findChildren<QueuePairCard *>())
            sawHard = sawHard || (card->isVisible() && card->hasHard());
        QVERIFY(sawHard);

        // Clear empties both the queue and the count label.
        clear->click();
        QCOMPARE(count->text(), QStringLiteral("\u2014 empty"));
        QVERIFY(window.workspace().queue().empty());
    }

    void copyPathCopiesTheSelectedClipsPath()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *table = window.view.findChild<AssetTablesPanel *>()->eventTable();
        // With no selection the context menu has no actions.
        QMenu *none = table->makeContextMenu(&window.view);
        QVERIFY(none->isEmpty());

        window.workspace().setSelectedBrowserIDs({ "r23" });
        // One selected clip gives a menu with Copy Path alone, which puts the clip's full path on
        // the clipboard.
        QMenu *menu = table->makeContextMenu(&window.view);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Copy Path"));
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/Volumes/Sound/Day 01/Interview (mix).wav"));

        QTemporaryDir folder;
        // In this document the event clip nopath has no src, so Copy Path leaves the clipboard
        // empty, replacing the path copied before.
        writeBytes(std::filesystem::path(folder.path().toStdString()) / "n.fcpxml",
                   "<fcpxml version=\"1.11\"><resources><asset id=\"a\"/><asset id=\"nopath\" name=\"x\"/></resources><library><event>"
                   "<asset-clip ref=\"nopath\"/><project><sequence><spine><asset-clip ref=\"a\"/></spine></sequence></project></event></library></fcpxml>");
        window.view.openFile(std::filesystem::path(folder.path().toStdString()) / "n.fcpxml");
        window.workspace().setSelectedBrowserIDs({ "nopath" });
        QMenu *empty = table->makeContextMenu(&window.view);
        empty->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void projectOnlyExportShowsTheGuideInTheEventColumn()
    {
        Window window;
        // A project-only export has no event clips: the event column shows its guide instead of
        // the replacement button, while the project table stays.
        window.view.openFile(fixture("project-only.fcpxml"));
        QVERIFY(child<QWidget>(&window.view, "eventColumnGuide")->isVisible());
        QVERIFY(!child(&window.view, "setReplacementButton")->isVisible());
        QVERIFY(window.view.findChild<AssetTablesPanel *>()->projectTable()->isVisible());
    }

    void helpPopoverFollowsItsFlag()
    {
        Window window;
        window.view.openFile(fixture("event-export.fcpxml"));
        auto *help = child(&window.view, "timecodeHelpButton");
        // The help button must have an accessible name.
        QVERIFY(!help->accessibleName().isEmpty());
        auto *popover = window.view.findChild<AssetTablesPanel *>()->helpPopover();
        // Clicking help sets showTCHelp in the workspace and shows the popover; hiding the popover
        // clears the flag again.
        help->click();
        QVERIFY(window.workspace().showTCHelp());
        QVERIFY(popover->isVisible());
        popover->hide(); // a click elsewhere
        QVERIFY(!window.workspace().showTCHelp());

        auto *option = child(&window.view, "timecodeFixCheckBox");
        // The timecode repair option starts checked; the box writes to the workspace and follows
        // it back.
        QVERIFY(option->isChecked());
        option->click();
        QVERIFY(!window.workspace().repairTimecode());
        window.workspace().setRepairTimecode(true);
        QVERIFY(option->isChecked());
    }

    // While a folder is read the bar above the event table says which and how far, and Cancel
    // stops it; its files then fill the event table of a project-only export, marked on disk.
    void mediaFolderScanShowsProgressAndFilesOnDisk()
    {
        Window window;
        QTemporaryDir folder;
        // The fixture is copied into the temporary folder, beside the Card A media folder made
        // below.
        writeBytes(std::filesystem::path(folder.path().toStdString()) / "Shoot.fcpxml", readBytes(fixture("offline-shoot.fcpxml")));
        window.view.openFile(std::filesystem::path(folder.path().toStdString()) / "Shoot.fcpxml");
        const std::filesystem::path media = std::filesystem::path(folder.path().toStdString()) / "Card A";
        // ffmpeg writes one second of test picture with timecode 10:00:00:00 as ProRes into Card
        // A, named A001C003.mov.
        const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 1 -timecode 10:00:00:00 "
                                 "-c:v prores_ks -profile:v 0 '" + (media / "A001C003.mov").string() + "'";
        std::filesystem::create_directories(media);
        QCOMPARE(std::system(make.c_str()), 0);

        auto *panel = window.view.findChild<AssetTablesPanel *>();
        auto *bar = child<QWidget>(&window.view, "mediaScanBar");
        // isVisibleTo checks visibility relative to the view, whether or not the window is shown.
        QVERIFY(bar && !bar->isVisibleTo(&window.view));
        // With background work held, the scan starts and waits, so the bar can be seen while it
        // runs.
        window.services.holdBackground = true;
        window.workspace().media().addMediaFolder(media);
        QVERIFY(bar->isVisibleTo(&window.view));
        QCOMPARE(child<ElidedLabel>(&window.view, "mediaScanText")->fullText(), QStringLiteral("Looking for media in \u201CCard A\u201D\u2026"));
        // Cancel hides the bar at once; running the held work and its posted results afterwards
        // adds no row, so a cancelled scan's result is dropped.
        QTest::mouseClick(child(&window.view, "cancelMediaScanButton"), Qt::LeftButton);
        QVERIFY(!bar->isVisibleTo(&window.view));
        window.services.runBackground();
        window.services.runPosted();
        QCOMPARE(panel->eventTable()->model()->rowCount(), 0);

        window.services.holdBackground = false;
        // With background work no longer held, the rows are counted right after addMediaFolder
        // without polling, so the scan has finished by then.
        window.workspace().media().addMediaFolder(media);
        QAbstractItemModel *events = panel->eventTable()->model();
        QCOMPARE(events->rowCount(), 1);
        // The file found is marked as on disk with its folder's name, and the filter count reads 1
        // of 1.
        QCOMPARE(events->index(0, 1).data(AssetTableModel::UsedInRole).toString(), QStringLiteral("on disk \u00B7 Card A"));
        QVERIFY2(panel->eventTable()->isVisible(), "not the guide of a project-only export");
        QCOMPARE(child<QLabel>(&window.view, "browserFilterCount")->text(), QStringLiteral("1 of 1"));
    }

    // "Change Media Folder…" proposes the offline media's folder; the preview follows the typed
    // folder, lists each file with its state, and a file that does not fit changes only once it
    // is ticked (Space on its row); the change is then kept as a result.
    void changeMediaFolderSheet()
    {
        Window window;
        // The fixture's missing media lie under /Volumes/Gone, which the sheet proposes as the
        // folder to change from.
        window.view.openFile(fixture("offline-shoot.fcpxml"));
        QTemporaryDir moved;
        // moved holds a file named like one of the missing clips, whose bytes are not media.
        writeBytes(std::filesystem::path(moved.path().toStdString()) / "A001C003.mov", "stand-in");
        window.workspace().openRemap();
        RemapSheet *sheet = nullptr;
        // Polls up to 100 times, 10 ms apart, for the sheet to appear.
        for (int i = 0; i < 100 && !(sheet = window.view.findChild<RemapSheet *>()); ++i)
            QTest::qWait(10);
        QVERIFY(sheet);
        QCOMPARE(child<QLineEdit>(sheet, "remapFromField")->text(), QStringLiteral("/Volumes/Gone"));
        // Change stays disabled and the file list hidden until a new folder is given.
        QVERIFY(!child(sheet, "remapChangeButton")->isEnabled());
        auto *files = child<QTreeWidget>(sheet, "remapFiles");
        QVERIFY(!files->isVisibleTo(sheet));
        // Typed, not left: the preview follows once the keys pause.
        auto *to = child<QLineEdit>(sheet, "remapToField");
        to->setFocus();
        // Typing the path key by key keeps focus in the field; the workspace's request takes the
        // folder once typing pauses, hence the polling.
        QTest::keyClicks(to, moved.path());
        QVERIFY(to->hasFocus());
        QTRY_COMPARE(window.workspace().remapRequest()->to, moved.path().toStdString());
        // Of the two media files only A001C003.mov is in the new folder, and it does not fit its
        // clips; Scène 1.wav is missing.
        QTRY_COMPARE(child<QLabel>(sheet, "remapPreview")->text(),
                     QStringLiteral("1 of 2 media files are at the new place. Not there: \u201CSc\u00E8ne 1.wav\u201D. They keep their old "
                                    "place. 1 file does not fit its clips and keeps its old place unless you tick it."));
        QVERIFY(files->isVisibleTo(sheet));
        QCOMPARE(files->topLevelItemCount(), 2);
        QTreeWidgetItem *standIn = files->topLevelItem(0);
        // Row 0 is A001C003.mov: column 2 shows the new folder's name, column 3 why it does not
        // fit, the tooltip its old path, and it starts unticked.
        QCOMPARE(standIn->text(1), QStringLiteral("A001C003.mov"));
        QCOMPARE(standIn->text(2), QFileInfo(moved.path()).fileName());
        QVERIFY(standIn->text(3).startsWith("Does not fit: cannot be read as media"));
        QVERIFY(standIn->toolTip(1).contains(QStringLiteral("Was: /Volumes/Gone/A001C003.mov")));
        QCOMPARE(standIn->checkState(0), Qt::Unchecked);
        // Row 1 is missing: it cannot be ticked and shows no mark, as it keeps its old place.
        QCOMPARE(files->topLevelItem(1)->text(3), QStringLiteral("Not there"));
        QVERIFY(!(files->topLevelItem(1)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(files->topLevelItem(1)->text(0), QString()); // keeps its old place: no mark
        QVERIFY(child<QLabel>(sheet, "remapDetail")->text().endsWith("Tick it to change it anyway."));
        // With nothing to change yet, Change stays disabled.
        QVERIFY(!child(sheet, "remapChangeButton")->isEnabled());

        files->setFocus();
        files->setCurrentItem(standIn);
        // Space on the current row ticks it, which the workspace keeps as isAccepted for the first
        // source; the row then reads "Changes anyway" and Change becomes enabled.
        QTest::keyClick(files, Qt::Key_Space);
        QTRY_VERIFY(window.workspace().remapRequest()->preview->sources[0].isAccepted);
        QVERIFY(files->topLevelItem(0)->text(3).startsWith("Changes anyway: "));
        QCOMPARE(files->topLevelItem(0)->checkState(0), Qt::Checked);
        QVERIFY(child(sheet, "remapChangeButton")->isEnabled());
        QVERIFY(child(sheet, "remapAllowMissing")->isEnabled());
        // Clicking Change closes the request, leaves an unsaved result and raises Relink Complete.
        QTest::mouseClick(child(sheet, "remapChangeButton"), Qt::LeftButton);
        QVERIFY(!window.workspace().remapRequest());
        QVERIFY(window.workspace().hasUnsavedResult());
        QVERIFY(waitForAlert(window.view, "Relink Complete"));
        // The change list counts what happened: a folder change points no element anew.
        window.workspace().setShowChanges(true);
        QTRY_VERIFY(window.view.changesSheet());
        QVERIFY(child<QLabel>(window.view.changesSheet(), "changesSummary")->text().startsWith("1 media file looked for in a new folder, since"));
    }
};

QTEST_MAIN(tst_Panels)
#include "tst_panels.moc"

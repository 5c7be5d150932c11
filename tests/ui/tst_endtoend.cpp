// The real application, started with a file argument: relink two clips, save through the real
// save dialog, and compare the saved bytes with the input outside the rewritten values.

#include "uitestsupport.h"

#include "mainwindow.h"
#include "quorvaneapp.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {
std::filesystem::path inputFile;
QuorvaneApp *application = nullptr;
}

// Its three slots run in the order declared against the one application built in main, sharing its
// main window, so each test starts from what the one before left.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void relinkAndSaveGivesTheInputWithOnlyTheRewrittenValues()
    {
        // QTRY_COMPARE polls until the file given on the command line in main has been loaded,
        // before anything else is checked.
        ContentView *view = application->mainWindow()->contentView();
        QTRY_COMPARE(view->workspace().fcpDoc().projectName(), std::string("Edit 1"));
        QVERIFY(application->mainWindow()->isVisible());

        // Pair A001C004 (start 3600 s) with its original (start 3603.6 s) by hand, and run the queue.
        view->workspace().setSelectedProjectIDs({ "r11" });
        view->workspace().setSelectedBrowserIDs({ "r22" });
        // The add button pairs the current selections, r11 in the project table and r22 in the
        // browser; running the queue then raises the Relink Complete alert, whose Save XML button
        // starts the save.
        child(view, "addPairButton")->click();
        child(view, "executeQueueButton")->click();
        QMessageBox *done = nullptr;
        QTRY_VERIFY((done = view->alert("Relink Complete")));
        QAbstractButton *save = nullptr;
        for (QAbstractButton *button : done->buttons())
            if (button->text() == "Save XML")
                save = button;
        QVERIFY(save);
        save->click();

        QFileDialog *dialog = nullptr;
        // The save dialog is found as a child of the main window; selecting a file and invoking
        // its accept slot through the meta-object acts as a user confirming it.
        QTRY_VERIFY((dialog = application->mainWindow()->findChild<QFileDialog *>()));
        // QTemporaryDir removes the folder and the saved file when the test returns.
        QTemporaryDir folder;
        const QString target = folder.filePath("Relinked.fcpxml");
        dialog->selectFile(target);
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_VERIFY(QFile::exists(target));

        // expected is the input's own bytes with only the two clip elements of r11 rewritten, so
        // any other byte the save changes fails the comparison.
        std::string expected = readBytes(inputFile);
        for (const char *element : { "<video ref=\"r11\" offset=\"3601s\" start=\"3601s\"", "<audio ref=\"r11\" lane=\"-1\" offset=\"3601s\" start=\"3601s\"" }) {
            // Each element changes in two places: its ref moves from r11 to r22, and the last
            // "3601s", its start, moves by the 3.6 s between the two media starts, 3601 + 3.6 =
            // 3604.6 s, written as 18023/5 s; the offset, the first "3601s", keeps its place on
            // the timeline.
            std::string after = element;
            after.replace(after.find("r11"), 3, "r22");
            after.replace(after.rfind("3601s"), 5, "18023/5s");
            // The first occurrence of each element in the input is the one replaced.
            expected.replace(expected.find(element), std::string(element).size(), after);
        }
        QCOMPARE(readBytes(target.toStdString()), expected);
        // A save clears the window's modified mark, so quitting afterwards has nothing to ask
        // about.
        QVERIFY2(!application->mainWindow()->isWindowModified(), "saved: nothing to lose");
    }

    void openAcceptsABundleByItsPathAndRefusesOtherFiles()
    {
        MainWindow *window = application->mainWindow();
        ContentView *view = window->contentView();
        QTemporaryDir folder;
        const std::filesystem::path bundle = std::filesystem::path(folder.path().toStdString()) / "Cut.fcpxmld";
        writeBytes(bundle / "Info.fcpxml", readBytes(inputFile));
        // The previous test's document is still open; closing it means the project name checked
        // below can only come from the bundle.
        view->workspace().closeDocument();

        window->findChild<QAction *>("openAction")->trigger();
        QFileDialog *dialog = nullptr;
        // The open dialog is found by its object name and given the bundle folder's own path, not
        // the Info.fcpxml inside it.
        QTRY_VERIFY((dialog = window->findChild<QFileDialog *>("openDialog")));
        dialog->selectFile(QString::fromStdString(bundle.string()));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_COMPARE(view->workspace().fcpDoc().projectName(), std::string("Edit 1"));

        // No cut.xml is ever written into the folder, so opening it ends in the Load Error alert.
        window->openFile(std::filesystem::path(folder.path().toStdString()) / "cut.xml");
        QTRY_VERIFY(view->alert("Load Error"));
        QCOMPARE(view->workspace().fcpDoc().projectName(), std::string("Edit 1")); // a refused file leaves the open one
        // Clearing the load error removes what the refusal left, so the next test starts without
        // it.
        view->workspace().setLoadError(std::nullopt);
    }

    // The title names the open file and marks an unsaved result; quitting asks first, Cancel
    // (also Escape) keeps the window, Discard lets it close, once a queue not relinked is let go.
    void theTitleMarksAnUnsavedResultAndQuittingAsks()
    {
        MainWindow *window = application->mainWindow();
        ContentView *view = window->contentView();
        // Reopening the input gives a fresh document with no unsaved result, whatever the earlier
        // tests left.
        window->openFile(inputFile);
        QTRY_COMPARE(view->workspace().fcpDoc().projectName(), std::string("Edit 1"));
        // Qt shows "[*]" as an asterisk only while the window is marked modified; right after
        // opening it is not.
        QCOMPARE(window->windowTitle(), QStringLiteral("event-export.fcpxml[*] \u2014 Quorvane"));
        QVERIFY(!window->isWindowModified());

        // Relinking asset 0 to asset 4 straight through the workspace makes an unsaved result; the
        // success alert it would raise is then switched off.
        view->workspace().executeQueue({ MatchPair(view->workspace().fcpDoc().assets()[0], view->workspace().fcpDoc().assets()[4]) });
        view->workspace().setShowSuccessAlert(false);
        QVERIFY(window->isWindowModified());

        window->findChild<QAction *>("quitAction")->trigger();
        QMessageBox *question = nullptr;
        QTRY_VERIFY((question = view->alert("Save the relinked XML before quitting?")));
        // Escape on this question acts as Cancel: the question goes and the window stays.
        QTest::keyClick(question, Qt::Key_Escape);
        QTRY_VERIFY(!view->alert("Save the relinked XML before quitting?"));
        QVERIFY(window->isVisible());

        // A pair queued and not relinked is asked about next; Escape keeps the window.
        const auto &assets = view->workspace().fcpDoc().assets();
        view->workspace().tryAddToQueue(assets[1], assets[6]); // r11 to r22, both 25 fps
        QCOMPARE(view->workspace().queue().size(), size_t(1));
        // answer waits for the alert with the given title and clicks its button with the given
        // text; a QTRY_VERIFY failure inside returns only from the lambda.
        auto answer = [&](const QString &title, const QString &button) {
            QMessageBox *box = nullptr;
            QTRY_VERIFY((box = view->alert(title)));
            for (QAbstractButton *candidate : box->buttons())
                if (candidate->text() == button)
                    candidate->click();
        };
        window->findChild<QAction *>("quitAction")->trigger();
        // Discarding the result still leaves the queued pair, so a second question follows.
        answer("Save the relinked XML before quitting?", "Discard");
        QMessageBox *queued = nullptr;
        QTRY_VERIFY((queued = view->alert("Quit without relinking the queued pair?")));
        QVERIFY(queued->button(QMessageBox::Save) == nullptr);
        QTest::keyClick(queued, Qt::Key_Escape);
        QTRY_VERIFY(!view->alert("Quit without relinking the queued pair?"));
        QVERIFY(window->isVisible());

        // The whole sequence, Discard then Quit, lets the window close.
        window->findChild<QAction *>("quitAction")->trigger();
        answer("Save the relinked XML before quitting?", "Discard");
        answer("Quit without relinking the queued pair?", "Quit");
        QTRY_VERIFY(!window->isVisible());
    }
};

int main(int, char **argv)
{
    // The offscreen platform must be set before the application object exists, so the tests run
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    inputFile = fixture("event-export.fcpxml");
    std::string file = inputFile.string();
    // The application gets the program name and the fixture's path, as if started with a file; Qt
    // needs argc and argv valid for the application's lifetime, so file and arguments live in
    // main's scope.
    char *arguments[] = { argv[0], file.data(), nullptr };
    int count = 2;
    QuorvaneApp app(count, arguments);
    application = &app;
    app.start();
    tst_EndToEnd test;
    // QTest gets only the program name, so the file path is not taken as a test function name.
    return QTest::qExec(&test, 1, argv);
}

#include "tst_endtoend.moc"

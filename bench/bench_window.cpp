// The window at scale, offscreen: opening a large export, and a keystroke in a table's filter
// with 20,000 assets loaded, each until the window has been laid out and painted again.

#include "assettables.h"
#include "assettableview.h"
#include "contentview.h"
#include "documentgenerator.h"
#include "fcpxmldocument.h"
#include "filterfield.h"
#include "platformservices.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

using namespace Quorvane;

namespace {

struct NoServices : PlatformServices
{
    void showSavePanel(const std::string &, const std::filesystem::path &, std::function<void(std::optional<std::filesystem::path>)>) override { }
    void showReportSavePanel(const std::string &, const std::filesystem::path &, std::function<void(std::optional<std::filesystem::path>)>) override { }
    std::optional<std::string> writeFile(const std::filesystem::path &, const std::string &) override { return {}; }
    void openURL(const std::string &) override { }
};

// A generated export written to a file of folder.
std::string writtenExport(const QTemporaryDir &folder, const GeneratedDocumentShape &shape)
{
    const std::string path = folder.filePath("large.fcpxml").toStdString();
    std::ofstream(path) << generateDocument(shape);
    return path;
}

void BM_WindowFilterKeystroke(benchmark::State &state)
{
    QTemporaryDir folder;
    const std::string path = writtenExport(folder, { 40, 10000, 10000, 20000, 16, 9 });
    NoServices services;
    ContentView view(services);
    view.resize(1250, 800);
    view.show();
    view.openFile(path);
    QApplication::processEvents();
    QLineEdit *filter = view.findChild<AssetTablesPanel *>()->projectFilter()->edit();
    const QString typed = QStringLiteral("a001c12");
    int letter = 0;
    for (auto _ : state) {
        filter->setText(typed.left(1 + letter++ % typed.size()));
        view.repaint(); // layout and paint now, as the next frame would
        QApplication::processEvents();
    }
    state.counters["assets"] = 20000;
}

// Opening the large generated export (91 MB, 20,000 assets) in the window until it has been
// painted, against loading the same file without a window.
void BM_WindowOpenLargeExport(benchmark::State &state)
{
    QTemporaryDir folder;
    const std::string path = writtenExport(folder, { 40, 10000, 10000, 60000, 2800, 1 });
    NoServices services;
    ContentView view(services);
    view.resize(1250, 800);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        view.openFile(path);
        view.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        view.workspace().closeDocument();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_Reference_LoadLargeExport(benchmark::State &state)
{
    QTemporaryDir folder;
    const std::string path = writtenExport(folder, { 40, 10000, 10000, 60000, 2800, 1 });
    for (auto _ : state) {
        FCPXMLDocument document;
        document.load(path);
        benchmark::DoNotOptimize(document.assets().data());
    }
}

} // namespace

BENCHMARK(BM_WindowOpenLargeExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Reference_LoadLargeExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WindowFilterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

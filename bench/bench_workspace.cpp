// The workspace's per-redraw work on a document of 20,000 assets.

#include "documentgenerator.h"
#include "workspace.h"

#include <benchmark/benchmark.h>

using namespace Quorvane;

namespace {

class NoServices : public PlatformServices
{
public:
    void showSavePanel(const std::string &, const std::filesystem::path &, std::function<void(std::optional<std::filesystem::path>)>) override { }
    void showReportSavePanel(const std::string &, const std::filesystem::path &, std::function<void(std::optional<std::filesystem::path>)>) override { }
    std::optional<std::string> writeFile(const std::filesystem::path &, const std::string &) override { return std::nullopt; }
    void openURL(const std::string &) override { }
};

struct Fixture
{
    NoServices services;
    Workspace workspace { services };
    Fixture()
    {
        // 10,000 project assets and 10,000 event assets.
        workspace.fcpDoc().loadData(generateDocument({ 40, 10000, 10000, 20000, 16, 9 }));
    }
};

Fixture &fixture()
{
    static Fixture shared;
    return shared;
}

void BM_SortedProjectAssets_TimelineOrder(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    w.setTimelineMode(TimelineSortMode::chronological);
    w.setProjectSortOrder({});
    for (auto _ : state)
        benchmark::DoNotOptimize(w.sortedProjectAssets().size());
}

void BM_SortedProjectAssets_OfflineFirst(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    w.setTimelineMode(TimelineSortMode::status);
    w.setProjectSortOrder({});
    for (auto _ : state)
        benchmark::DoNotOptimize(w.sortedProjectAssets().size());
    w.setTimelineMode(TimelineSortMode::chronological);
}

void BM_SortedProjectAssets_ByDuration(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    w.setProjectSortOrder({ { AssetAttribute::durationFrames, false } });
    for (auto _ : state)
        benchmark::DoNotOptimize(w.sortedProjectAssets().size());
    w.setProjectSortOrder({});
}

void BM_SortedBrowserAssets_ByName(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.sortedBrowserAssets().size());
}

// One keystroke in a filter field: the table's rows again, narrowed, for each of 10,000 project
// and 10,000 event assets (the typed text grows as an editor types "a001c12").
void BM_FilterKeystroke(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    const std::string typed = "a001c12";
    size_t shown = 0;
    size_t letter = 0;
    for (auto _ : state) {
        const std::string text = typed.substr(0, 1 + letter++ % typed.size());
        w.setProjectFilter(text);
        w.setBrowserFilter(text);
        shown = w.sortedProjectAssets().size() + w.sortedBrowserAssets().size();
        benchmark::DoNotOptimize(shown);
    }
    w.setProjectFilter({});
    w.setBrowserFilter({});
    state.counters["assets"] = 20000;
}

// The queue's plan is kept until the queue, the option or the tree changes; each round changes the
// option, so each asks for a new plan of 1,000 pairs.
void BM_QueueHasHardBlock_1000Pairs(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    w.clearQueue();
    const auto targets = w.fcpDoc().projectAssets();
    const auto candidates = w.fcpDoc().eventOnlyAssets();
    // Queued as they come, blocked or not: the plan judges them all the same.
    for (size_t i = 0; w.queue().size() < 1000; ++i)
        w.confirmPendingPair(MatchPair(targets[i % targets.size()], candidates[(i * 7) % candidates.size()]));
    state.counters["queued"] = static_cast<double>(w.queue().size());
    for (auto _ : state) {
        w.setRepairTimecode(!w.repairTimecode());
        benchmark::DoNotOptimize(w.queueHasHardBlock());
    }
}

void BM_TryAddToQueue_With1000Queued(benchmark::State &state)
{
    Workspace &w = fixture().workspace;
    // A new pair joins (the repetition test walks the queue, warnings are asked) and leaves.
    const MediaAsset source = w.queue().front().source;
    const MediaAsset replacement = w.queue().front().source;
    for (auto _ : state) {
        w.tryAddToQueue(source, replacement);
        w.removeFromQueue(w.queue().back().id);
    }
    state.counters["queued"] = static_cast<double>(w.queue().size());
}

} // namespace

BENCHMARK(BM_SortedProjectAssets_TimelineOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedProjectAssets_OfflineFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedProjectAssets_ByDuration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedBrowserAssets_ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueHasHardBlock_1000Pairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TryAddToQueue_With1000Queued)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

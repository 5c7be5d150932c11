// Benchmarks of the core on generated documents shaped like Final Cut Pro exports. Each figure
// has its reference next to it: loading and a relink batch against copying the bytes.

#include "matching.h"
#include "documentgenerator.h"
#include "fcpxmldocument.h"
#include "relinkqueue.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>

using namespace Quorvane;

namespace {

GeneratedDocumentShape shapeFor(int size)
{
    switch (size) {
    case 0: return { 40, 200, 200, 1000, 2800, 1 };       // about 1.3 MB
    case 1: return { 40, 2000, 2000, 6000, 2800, 1 };     // about 13 MB
    default: return { 40, 10000, 10000, 60000, 2800, 1 }; // about 100 MB, 120,000 clip elements
    }
}

const std::string &document(int size)
{
    static std::map<int, std::string> cache;
    auto found = cache.find(size);
    if (found == cache.end())
        found = cache.emplace(size, generateDocument(shapeFor(size))).first;
    return found->second;
}

void setBytes(benchmark::State &state, const std::string &bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_Load(benchmark::State &state)
{
    const std::string &bytes = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FCPXMLDocument loaded;
        loaded.loadData(bytes);
        benchmark::DoNotOptimize(loaded.assets().data());
    }
    setBytes(state, bytes);
}

// Loading with many compound and multicam clips: each `media` is reached once, so the time
// grows with the document, not with the depth of nesting.
void BM_LoadCompoundClips(benchmark::State &state)
{
    const int compounds = static_cast<int>(state.range(0));
    GeneratedDocumentShape shape { 40, 2000, 2000, 6000, 16, 1 };
    shape.compoundClips = compounds;
    const std::string bytes = generateDocument(shape);
    size_t used = 0;
    for (auto _ : state) {
        FCPXMLDocument loaded;
        loaded.loadData(bytes);
        used = loaded.usedAssetIDs().size();
        benchmark::DoNotOptimize(used);
    }
    state.counters["compounds"] = compounds;
    state.counters["usedAssets"] = static_cast<double>(used);
    state.SetComplexityN(static_cast<int64_t>(bytes.size()));
    setBytes(state, bytes);
}

std::vector<MatchPair> thousandPairs(const FCPXMLDocument &loaded)
{
    const auto targets = loaded.projectAssets();
    const auto candidates = loaded.eventOnlyAssets();
    std::vector<MatchPair> pairs;
    std::mt19937 random(5);
    for (int i = 0; i < 1000; ++i)
        pairs.emplace_back(targets[random() % targets.size()], candidates[random() % candidates.size()]);
    return pairs;
}

// A queue of 1,000 pairs, as the window and quorvane-cli run it: the plan (every pair's findings,
// the coverage of every use, every value to write), the write into the tree and the bytes.
void BM_PlanAndWrite1000(benchmark::State &state)
{
    const std::string &bytes = document(static_cast<int>(state.range(0)));
    size_t findings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<FCPXMLDocument>();
        loaded->loadData(bytes);
        auto pairs = thousandPairs(*loaded);
        state.ResumeTiming();
        const RelinkRun run = runRelink(*loaded, std::move(pairs), RelinkOptions {});
        const std::string written = loaded->xmlDoc()->serialise();
        findings = 0;
        for (const auto &warnings : run.plan.warnings)
            findings += warnings.size();
        benchmark::DoNotOptimize(written.data());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["findings"] = static_cast<double>(findings);
    setBytes(state, bytes);
}

// The plan alone, as the window makes it for the queue's cards and buttons.
void BM_Plan1000(benchmark::State &state)
{
    const std::string &bytes = document(static_cast<int>(state.range(0)));
    FCPXMLDocument loaded;
    loaded.loadData(bytes);
    const auto pairs = thousandPairs(loaded);
    for (auto _ : state) {
        const RelinkPlan plan = planRelink(loaded, pairs, RelinkOptions {});
        benchmark::DoNotOptimize(plan.values.data());
    }
}

void BM_Reference_CopyBytes(benchmark::State &state)
{
    const std::string &bytes = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string copy = bytes;
        benchmark::DoNotOptimize(copy.data());
    }
    setBytes(state, bytes);
}

// Matching n offline targets against n candidates: every name taken apart once, candidates found
// through an index by name, evidence (timecode, length, format) only for those.
void BM_MatchTargets(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    FCPXMLDocument loaded;
    loaded.loadData(generateDocument({ 40, n, n, n, 16, 3 }));
    size_t sure = 0;
    size_t choices = 0;
    for (auto _ : state) {
        const MatchResult result = matchTargets(loaded);
        sure = result.pairs.size();
        choices = result.choices.size();
        benchmark::DoNotOptimize(result.pairs.data());
    }
    state.counters["targets"] = n;
    state.counters["sure"] = static_cast<double>(sure);
    state.counters["choices"] = static_cast<double>(choices);
    state.SetComplexityN(n);
}

void BM_Warnings(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    FCPXMLDocument loaded;
    loaded.loadData(generateDocument({ 40, n, n, n, 16, 4 }));
    const auto targets = loaded.projectAssets();
    const auto candidates = loaded.eventOnlyAssets();
    for (auto _ : state) {
        size_t findings = 0;
        for (size_t i = 0; i < static_cast<size_t>(n); ++i)
            findings += pairWarnings(loaded, MatchPair(targets[i % targets.size()], candidates[i % candidates.size()]), RelinkOptions {}).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["pairs"] = n;
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_Load)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadCompoundClips)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
BENCHMARK(BM_PlanAndWrite1000)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Plan1000)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reference_CopyBytes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchTargets)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Warnings)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();

// Scanning a media folder: 1,000 files in card-like subfolders (QuickTime with timecode, MXF,
// AVCHD, broadcast WAV, MP4, DV), made once with the ffmpeg program and copied. The goal is under
// 5 s with the files in the page cache. And a 50 GB file of zeros behind a valid MXF header
// (a pre-allocated or half-copied file), which must be named unreadable within its deadline.

#include "mediascan.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The folder of 1,000 files, made on first use and removed at exit.
const fs::path &mediaFolder()
{
    static const fs::path folder = [] {
        const fs::path root = fs::temp_directory_path() / "quorvane-bench-media";
        fs::remove_all(root);
        fs::create_directories(root / "kinds");
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        const std::pair<const char *, const char *> kinds[] = {
            { "clip.mov", "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 2 -timecode 10:00:00:00 "
                          "-c:v prores_ks -profile:v 0 -c:a pcm_s16le -ac 2" },
            { "clip.mxf", "-f lavfi -i testsrc=size=320x240:rate=25 -t 1 -timecode 02:00:00:00 -c:v mpeg2video -f mxf" },
            { "sound.wav", "-f lavfi -i sine=sample_rate=48000 -t 1 -write_bext 1 -metadata time_reference=172800000" },
            { "phone.mp4", "-f lavfi -i testsrc=size=320x240:rate=30 -t 1 -c:v libx264 -pix_fmt yuv420p" },
            { "avchd.mts", "-f lavfi -i testsrc=size=1920x1080:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -t 1 "
                           "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a ac3 -f mpegts" },
            { "tape.dv", "-f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 -target pal-dv" },
        };
        for (const auto &[name, arguments] : kinds) {
            const std::string command = ffmpeg + arguments + " '" + (root / "kinds" / name).string() + "'";
            if (std::system(command.c_str()) != 0)
                std::abort();
        }
        for (int i = 0; i < 1000; ++i) {
            const auto &[name, arguments] = kinds[i % std::size(kinds)];
            const fs::path card = root / "Shoot" / ("Card " + std::to_string(i / 100));
            fs::create_directories(card);
            const fs::path kind(name);
            fs::copy_file(root / "kinds" / kind, card / ("C" + std::to_string(i) + kind.extension().string()));
        }
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / "quorvane-bench-media"); });
        return root / "Shoot";
    }();
    return folder;
}

void BM_ScanMediaFolder1000(benchmark::State &state)
{
    const fs::path &folder = mediaFolder();
    const std::atomic<bool> never = false;
    size_t files = 0;
    for (auto _ : state) {
        const Quorvane::MediaScan scan = Quorvane::scanMediaFolders({ folder }, {}, never);
        files = scan.files.size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ScanMediaFolder1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 GB of zeros (a sparse file: no disk is taken) behind a valid MXF header, probed with the
// scan's deadline: the time until it is named "took too long to read".
void BM_HeaderThenZeros50GB(benchmark::State &state)
{
    const fs::path folder = fs::temp_directory_path() / "quorvane-bench-zeros";
    fs::create_directories(folder);
    const fs::path header = folder / "header.mxf";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 1 -c:v mpeg2video -f mxf '"
            + header.string() + "'";
    if (std::system(command.c_str()) != 0)
        std::abort();
    const fs::path zeros = folder / "Preallocated.mxf";
    fs::copy_file(header, zeros, fs::copy_options::overwrite_existing);
    fs::resize_file(zeros, 60000);
    fs::resize_file(zeros, uintmax_t(50) << 30);
    bool named = false;
    for (auto _ : state) {
        const Quorvane::ProbeResult result = Quorvane::probeMediaFile(zeros);
        named = result.failure && result.failure->reason.find("took too long") != std::string::npos;
    }
    state.counters["namedUnreadable"] = named ? 1 : 0;
    state.counters["deadlineSeconds"] = static_cast<double>(Quorvane::ProbeLimits().deadline.count()) / 1000;
    fs::remove_all(folder);
}
BENCHMARK(BM_HeaderThenZeros50GB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

// Scanning a media folder: 1,000 files in card-like subfolders (QuickTime with timecode, MXF,
// broadcast WAV, MP4), made once with the ffmpeg program and copied. The goal is under 10 s.

#include "mediascan.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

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
        };
        for (const auto &[name, arguments] : kinds) {
            const std::string command = ffmpeg + arguments + " '" + (root / "kinds" / name).string() + "'";
            if (std::system(command.c_str()) != 0)
                std::abort();
        }
        for (int i = 0; i < 1000; ++i) {
            const auto &[name, arguments] = kinds[i % 4];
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

} // namespace

BENCHMARK_MAIN();

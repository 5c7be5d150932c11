// Content matching against its reference: a folder of 100 camera files (10 s, 1080p H.264 with a
// half-second GOP and sound) and 10 offline targets whose proxies (scaled, trimmed, renamed, no
// timecode) can be read. Printed beside decoding every candidate once (`ffmpeg -i FILE -f null -`,
// the reference) and a second run with the cache. Goals: the first run at most 0.3x the
// reference, the second at most 0.2x the first.

#include "contentjudge.h"
#include "fcpxmldocument.h"
#include "fileurl.h"
#include "matching.h"
#include "mediascan.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace Quorvane;

namespace {

// Measures on steady_clock, so changes to the system clock during a run do not skew the timings.
double seconds(const std::chrono::steady_clock::time_point &since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Stops the whole benchmark at the first failing command, because every later figure depends on
// the files that command makes.
void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

} // namespace

int main()
{
    // The folder is removed first so that files or a cache left by an interrupted run cannot
    // change the counts or timings.
    const fs::path root = fs::temp_directory_path() / "quorvane-bench-content";
    const fs::path cards = root / "Cards";
    const fs::path proxies = root / "Proxies";
    fs::remove_all(root);
    fs::create_directories(proxies);
    // -nostdin keeps ffmpeg from reading the terminal, -y overwrites outputs, and -v error prints
    // only errors.
    const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
    // 20 shots, each on 5 cards (the same takes copied, as cards are backed up twice and more),
    // each at its own place of the Mandelbrot set.
    std::printf("making 100 camera files…\n");
    for (int shot = 0; shot < 20; ++shot) {
        // Shot s is made as Card 0/C(1000+s).MP4, so shot 3 is C1003.MP4. Its copies on cards 1 to
        // 4 are named C(2000+card*100+s), so card 2 of shot 3 is C2203.MP4, and names never link
        // copies.
        const fs::path first = cards / "Card 0" / ("C" + std::to_string(1000 + shot) + ".MP4");
        fs::create_directories(first.parent_path());
        char place[96];
        // Completes the start_x value and adds start_y, so each shot's picture starts at its own
        // point. Shot 0 starts at -0.74530, 0.11270 and shot 1 at -0.72620, 0.12600. Each shot
        // also gets its own noise seed.
        std::snprintf(place, sizeof place, "%.5f:start_y=%.5f", -0.7453 + 0.0191 * shot, 0.1127 + 0.0133 * shot);
        // end_pts=250 at r=25 stretches the zoom over the 10 s clip. -g 12 puts a keyframe every
        // 0.48 s.
        run(ffmpeg + "-f lavfi -i mandelbrot=s=480x270:r=25:start_scale=0.05:end_scale=0.0005:end_pts=250:start_x="
            + place + " -f lavfi -i anoisesrc=color=pink:r=48000:seed=" + std::to_string(shot + 1)
            + " -t 10 -vf scale=1920:1080 -c:v libx264 -preset ultrafast -g 12 -pix_fmt yuv420p -c:a aac '" + first.string() + "'");
        for (int card = 1; card < 5; ++card) {
            const fs::path copy = cards / ("Card " + std::to_string(card)) / ("C" + std::to_string(2000 + card * 100 + shot) + ".MP4");
            fs::create_directories(copy.parent_path());
            // copy_file throws if the destination exists; the earlier remove_all means it never
            // does here.
            fs::copy_file(first, copy);
        }
    }
    std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\" width=\"480\" height=\"270\"/>\n";
    std::string timeline;
    for (int target = 0; target < 10; ++target) {
        const fs::path proxy = proxies / ("Transcode " + std::to_string(target) + ".mp4");
        // Target t is cut from shot 2t on Card 0 (target 3 from C1006.MP4), starting 2 s in, 6 s
        // long and scaled to 480x270. Its content therefore matches five candidates, none of which
        // shares its name, start or size.
        run(ffmpeg + "-ss 2 -i '" + (cards / "Card 0" / ("C" + std::to_string(1000 + target * 2) + ".MP4")).string()
            + "' -t 6 -vf scale=480:270 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac '" + proxy.string() + "'");
        const std::string id = "t" + std::to_string(target);
        // Each asset's original media is at a path this benchmark never creates. Its proxy is the
        // readable file just made, written as a file URL.
        resources += "<asset id=\"" + id + "\" name=\"Transcode " + std::to_string(target)
                + "\" start=\"0s\" duration=\"6s\" hasVideo=\"1\" format=\"r1\" hasAudio=\"1\" audioChannels=\"1\" audioRate=\"48000\">"
                  "<media-rep kind=\"original-media\" src=\"file:///Volumes/Gone/T.mov\"/><media-rep kind=\"proxy-media\" src=\""
                + fileURL(proxy) + "\"/></asset>\n";
        // Target t's clip is placed at t seconds on the spine and uses 1 s of its asset from 1 s
        // in, so every asset is used in the project.
        timeline += "<asset-clip ref=\"" + id + "\" offset=\"" + std::to_string(target) + "s\" start=\"1s\" duration=\"1s\"/>\n";
    }
    FCPXMLDocument document;
    document.loadData("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.11\"><resources>" + resources
                      + "</resources><library><event name=\"E\"><project name=\"P\"><sequence format=\"r1\"><spine>" + timeline
                      + "</spine></sequence></project></event></library></fcpxml>");

    // The reference timing is a full decode of every file under the cards tree, copies included.
    auto begin = std::chrono::steady_clock::now();
    for (const auto &entry : fs::recursive_directory_iterator(cards)) {
        if (entry.is_regular_file())
            run(ffmpeg + "-i '" + entry.path().string() + "' -f null -");
    }
    const double reference = seconds(begin);

    const std::atomic<bool> never = false;
    std::vector<MediaAsset> files;
    // Scanning and building candidates happen before either timed run, so neither figure includes
    // them.
    for (const MediaProbe &probe : scanMediaFolders({ cards }, {}, never).files)
        files.push_back(fileCandidate(probe));
    const fs::path cachePath = root / "fingerprints.sqlite";
    double runs[2] = {};
    size_t sure = 0;
    // Both runs open the same cache file. The cache and comparer are made anew each time, so only
    // what the first run left in the file carries over to the second.
    for (double &time : runs) {
        ContentCache cache(cachePath);
        ContentComparer comparer(&cache, { std::chrono::seconds(30) });
        begin = std::chrono::steady_clock::now();
        const MatchResult match = matchTargets(document, files, contentJudge(comparer));
        time = seconds(begin);
        // The value is overwritten on each run, so the count printed below is the second run's.
        sure = match.pairs.size();
        for (const SurePair &pair : match.pairs)
            std::printf("sure: %s -> %s (%zu alternatives; %s)\n", pair.pair.source.displayName().c_str(),
                        pair.pair.replacement.displayName().c_str(), pair.pair.alternatives.size(), pair.evidence.reason.c_str());
        for (const TargetChoice &choice : match.choices)
            std::printf("left for a choice: %s (%zu candidates)\n", choice.target.displayName().c_str(), choice.candidates.size());
    }
    std::printf("decoding all 100 candidates once (reference): %.2f s\n", reference);
    // Worked through: a 12 s reference and a 3 s first run print 0.25x, which is inside the 0.3x
    // goal.
    std::printf("content matching, 10 targets, first run:       %.2f s (%.2fx the reference; goal 0.3x)\n", runs[0], runs[0] / reference);
    std::printf("content matching, second run with the cache:   %.2f s (%.2fx the first run; goal 0.2x)\n", runs[1], runs[1] / runs[0]);
    std::printf("targets paired surely: %zu of 10 (each shot is on five cards: five candidates alike make a choice)\n", sure);
    // Removing the folder also deletes the cache, so the next run of this benchmark starts without
    // one.
    fs::remove_all(root);
    return 0;
}

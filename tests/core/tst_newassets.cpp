// Relinking to media files on disk: the assets and formats written for them, their ids and
// bytes, reuse across pairs and runs, a file gone before the relink, and real exports relinked
// to generated files that still validate against their DTD.

#include "fcpxmltime.h"
#include "mediafiles.h"
#include "mediascan.h"
#include "relinkqueue.h"

#include <cmath>
#include <cstdio>
#include <set>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

const std::string offlineShoot = readFixture("offline-shoot.fcpxml");

MediaAsset fileOf(const std::string &name)
{
    const ProbeResult result = probeMediaFile(standardMedia() / name);
    EXPECT_TRUE(result.probe) << name;
    return fileCandidate(*result.probe);
}

const MediaAsset &asset(const FCPXMLDocument &document, const std::string &id)
{
    const MediaAsset *found = document.assetWithID(id);
    EXPECT_TRUE(found) << id;
    return *found;
}

std::multiset<std::string> linesOf(const std::string &text)
{
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

} // namespace

// The new format and assets stand last in resources, in Final Cut Pro's attribute order, with
// times on the media's grid and a percent-encoded file URL; the clips name them; nothing else
// changes; the output reads back with the new assets in it.
TEST(NewAssets, RelinkToFilesWritesAssetsAndAFormat)
{
    FCPXMLDocument document;
    document.loadData(offlineShoot);
    const MediaAsset camera = fileOf("Card A/A001C003.mov");
    const MediaAsset sound = fileOf("Sound/Sc\u00e8ne 1.wav");
    const RelinkRun run = runRelink(document, { MatchPair(asset(document, "r2"), camera), MatchPair(asset(document, "r3"), sound) },
                                    RelinkOptions {});
    ASSERT_TRUE(run.isWritten);
    EXPECT_EQ(messagesOf(run.plan.warnings[0]),
              std::vector<std::string> { "Format metadata differs but is defined in XML \u2014 safe to proceed." })
            << "320x240 is not the clip's 1920x1080";
    EXPECT_TRUE(run.plan.warnings[1].empty());

    const std::string folderURL = fileURL(standardMedia().folder());
    const std::string expectedResources = R"(
        <format id="r4" frameDuration="1/25s" width="320" height="240"/>
        <asset id="r5" name="A001C003" start="36000s" duration="2s" hasVideo="1" format="r4" hasAudio="1" videoSources="1" audioSources="1" audioChannels="2" audioRate="48000">
            <media-rep kind="original-media" src=")" + folderURL + R"(/Card%20A/A001C003.mov"/>
        </asset>
        <asset id="r6" name="Scène 1" start="3600s" duration="1s" hasAudio="1" audioSources="1" audioChannels="1" audioRate="48000">
            <media-rep kind="original-media" src=")" + folderURL + R"(/Sound/Sc%C3%A8ne%201.wav"/>
        </asset>
    </resources>)";
    std::string expected = offlineShoot;
    expected.replace(expected.find("\n    </resources>"), 17, expectedResources);
    expected.replace(expected.find("ref=\"r2\" offset"), 8, "ref=\"r5\"");
    expected.replace(expected.find("ref=\"r3\" offset"), 8, "ref=\"r6\"");
    const std::string written = document.xmlDoc()->serialise();
    EXPECT_EQ(written, expected);

    ASSERT_EQ(run.plan.newAssets.size(), 2u);
    EXPECT_EQ(run.plan.newAssets[0].id, "r5");
    EXPECT_EQ(run.changes.front().replacement, "r5");
    EXPECT_EQ(run.changes.front().replacementPath, std::optional(camera.id()));
    ASSERT_EQ(run.changes.size(), 4u) << "two clips and two new assets";
    EXPECT_EQ(run.changes[2].element, "asset");
    EXPECT_EQ(run.changes[2].replacement, "r5");
    EXPECT_EQ(run.count, 2);

    FCPXMLDocument reread;
    reread.loadData(written);
    EXPECT_EQ(asset(reread, "r5").srcPath(), std::optional(camera.id()));
    EXPECT_EQ(asset(reread, "r5").frameDuration(), std::optional<std::string>("1/25s"));
    EXPECT_EQ(reread.usesOf("r6").size(), 1u);
}

// One asset per file, also across runs on one tree; a format with the same rate and size is
// reused; ids never collide with those written before; audio needs no format; a file the
// document has an asset of already is that asset.
TEST(NewAssets, OneAssetPerFileAndFreshIds)
{
    FCPXMLDocument document;
    document.loadData(offlineShoot);
    const MediaAsset camera = fileOf("Card A/A001C003.mov");
    const MatchPair first(asset(document, "r2"), camera);
    const MatchPair again(asset(document, "r2"), camera);
    const auto planned = planNewAssets(document, { first, again });
    ASSERT_EQ(planned.size(), 1u) << "two pairs to one file share its asset";
    ASSERT_TRUE(runRelink(document, { first }, RelinkOptions {}).isWritten);

    const auto later = planNewAssets(document, { MatchPair(asset(document, "r3"), camera),
                                                 MatchPair(asset(document, "r3"), fileOf("Card B/B002C001.mxf")),
                                                 MatchPair(asset(document, "r3"), fileOf("Phone/IMG_0001.mp4")),
                                                 MatchPair(asset(document, "r3"), fileOf("Sound/Sc\u00e8ne 1.wav")) });
    ASSERT_EQ(later.size(), 4u);
    EXPECT_EQ(later[0].id, "r5");
    EXPECT_FALSE(later[0].isNew()) << "the asset the first run added";
    EXPECT_EQ(later[1].id, "r6");
    EXPECT_EQ(later[1].formatID, std::optional<std::string>("r4")) << "same rate and size as the first run's format";
    EXPECT_TRUE(later[1].formatMarkup.empty());
    EXPECT_EQ(later[2].formatID, std::optional<std::string>("r7"));
    EXPECT_EQ(later[2].id, "r8");
    EXPECT_EQ(later[3].formatID, std::nullopt);
    EXPECT_EQ(later[3].id, "r9");

    // Drop-frame media: times over its own 30000 grid, its format's frame duration as the file has it.
    const auto dropFrame = planNewAssets(document, { MatchPair(asset(document, "r3"), fileOf("Card A/Drop Frame 2997.mov")) });
    ASSERT_EQ(dropFrame.size(), 1u);
    EXPECT_NE(dropFrame[0].assetMarkup.find("start=\"107999892/30000s\" duration=\"30030/30000s\""), std::string::npos)
            << dropFrame[0].assetMarkup;
    EXPECT_NE(dropFrame[0].formatMarkup.find("frameDuration=\"1001/30000s\""), std::string::npos);

    // A document whose asset already points at the file relinks to that asset.
    const MediaAsset sound = fileOf("Sound/Sc\u00e8ne 1.wav");
    const std::string gone = "file:///Volumes/Gone/Sc%C3%A8ne%201.wav";
    std::string bytes = offlineShoot;
    bytes.replace(bytes.find(gone), gone.size(), fileURL(sound.id()));
    FCPXMLDocument known;
    known.loadData(bytes);
    const auto existing = planNewAssets(known, { MatchPair(asset(known, "r3"), sound) });
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_EQ(existing[0].id, "r3");
    EXPECT_FALSE(existing[0].isNew());
}

// A file that went away between the scan and the relink blocks it, by name, and so does a file
// whose rate cannot take the clip's place; nothing is written.
TEST(NewAssets, FileGoneBeforeTheRelinkBlocksIt)
{
    {
        FCPXMLDocument document;
        document.loadData(offlineShoot);
        const RelinkRun run = runRelink(document, { MatchPair(asset(document, "r2"), fileOf("Phone/IMG_0001.mp4")) }, RelinkOptions {});
        EXPECT_FALSE(run.isWritten);
        ASSERT_FALSE(run.plan.warnings.front().empty());
        EXPECT_EQ(run.plan.warnings.front().front().kind, WarningKind::frameRate);
        EXPECT_FALSE(document.xmlDoc()->isModified());
    }
    MediaFiles files;
    ASSERT_TRUE(files.make("Gone/A001C003.mov", "-f lavfi -i testsrc=size=320x240:rate=25 -t 1 -timecode 10:00:00:00 -c:v prores_ks -profile:v 0"));
    const MediaAsset file = fileCandidate(*probeMediaFile(files / "Gone/A001C003.mov").probe);
    std::filesystem::remove(files / "Gone/A001C003.mov");
    FCPXMLDocument document;
    document.loadData(offlineShoot);
    const RelinkRun run = runRelink(document, { MatchPair(asset(document, "r2"), file) }, RelinkOptions {});
    EXPECT_FALSE(run.isWritten);
    ASSERT_FALSE(run.plan.warnings.front().empty());
    EXPECT_EQ(run.plan.warnings.front().front().kind, WarningKind::file);
    EXPECT_NE(run.plan.warnings.front().front().message.find("A001C003.mov"), std::string::npos);
    EXPECT_FALSE(document.xmlDoc()->isModified());
}

// On real exports: each project's first used video asset relinked to a file made at its rate
// gives a file that differs only in that asset's references and the added lines, and validates
// against the DTD of its version.
TEST(NewAssets, RealExportsRelinkedToFilesStayValid)
{
    const auto exports = corpusExports();
    if (exports.empty())
        GTEST_SKIP() << "no exports beside the checkout";
    if (std::system("command -v xmllint >/dev/null") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    MediaFiles made;
    int relinked = 0;
    for (const auto &path : exports) {
        SCOPED_TRACE(path.filename().string());
        FCPXMLDocument document;
        try {
            document.load(path);
        } catch (const std::exception &) {
            continue;
        }
        const std::filesystem::path dtd = corpusDtd(std::string(document.version()).replace(1, 1, "_"));
        if (!std::filesystem::exists(dtd))
            continue;
        const MediaAsset *target = nullptr;
        for (const MediaAsset &candidate : document.projectAssets()) {
            if (candidate.hasVideo() && candidate.frameDurationTime() && !document.referencesTo(candidate.id()).empty()) {
                target = document.assetWithID(candidate.id());
                break;
            }
        }
        if (!target)
            continue;
        // A file at the asset's rate, with its start timecode and at least its length.
        const ExactTime frame = *target->frameDurationTime();
        const auto start = target->startTime().value_or(ExactTime()).dividedBy(frame);
        if (!start || start->denominator() != 1)
            continue;
        const int64_t frames = int64_t(start->numerator());
        const int64_t nominal = std::llround(1 / frame.seconds());
        char timecode[96];
        std::snprintf(timecode, sizeof timecode, "%02lld:%02lld:%02lld:%02lld", (long long)(frames / nominal / 3600),
                      (long long)(frames / nominal / 60 % 60), (long long)(frames / nominal % 60), (long long)(frames % nominal));
        const std::string rate = std::to_string(int64_t(frame.denominator())) + "/" + std::to_string(int64_t(frame.numerator()));
        const std::string name = std::to_string(relinked) + "/" + target->displayName() + ".mov";
        ASSERT_TRUE(made.make(name, "-f lavfi -i color=size=16x16:rate=" + rate + " -t " + std::to_string(target->durationSeconds() + 1)
                                            + " -timecode " + timecode + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p"));
        const MediaAsset file = fileCandidate(*probeMediaFile(made / name).probe);
        const std::string original = document.xmlDoc()->serialise();
        const RelinkRun run = runRelink(document, { MatchPair(*target, file) }, RelinkOptions { TimecodeMode::keep });
        ASSERT_TRUE(run.isWritten) << (run.plan.warnings.front().empty() ? "" : run.plan.warnings.front().front().message);
        const std::string written = document.xmlDoc()->serialise();

        std::multiset<std::string> before = linesOf(original);
        std::multiset<std::string> after = linesOf(written);
        const std::string newRef = "ref=\"" + run.plan.newAssets.front().id + "\"";
        for (auto line = after.begin(); line != after.end();) {
            std::string old = *line;
            if (const size_t at = old.find(newRef); at != std::string::npos)
                old.replace(at, newRef.size(), "ref=\"" + target->id() + "\"");
            if (auto same = before.find(old); same != before.end()) {
                before.erase(same);
                line = after.erase(line);
            } else {
                ++line;
            }
        }
        EXPECT_TRUE(before.empty()) << "a line of the export is gone: " << *before.begin();
        for (const std::string &line : after) {
            EXPECT_TRUE(line.find("<asset id=\"") != std::string::npos || line.find("<format id=\"") != std::string::npos
                        || line.find("<media-rep ") != std::string::npos || line.find("</asset>") != std::string::npos)
                    << "an unexpected line: " << line;
        }

        const std::filesystem::path output = made / ("out-" + std::to_string(relinked) + ".fcpxml");
        writeFile(output, written);
        const std::string validate = "xmllint --noout --dtdvalid '" + dtd.string() + "' '" + output.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(validate.c_str()), 0) << "the output does not validate against " << dtd.filename();
        ++relinked;
    }
    EXPECT_GT(relinked, 10);
}

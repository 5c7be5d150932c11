// Relinking to media files on disk: the assets and formats written for them, their ids and
// bytes, reuse across pairs and runs, a file gone before the relink, and real exports relinked
// to generated files that still validate against their DTD.

#include "fcpxmltime.h"
#include "matching.h"
#include "mediafiles.h"
#include "mediascan.h"
#include "relinkqueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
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

        // Hand-written files that do not validate themselves are not held to it.
        const auto validates = [&dtd](const std::filesystem::path &file) {
            return std::system(("xmllint --noout --dtdvalid '" + dtd.string() + "' '" + file.string() + "' 2>/dev/null").c_str()) == 0;
        };
        const std::filesystem::path output = made / ("out-" + std::to_string(relinked) + ".fcpxml");
        writeFile(output, written);
        if (validates(path)) {
            EXPECT_TRUE(validates(output)) << "the output does not validate against " << dtd.filename();
        }
        ++relinked;
    }
    EXPECT_GT(relinked, 10);
}

namespace {

// An offline timeline of a shoot: a phone clip (Final Cut Pro writes start 0s for media without
// timecode), an AVCHD counter name, a sound recordist's track and a camera clip with sound.
const std::string shootTimeline = fcpxml(
        "<format id=\"r1\" frameDuration=\"1/25s\" width=\"320\" height=\"240\"/>\n"
        "<format id=\"r2\" frameDuration=\"1/30s\" width=\"320\" height=\"240\"/>\n"
        "<format id=\"r3\" frameDuration=\"1/25s\" width=\"320\" height=\"240\" colorSpace=\"9-18-9 (Rec. 2020 HLG)\"/>\n"
        "<asset id=\"p\" name=\"IMG_0010\" start=\"0s\" duration=\"10s\" hasVideo=\"1\" format=\"r2\" hasAudio=\"1\" audioChannels=\"2\" audioRate=\"48000\">"
        "<media-rep kind=\"original-media\" src=\"file:///Volumes/Phone/IMG_0010.MOV\"/></asset>\n"
        "<asset id=\"a\" name=\"00001\" start=\"36000s\" duration=\"5s\" hasVideo=\"1\" format=\"r1\">"
        "<media-rep kind=\"original-media\" src=\"file:///Volumes/AVCHD/00001.MOV\"/></asset>\n"
        "<asset id=\"b\" name=\"Boom 1\" start=\"35990s\" duration=\"1s\" hasAudio=\"1\" audioChannels=\"1\" audioRate=\"48000\">"
        "<media-rep kind=\"original-media\" src=\"file:///Volumes/Sound/Boom%201.mxf\"/></asset>\n"
        "<asset id=\"c\" name=\"A001C009\" start=\"36000s\" duration=\"2s\" hasVideo=\"1\" format=\"r3\" hasAudio=\"1\" audioChannels=\"2\" audioRate=\"48000\">"
        "<media-rep kind=\"original-media\" src=\"file:///Volumes/Gone/A001C009.mov\"/></asset>\n",
        "<asset-clip ref=\"p\" offset=\"0s\" start=\"2s\" duration=\"1s\"/>\n"
        "<asset-clip ref=\"a\" offset=\"1s\" start=\"36001s\" duration=\"1s\"/>\n"
        "<asset-clip ref=\"b\" offset=\"2s\" start=\"35990s\" duration=\"1s\"/>\n"
        "<asset-clip ref=\"c\" offset=\"3s\" start=\"36000s\" duration=\"1s\"/>\n");

MediaFiles &shootCards()
{
    static MediaFiles files;
    static const bool made = [] {
        const std::string picture = "-f lavfi -i testsrc=size=320x240:rate=";
        return files.make("Other Phone/IMG_0010.MOV", picture + "30 -t 3 -c:v libx264 -pix_fmt yuv420p")
                && files.make("Card B/00001.MOV", picture + "25 -t 8 -timecode 14:00:00:00 -c:v prores_ks -profile:v 0")
                && files.make("Sound/Boom 1.mxf", "-f lavfi -i sine=sample_rate=48000 -t 1 -timecode 09:59:50:00 -c:a pcm_s24le -f mxf_opatom")
                && files.make("Card A/A001C009.mov", picture + "25 -t 2 -timecode 10:00:00:00 -c:v prores_ks -profile:v 0"
                                                               " -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc")
                && files.make("Card A/A001C009 50i.mov", picture + "25 -t 2 -timecode 10:00:00:00 -vf setfield=tff -flags +ildct+ilme -top 1"
                                                                   " -c:v prores_ks -profile:v 0 -color_primaries bt2020 -color_trc arib-std-b67"
                                                                   " -colorspace bt2020nc")
                && files.make("Stills/Logo.png", picture + "25 -frames:v 1");
    }();
    EXPECT_TRUE(made);
    return files;
}

std::vector<MediaAsset> scanned(const MediaFiles &files)
{
    const std::atomic<bool> never = false;
    std::vector<MediaAsset> candidates;
    for (const MediaProbe &probe : scanMediaFolders({ files.folder() }, {}, never).files)
        candidates.push_back(fileCandidate(probe));
    return candidates;
}

} // namespace

// What a file does not say is no evidence, and evidence against a name vetoes it: another phone's
// IMG_0010 and another card's 00001 are choices, never sure; the recordist's track is sure by its
// timecode and keeps its clip where it is.
TEST(NewAssets, FilesAreJudgedByWhatTheySay)
{
    FCPXMLDocument document;
    document.loadData(shootTimeline);
    MediaFiles &files = shootCards();
    const MatchResult match = matchTargets(document, scanned(files));
    std::map<std::string, std::string> decided;
    for (const SurePair &sure : match.pairs)
        decided[sure.pair.source.id()] = "sure " + std::filesystem::path(sure.pair.replacement.id()).filename().string() + " "
                + alignmentKey(sure.alignment.kind);
    for (const TargetChoice &choice : match.choices)
        decided[choice.target.id()] = "choice " + std::filesystem::path(choice.candidates.front().asset.id()).filename().string();
    EXPECT_EQ(decided["p"], "choice IMG_0010.MOV") << "no timecode on either side, another length";
    EXPECT_EQ(decided["a"], "choice 00001.MOV") << "a counter name whose timecode lies elsewhere";
    EXPECT_EQ(decided["b"], "sure Boom 1.mxf keep");
    EXPECT_EQ(decided["c"], "sure A001C009.mov keep");
    for (const TargetChoice &choice : match.choices) {
        if (choice.target.id() == "p") {
            EXPECT_EQ(choice.candidates.front().evidence.timecode, TimecodeFit::unknown);
        }
        if (choice.target.id() == "a") {
            EXPECT_EQ(choice.candidates.front().evidence.timecode, TimecodeFit::misses);
        }
    }

    std::vector<MatchPair> sure;
    for (const SurePair &pair : match.pairs)
        sure.push_back(pair.pair);
    const RelinkRun run = runRelink(document, sure, RelinkOptions {});
    ASSERT_TRUE(run.isWritten);
    const std::string written = document.xmlDoc()->serialise();
    EXPECT_NE(written.find("offset=\"2s\" start=\"35990s\""), std::string::npos) << "the boom's clip stays on its sound";
}

// Files are judged as event clips are: a format that differs, a replacement without sound for a
// clip that plays sound (a warning), one without pictures for a clip that shows them (a block).
TEST(NewAssets, FilesGetTheFindingsOfClips)
{
    FCPXMLDocument document;
    document.loadData(shootTimeline);
    MediaFiles &files = shootCards();
    const auto fileAt = [&files](const std::string &name) { return fileCandidate(*probeMediaFile(files / name).probe); };
    const std::string silent = "\u201CA001C009.mov\u201D has no audio \u2014 the sound of these clips will be silent.";
    EXPECT_EQ(messagesOf(pairWarnings(document, MatchPair(asset(document, "c"), fileAt("Card A/A001C009.mov")), RelinkOptions {})),
              std::vector<std::string> { silent });
    EXPECT_EQ(messagesOf(pairWarnings(document, MatchPair(asset(document, "c"), fileAt("Card A/A001C009 50i.mov")), RelinkOptions {})),
              (std::vector<std::string> { "Format metadata differs but is defined in XML \u2014 safe to proceed.",
                                          "\u201CA001C009 50i.mov\u201D has no audio \u2014 the sound of these clips will be silent." }));
    const auto noPicture = pairWarnings(document, MatchPair(asset(document, "c"), fileAt("Sound/Boom 1.mxf")), RelinkOptions {});
    EXPECT_TRUE(std::any_of(noPicture.begin(), noPicture.end(), [](const ReplaceWarning &warning) {
        return warning.isHard && warning.message == "\u201CBoom 1.mxf\u201D has no video, and these clips show video \u2014 Final Cut Pro would show nothing.";
    }));
}

// A file paired with a target that no clip uses would add an asset nothing names: the plan adds
// none and changes nothing.
TEST(NewAssets, ATargetNoClipUsesAddsNoAsset)
{
    FCPXMLDocument document;
    document.loadData(shootTimeline);
    const std::string unused = "<asset id=\"u\" name=\"Unused\" start=\"36000s\" duration=\"2s\" hasVideo=\"1\" format=\"r1\"/>\n";
    std::string bytes = shootTimeline;
    bytes.insert(bytes.find("</resources>"), unused);
    document.loadData(bytes);
    const MediaAsset file = fileCandidate(*probeMediaFile(shootCards() / "Card A/A001C009.mov").probe);
    const RelinkPlan plan = planRelink(document, { MatchPair(asset(document, "u"), file) }, RelinkOptions {});
    EXPECT_TRUE(plan.newAssets.empty());
    EXPECT_FALSE(plan.changesAnything());
    EXPECT_EQ(plan.useCounts, std::vector<int> { 0 });
    const RelinkRun run = runRelink(document, { MatchPair(asset(document, "u"), file) }, RelinkOptions {});
    EXPECT_TRUE(run.isUnchanged);
    EXPECT_FALSE(document.xmlDoc()->isModified());
}

// The assets and formats written for what the files say: a format is reused only when rate, size,
// field order and colour agree; an interlaced file gets its field order, a still an asset of no
// length; the output validates against its DTD.
TEST(NewAssets, WrittenFormatsSayHowThePictureIsRead)
{
    FCPXMLDocument document;
    document.loadData(shootTimeline);
    MediaFiles &files = shootCards();
    const auto fileAt = [&files](const std::string &name) { return fileCandidate(*probeMediaFile(files / name).probe); };
    const auto planned = planNewAssets(document, { MatchPair(asset(document, "c"), fileAt("Card A/A001C009.mov")),
                                                   MatchPair(asset(document, "a"), fileAt("Card A/A001C009 50i.mov")),
                                                   MatchPair(asset(document, "p"), fileAt("Stills/Logo.png")) });
    ASSERT_EQ(planned.size(), 3u);
    EXPECT_EQ(planned[0].formatID, std::optional<std::string>("r3")) << "the progressive HLG format fits";
    EXPECT_EQ(planned[1].formatMarkup, "<format id=\"r5\" frameDuration=\"1/25s\" fieldOrder=\"upper first\" width=\"320\" height=\"240\" "
                                       "colorSpace=\"9-18-9 (Rec. 2020 HLG)\"/>");
    EXPECT_EQ(planned[2].formatMarkup, "<format id=\"r7\" width=\"320\" height=\"240\"/>");
    EXPECT_NE(planned[2].assetMarkup.find("start=\"0s\" duration=\"0s\" hasVideo=\"1\" format=\"r7\" videoSources=\"1\">"), std::string::npos)
            << planned[2].assetMarkup;

    // Written into the export, the result is valid FCPXML.
    const RelinkRun run = runRelink(document, { MatchPair(asset(document, "c"), fileAt("Card A/A001C009 50i.mov")) },
                                    RelinkOptions {});
    ASSERT_TRUE(run.isWritten) << messagesOf(run.plan.warnings[0]).front();
    const std::filesystem::path dtd = corpusDtd("1_11");
    if (!std::filesystem::exists(dtd) || std::system("command -v xmllint >/dev/null") != 0)
        GTEST_SKIP() << "no DTD beside the checkout, or no xmllint";
    const std::filesystem::path output = files / "out.fcpxml";
    writeFile(output, document.xmlDoc()->serialise());
    EXPECT_EQ(std::system(("xmllint --noout --dtdvalid '" + dtd.string() + "' '" + output.string() + "' 2>/dev/null").c_str()), 0);
}

/*
 * Tests name parsing, candidate matching, timecode alignment and pair checks on small FCPXML
 * exports built from strings. The helpers asset and use write resource and clip elements, which
 * are joined with the shared format list and loaded through fcpxml and loadedDocument.
 * matchTargets then yields sure pairs and choices, and describe flattens them into one string so
 * each case is a single comparison. The alignment and audio tests call alignmentOf, planRelink and
 * pairChecks directly on assets looked up by id. The last test compares the indexed matching with
 * rankCandidates on generated documents.
 */
#include "documentgenerator.h"
#include "fcpxmltime.h"
#include "matching.h"
#include "namerules.h"
#include "pairchecks.h"
#include "testsupport.h"

#include <set>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Three formats at 24, 25 and 50 fps; assets default to f25, so pointing a candidate at f24 or f50
// tests rate compatibility: 50 fits 25 and 24 does not.
const std::string rates = "<format id=\"f24\" frameDuration=\"1/24s\" width=\"1920\" height=\"1080\"/>"
                          "<format id=\"f25\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>"
                          "<format id=\"f50\" frameDuration=\"1/50s\" width=\"1920\" height=\"1080\"/>\n";

// An asset at 25 fps with its media from start for duration.
std::string asset(const std::string &id, const std::string &name, const std::string &start = "0s",
                  const std::string &duration = "100s", const std::string &format = "f25")
{
    // Attributes are joined without escaping, so an id or name must not contain a double quote.
    return "<asset id=\"" + id + "\" name=\"" + name + "\" start=\"" + start + "\" duration=\"" + duration + "\" format=\"" + format
            + "\" hasVideo=\"1\"/>\n";
}

// A clip of asset id reading its media from start for duration.
std::string use(const std::string &id, const std::string &start, const std::string &duration = "5s")
{
    // The clip's offset is always 0s and it reads its asset from start for duration; use("t",
    // "36010s") reads 36010s to 36015s of an asset that starts at 36000s.
    return "<asset-clip ref=\"" + id + "\" offset=\"0s\" start=\"" + start + "\" duration=\"" + duration + "\"/>";
}

// Lists sure pairs first, then choices, each in the result's order; an empty string means the
// target got neither. One pair from t to b with kept timecode gives "sure t->b keep; ".
std::string describe(const MatchResult &result)
{
    std::string text;
    for (const SurePair &sure : result.pairs)
        text += "sure " + sure.pair.source.id() + "->" + sure.pair.replacement.id() + " " + alignmentKey(sure.alignment.kind) + "; ";
    for (const TargetChoice &choice : result.choices) {
        text += "choice " + choice.target.id() + ":";
        for (const RankedCandidate &candidate : choice.candidates)
            text += " " + candidate.asset.id();
        text += "; ";
    }
    return text;
}

} // namespace

// Stems drop the folder and extension and compare after case folding and normalisation: a
// decomposed e plus combining accent equals the precomposed letter, a final capital sigma folds to
// the final form, "Interview.01" loses ".01" as its extension, and ".hidden" stays whole.
TEST(NameParts, StemsCompareInAnyNormalisationAndCase)
{
    const std::pair<const char *, const char *> cases[] = {
        { "A001C003.MOV", "a001c003" },
        { "a001c003.mxf", "a001c003" },
        { "Shot.take2.mov", "shot.take2" },
        { "Interview.01", "interview" },
        { "A001C003", "a001c003" },
        { ".hidden", ".hidden" },
        { "/Volumes/A/Clip.MOV", "clip" },
        { "\u00C9T\u00C9.mov", "\u00E9t\u00E9" },
        { "\u03A3\u039F\u03A6\u039F\u03A3.mov", "\u03C3\u03BF\u03C6\u03BF\u03C2" },
        { "Cafe\u0301 Sce\u0300ne.mov", "caf\u00E9 sc\u00E8ne" },
        { "CAF\u00C9 SC\u00C8NE.MXF", "caf\u00E9 sc\u00E8ne" },
    };
    for (const auto &[name, stem] : cases)
        EXPECT_EQ(nameParts(name).stem, stem) << name;
}

// Each naming habit of editors' tools comes back to the original's name; names that only end in
// a number do not.
TEST(NameParts, UndoesTheNamesToolsDerive)
{
    // segment is set only for numbered segments, where it holds the number after the embedded
    // extension: "Concert.MOV_012.mp4" gives 12. Every other row expects it to stay empty.
    struct Case
    {
        const char *name;
        const char *base;
        NameRule rule;
        std::optional<int> segment = std::nullopt;
    };
    const Case cases[] = {
        { "A001C003_Proxy.mov", "a001c003", NameRule::proxy },
        { "A001C003_proxy.mov", "a001c003", NameRule::proxy },
        { "A001C003 PROXY.mov", "a001c003", NameRule::proxy },
        { "A001C003-proxy", "a001c003", NameRule::proxy },
        { "Interview_S000.mov", "interview", NameRule::consolidated },
        { "Interview_S12.mov", "interview_s12", NameRule::none },
        { "A001C003_V1-0001.mov", "a001c003", NameRule::render },
        { "A001C003_V12-0034.mxf", "a001c003", NameRule::render },
        { "Interview copy.mov", "interview", NameRule::copy },
        { "Interview copy 2.mov", "interview", NameRule::copy },
        { "Interview copyright.mov", "interview copyright", NameRule::none },
        { "C0001S01.MP4", "c0001", NameRule::sonyProxy },
        { "A001C003.MOV-proxy.mov", "a001c003", NameRule::embeddedExtension },
        { "A001C003.MXF_Resolve.mov", "a001c003", NameRule::embeddedExtension },
        { "MVI_3559.MOV_003-HD 1080p", "mvi_3559", NameRule::numberedSegment, 3 },
        { "Concert.MOV_012.mp4", "concert", NameRule::numberedSegment, 12 },
        { "Cam 1.mov", "cam 1", NameRule::none },
        { "Cam_2.mov", "cam_2", NameRule::none },
        { "Shot.take2.mov", "shot.take2", NameRule::none },
    };
    // Base, rule and segment are all checked, so a case with the right base but the wrong rule
    // still fails.
    for (const Case &c : cases) {
        const NameParts parts = nameParts(c.name);
        EXPECT_EQ(parts.base, c.base) << c.name;
        EXPECT_EQ(parts.rule, c.rule) << c.name;
        EXPECT_EQ(parts.segment, c.segment) << c.name;
    }
}

// Only the listed prefix-and-digit shapes count. Shorter digit runs (IMG_01, C001, GH0101), text
// before a counter and "0001ABC" are rejected.
TEST(NameParts, KnowsTheNamesCamerasRepeatOnEveryCard)
{
    for (const char *counter : { "C0001", "c0123", "IMG_0001", "MVI_3559", "DSC_0001", "DSCF0001", "DSCN0001", "GOPR0001",
                                 "GH010001", "GX010123", "DJI_0001", "0001AB", "0001A0" })
        EXPECT_TRUE(isCameraCounter(counter)) << counter;
    for (const char *name : { "A001C003", "Interview", "Cam 1", "IMG_01", "C001", "GH0101", "Sunset DJI_0001", "0001ABC" })
        EXPECT_FALSE(isCameraCounter(name)) << name;
    // The base of a Sony proxy name, c0001, is itself a counter, and NameParts carries that flag.
    EXPECT_TRUE(nameParts("C0001S01.MP4").isCameraCounter) << "a Sony proxy's original is a counter";
}

// The decisions on exports shaped like real shoots: each row is one timeline and its candidates.
TEST(MatchTargets, DecidesByEvidenceNotByNameAlone)
{
    // expected is the describe text for the whole document, and an empty string means no pair and
    // no choice.
    struct Case
    {
        const char *name;
        std::string resources;
        std::string timeline;
        std::string expected;
    };
    // Worked case: the clip reads t at 36010s. Card b starts at 36000s and runs 100s, so it covers
    // the read and is sure. Card a starts at 50400s and misses, so it is not even offered. Only
    // when b is absent does a become a choice, and then never a sure pair. The proxy row is sure
    // but unsure in alignment, because t starts at 0s while c starts at 3600s.
    const Case cases[] = {
        { "same name, same timecode", asset("t", "A001C003.mov") + asset("c", "A001C003.mxf"), use("t", "10s"), "sure t->c keep; " },
        { "Cam 1 is not Cam 2", asset("t", "Cam 1.mov") + asset("c", "Cam 2.mov"), use("t", "10s"), "" },
        { "multi-card counters told apart by timecode",
          asset("t", "C0001.MP4", "36000s") + asset("a", "C0001.MP4", "50400s") + asset("b", "C0001.MP4", "36000s"),
          use("t", "36010s"), "sure t->b keep; " },
        { "a card's file missing: the other card's take is only a choice",
          asset("t", "C0001.MP4", "36000s") + asset("a", "C0001.MP4", "50400s", "80s"), use("t", "36010s"), "choice t: a; " },
        { "the same media with another origin (a Sony proxy)",
          asset("t", "C0001S01.MP4", "0s") + asset("c", "C0001.MP4", "36000s"), use("t", "10s"), "sure t->c shift; " },
        { "an effects shot with handles keeps its timecode",
          asset("t", "SH010.mov", "3600s", "60s") + asset("c", "SH010_V1-0001.mov", "3605s", "20s"), use("t", "3610s"),
          "sure t->c keep; " },
        { "a consolidated copy keeps its timecode",
          asset("t", "A001C004.mov", "3600s", "60s") + asset("c", "A001C004_S000.mov", "3609s", "12s"), use("t", "3610s"),
          "sure t->c keep; " },
        { "a numbered segment without timecode is never sure",
          asset("t", "Concert.MOV_003-HD 1080p", "0s", "60s") + asset("c", "Concert.MOV", "36000s", "600s"), use("t", "2s"),
          "choice t: c; " },
        { "a numbered segment within its whole's timecode",
          asset("t", "Concert.MOV_003-HD 1080p", "36120s", "60s") + asset("c", "Concert.MOV", "36000s", "600s"), use("t", "36122s"),
          "sure t->c keep; " },
        { "another segment is other media",
          asset("t", "Concert.MOV_003-HD 1080p", "0s") + asset("c", "Concert.MOV_001-HD 1080p", "0s"), use("t", "2s"), "" },
        { "a proxy name, one candidate that covers it; without the proxy's timecode where it lies is a guess",
          asset("t", "A001C005_proxy.mov", "0s", "10s") + asset("c", "A001C005.mov", "3600s", "12s"), use("t", "2s"),
          "sure t->c unsure; " },
        { "two candidates with equal evidence make a choice",
          asset("t", "Interview.mov") + asset("a", "Interview.mxf") + asset("b", "Interview.mxf"), use("t", "10s"), "choice t: a b; " },
        { "an incompatible rate is no candidate",
          asset("t", "A001C003.mov") + asset("c", "A001C003.mxf", "0s", "100s", "f24"), use("t", "10s"), "" },
        { "25 and 50 fit", asset("t", "A001C003.mov") + asset("c", "A001C003.mxf", "0s", "100s", "f50"), use("t", "10s"),
          "sure t->c keep; " },
    };
    // Each case loads a fresh document with the format list prepended, so every format id used by
    // the rows resolves.
    for (const Case &c : cases) {
        auto document = loadedDocument(fcpxml(rates + c.resources, c.timeline));
        EXPECT_EQ(describe(matchTargets(*document)), c.expected) << c.name;
    }
}

// Same export as the multi-card row, but with a 80s long: b must win, and the loser must be
// reported in words, in Evidence fields and as an alternative.
TEST(MatchTargets, SaysWhyInWordsAndInData)
{
    auto document = loadedDocument(fcpxml(rates + asset("t", "C0001.MP4", "36000s") + asset("a", "C0001.MP4", "50400s", "80s")
                                                   + asset("b", "C0001.MP4", "36000s"),
                                           use("t", "36010s")));
    const MatchResult result = matchTargets(*document);
    ASSERT_EQ(result.pairs.size(), 1u);
    const Evidence &evidence = result.pairs[0].evidence;
    EXPECT_EQ(evidence.name, NameMatch::sameNameSameExtension);
    EXPECT_TRUE(evidence.isCameraCounter);
    EXPECT_EQ(evidence.timecode, TimecodeFit::within);
    EXPECT_EQ(evidence.length, LengthFit::equal);
    EXPECT_EQ(evidence.reason, "Same name (a camera counter, repeated on every card); same timecode; same length.");
    EXPECT_EQ(result.pairs[0].pair.reason, evidence.reason);
    // The alternatives are the ranked candidates that were not chosen; here only a.
    EXPECT_EQ(result.pairs[0].pair.alternatives, std::vector<std::string>({ "a" }));

    // rankCandidates returns both same-name cards, best first, so a is second. Its timecode misses
    // because it starts at 50400s while the clip reads at 36010s.
    const auto ranked = rankCandidates(*document, assetWithID(*document, "t"));
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[1].asset.id(), "a");
    EXPECT_EQ(ranked[1].evidence.reason, "Same name (a camera counter, repeated on every card); other timecode; shorter.");
    EXPECT_EQ(evidenceFor(*document, assetWithID(*document, "t"), assetWithID(*document, "a")).timecode, TimecodeFit::misses);
}

// The pair's timecode: kept, shifted by the start difference, or a guess that shifts with a warning.
TEST(Alignment, FollowsTheEvidenceAndTheEditor)
{
    // The source's clip reads 12s to 17s of its media (10s to 20s).
    const std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\"/>" + rates + asset("s", "S.mov", "10s", "10s")
            + asset("same", "Same.mov", "36010s", "10s") + asset("handles", "H.mov", "5s", "30s") + asset("moved", "M.mov", "36000s", "30s")
            + asset("elsewhere", "E.mov", "72000s", "3s") + asset("also", "A.mov", "10s", "3s");
    // The source s holds 10s to 20s of media and its clip starts reading at 12s; each candidate
    // below differs from it in start or length.
    auto document = loadedDocument(fcpxml(resources, use("s", "12s")));
    const auto &s = assetWithID(*document, "s");
    // Expected kinds: handles (5s to 35s) and also (from 10s) keep the source's timecode; same
    // (36010s) and moved (36000s) shift; elsewhere, 3s at 72000s, is only a guess.
    const std::pair<const char *, AlignmentKind> cases[] = {
        { "same", AlignmentKind::shift }, { "handles", AlignmentKind::keep }, { "moved", AlignmentKind::shift },
        { "elsewhere", AlignmentKind::unsure }, { "also", AlignmentKind::keep },
    };
    for (const auto &[id, kind] : cases)
        EXPECT_EQ(alignmentOf(*document, s, assetWithID(*document, id)).kind, kind) << id;

    // In a plan: the guess shifts and says so; the editor's word wins; the switch off keeps all.
    const std::string guess = "Timecode alignment is a guess \u2014 check the first and last frame of these clips.";
    // The unsure pair is planned with default options: the guess becomes a shift, and the first
    // warning carries the guess message.
    MatchPair unsure(s, assetWithID(*document, "elsewhere"));
    RelinkPlan plan = planRelink(*document, { unsure }, RelinkOptions {});
    EXPECT_TRUE(plan.alignments[0].isShifted);
    EXPECT_NE(std::find(messagesOf(plan.warnings[0]).begin(), messagesOf(plan.warnings[0]).end(), guess), messagesOf(plan.warnings[0]).end());
    // Setting shift to false is the editor's decision: the plan keeps the timecode and marks the
    // alignment as chosen.
    unsure.shift = false;
    plan = planRelink(*document, { unsure }, RelinkOptions {});
    EXPECT_FALSE(plan.alignments[0].isShifted);
    EXPECT_TRUE(plan.alignments[0].isChosen);
    const MatchPair kept(s, assetWithID(*document, "handles"));
    // A keep pair stays unshifted by default, while TimecodeMode::shift forces a shift on it.
    EXPECT_FALSE(planRelink(*document, { kept }, RelinkOptions {}).alignments[0].isShifted);
    EXPECT_TRUE(planRelink(*document, { kept }, RelinkOptions { TimecodeMode::shift }).alignments[0].isShifted);
    MatchPair chosen(s, assetWithID(*document, "same"));
    chosen.shift = true;
    // TimecodeMode::keep overrides even an explicit shift on the pair.
    EXPECT_FALSE(planRelink(*document, { chosen }, RelinkOptions { TimecodeMode::keep }).alignments[0].isShifted);
    // Offsets are written signed as hours:minutes:seconds:frames at 25 fps: 36000 s is
    // +10:00:00:00, and -5 s is -00:00:05:00.
    EXPECT_EQ(document->timecodeOffsetText(*ExactTime::make(36000, 1)), "+10:00:00:00");
    EXPECT_EQ(document->timecodeOffsetText(*ExactTime::make(-5, 1)), "-00:00:05:00");
}

TEST(PairChecks, WarnOfFewerAudioChannelsAndAnotherAudioRate)
{
    // The source has 4 channels at "48k". "two" gives only the channel warning, so "48k" and
    // "48000" count as the same rate. "rate" has more channels and warns only of 44.1 kHz. "mute"
    // has no hasAudio.
    const std::string resources = "<asset id=\"s\" name=\"S.wav\" hasAudio=\"1\" audioChannels=\"4\" audioRate=\"48k\"/>"
                                  "<asset id=\"two\" name=\"T.wav\" hasAudio=\"1\" audioChannels=\"2\" audioRate=\"48000\"/>"
                                  "<asset id=\"rate\" name=\"R.wav\" hasAudio=\"1\" audioChannels=\"6\" audioRate=\"44.1k\"/>"
                                  "<asset id=\"mute\" name=\"M.mov\" audioChannels=\"0\"/>\n";
    auto document = loadedDocument(fcpxml(resources, "<asset-clip ref=\"s\"/>"));
    const auto &s = assetWithID(*document, "s");
    EXPECT_EQ(messagesOf(pairChecks(*document, s, assetWithID(*document, "two"))),
              std::vector<std::string>({ "The replacement has 2 audio channels, the clip's media has 4 \u2014 Final Cut Pro may refuse the relink." }));
    EXPECT_EQ(messagesOf(pairChecks(*document, s, assetWithID(*document, "rate"))),
              std::vector<std::string>({ "The replacement's audio runs at 44.1 kHz, the clip's media at 48 kHz \u2014 Final Cut Pro will resample it;"
                                         " listen to these clips." }));
    EXPECT_TRUE(pairChecks(*document, s, assetWithID(*document, "mute")).empty()) << "without audio there is nothing to compare";
}

// The index by name agrees with a walk of every candidate for every target, on generated exports.
TEST(MatchTargets, IndexedLookupAgreesWithTheStraightforwardWalk)
{
    // Three seeds, each with 300 project assets, 300 event assets and 600 clips, so the indexed
    // lookup is exercised on realistic sizes.
    for (uint32_t seed : { 1u, 2u, 3u }) {
        GeneratedDocumentShape shape;
        shape.projectAssets = 300;
        shape.eventAssets = 300;
        shape.timelineClips = 600;
        shape.bookmarkBytes = 8;
        shape.seed = seed;
        auto document = loadedDocument(generateDocument(shape));
        const MatchResult result = matchTargets(*document);
        std::set<std::string> decided;
        for (const SurePair &sure : result.pairs) {
            decided.insert(sure.pair.source.id());
            // Every sure replacement must also be the top candidate of the plain ranking.
            EXPECT_EQ(sure.pair.replacement.id(), rankCandidates(*document, sure.pair.source).front().asset.id());
        }
        for (const TargetChoice &choice : result.choices)
            decided.insert(choice.target.id());
        std::set<std::string> walked;
        // The plain walk counts a project asset whose file is missing and that has any candidate;
        // the sets must be equal, so each such target becomes a pair or a choice and no other
        // asset does.
        for (const MediaAsset &target : document->projectAssets()) {
            if (!target.fileExists() && !rankCandidates(*document, target).empty())
                walked.insert(target.id());
        }
        EXPECT_EQ(decided, walked) << seed;
        // Guards against a generator that yields no matches and would make the comparison vacuous.
        EXPECT_GT(result.pairs.size(), 20u) << "the generated names and rates give matches";
    }
}

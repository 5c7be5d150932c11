/*
 * Tests of fileNameStem and of suggestMatches, which pairs each missing project asset with an
 * asset sharing its lower-cased file-name stem and a compatible frame rate. Each case builds a
 * small export from rates, asset and fcpxml, loads it, and compares the proposed pairs as source
 * and replacement ids. straightforwardProposals states the rule as a plain nested loop, and the
 * last test holds suggestMatches to it on large generated documents.
 */
#include "automatch.h"
#include "pairchecks.h"
#include "documentgenerator.h"
#include "stem.h"
#include "testsupport.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Keeps suggestMatches' order, so cases compare with plain vector equality.
std::vector<std::pair<std::string, std::string>> proposals(const FCPXMLDocument &document)
{
    std::vector<std::pair<std::string, std::string>> ids;
    for (const MatchPair &pair : suggestMatches(document))
        ids.emplace_back(pair.source.id(), pair.replacement.id());
    return ids;
}

// Cases rely on 25 fps pairing with 50 but not with 24.
const std::string rates = "<format id=\"f24\" frameDuration=\"1/24s\"/><format id=\"f25\" frameDuration=\"1/25s\"/>"
                          "<format id=\"f50\" frameDuration=\"1/50s\"/>\n";

// extra goes inside the tag, for example a src attribute; asset("s", "A.mov", "f25") gives <asset
// id="s" name="A.mov" format="f25"/>.
std::string asset(const std::string &id, const std::string &name, const std::string &format, const std::string &extra = "")
{
    return "<asset id=\"" + id + "\" name=\"" + name + "\" format=\"" + format + "\"" + extra + "/>\n";
}

// Every source walks the whole candidate list: the rule as stated, kept to check the indexed one.
std::vector<std::pair<std::string, std::string>> straightforwardProposals(const FCPXMLDocument &document)
{
    // Event-only assets are the candidates; when there are none, every asset is, which lets one
    // project asset replace another.
    std::vector<MediaAsset> candidates = document.eventOnlyAssets();
    if (candidates.empty())
        candidates = document.assets();
    std::vector<std::pair<std::string, std::string>> ids;
    for (const MediaAsset &source : document.projectAssets()) {
        // Only sources whose file is missing get a proposal.
        if (source.fileExists())
            continue;
        const std::string stem = fileNameStem(source.displayName());
        if (stem.empty())
            continue;
        for (const MediaAsset &candidate : candidates) {
            // The source itself never qualifies, and the break below makes the first fitting
            // candidate the choice.
            if (candidate.id() != source.id() && fileNameStem(candidate.displayName()) == stem
                && fpsCompatible(source, candidate)) {
                // A pair already proposed the other way round is dropped: with s1 "A.mov" and s2
                // "a.mxf" both missing and no event assets, s1 gets s2, then s2 finds s1 first and
                // gets nothing.
                if (std::find(ids.begin(), ids.end(), std::pair(candidate.id(), source.id())) == ids.end())
                    ids.emplace_back(source.id(), candidate.id());
                // The break happens even when the pair was dropped, so no later candidate is tried
                // for that source.
                break;
            }
        }
    }
    return ids;
}

} // namespace

TEST(FileNameStem, TakesTheLastComponentWithoutExtensionLowerCased)
{
    // Only the last extension goes, a leading dot stays, a trailing slash is dropped, case folding
    // follows Unicode (dotted capital I, final sigma becoming ς), and decomposed accents come out
    // composed.
    const std::pair<const char *, const char *> cases[] = {
        { "A001C003.MOV", "a001c003" },
        { "a001c003.mxf", "a001c003" },
        { "A001C003_proxy.mov", "a001c003_proxy" },
        { "Shot.take2.mov", "shot.take2" },
        { "Interview.01", "interview" },
        { "A001C003", "a001c003" },
        { ".hidden", ".hidden" },
        { "Shot.", "shot" },
        { "/Volumes/A/Clip.MOV", "clip" },
        { "Folder/", "folder" },
        { "\u00C9T\u00C9.mov", "\u00E9t\u00E9" },
        { "STRASSE \u0130.mov", "strasse i\u0307" },
        { "\u03A3\u039F\u03A6\u039F\u03A3.mov", "\u03C3\u03BF\u03C6\u03BF\u03C2" },
        { "Cafe\u0301 Sce\u0300ne.mov", "caf\u00E9 sc\u00E8ne" },
        { "CAF\u00C9 SC\u00C8NE.MXF", "caf\u00E9 sc\u00E8ne" },
    };
    for (const auto &[name, stem] : cases)
        EXPECT_EQ(fileNameStem(name), stem) << name;
}

TEST(SuggestMatches, ProposesTheFirstCompatibleCandidateWithTheStem)
{
    struct Case
    {
        const char *name;
        std::string resources;
        std::string timeline;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // In "empty name uses the id" the stem comes from the asset id; in "offline candidates count"
    // a candidate whose file is missing still qualifies.
    const Case cases[] = {
        { "25 against 50", rates + asset("s", "A001C003.MOV", "f25") + asset("e", "a001c003.mxf", "f50"), "<asset-clip ref=\"s\"/>", { { "s", "e" } } },
        { "25 against 24", rates + asset("s", "A001C003.MOV", "f25") + asset("e", "a001c003.mxf", "f24"), "<asset-clip ref=\"s\"/>", {} },
        { "incompatible first", rates + asset("s", "A.mov", "f25") + asset("e1", "a.mxf", "f24") + asset("e2", "A.MXF", "f50"),
          "<asset-clip ref=\"s\"/>", { { "s", "e2" } } },
        { "first compatible wins", rates + asset("s", "A.mov", "f25") + asset("e1", "a.mxf", "f25") + asset("e2", "A.MXF", "f50"),
          "<asset-clip ref=\"s\"/>", { { "s", "e1" } } },
        { "suffixes count", rates + asset("s", "A.mov", "f25") + asset("e", "A_proxy.mov", "f25"), "<asset-clip ref=\"s\"/>", {} },
        { "empty name uses the id", rates + asset("clip7", "", "f25") + asset("e", "CLIP7.mov", "f25"), "<asset-clip ref=\"clip7\"/>", { { "clip7", "e" } } },
        { "one candidate for two sources", rates + asset("s1", "A.mov", "f25") + asset("s2", "a.mov", "f25") + asset("e", "A.mxf", "f25"),
          "<asset-clip ref=\"s1\"/><clip><video ref=\"s2\"/></clip>", { { "s1", "e" }, { "s2", "e" } } },
        { "no event assets: other project assets", rates + asset("s1", "A.mov", "f25") + asset("s2", "a.mxf", "f50"),
          "<asset-clip ref=\"s1\"/><asset-clip ref=\"s2\"/>", { { "s1", "s2" } } },
        { "decomposed and composed names", rates + asset("s", "Cafe\u0301.mov", "f25") + asset("e", "CAF\u00C9.mxf", "f25"),
          "<asset-clip ref=\"s\"/>", { { "s", "e" } } },
        { "never the source itself", rates + asset("s1", "A.mov", "f25"), "<asset-clip ref=\"s1\"/>", {} },
        { "offline candidates count", rates + asset("s", "A.mov", "f25") + asset("e", "A.mxf", "f25", " src=\"file:///nowhere/A.mxf\""),
          "<asset-clip ref=\"s\"/>", { { "s", "e" } } },
    };
    for (const Case &c : cases) {
        auto document = loadedDocument(fcpxml(c.resources, c.timeline));
        EXPECT_EQ(proposals(*document), c.expected) << c.name;
    }
}

TEST(SuggestMatches, SaysWhenSeveralTakesShareTheName)
{
    // e1, e2, e4 and e3 share s's stem; e3 is 24 fps and does not fit, so the warning's count of 3
    // is the choice plus its two alternatives.
    auto document = loadedDocument(fcpxml(rates + asset("s", "A.mov", "f25") + asset("e1", "a.mxf", "f25") + asset("e2", "A.MXF", "f50")
                                                  + asset("e3", "a.mov", "f24") + asset("e4", "A.mov", "f25") + asset("t", "B.mov", "f25")
                                                  + asset("f", "b.mxf", "f25"),
                                          "<asset-clip ref=\"s\"/><asset-clip ref=\"t\"/>"));
    const auto pairs = suggestMatches(*document);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].replacement.id(), "e1") << "the choice stays the first that fits";
    EXPECT_EQ(pairs[0].alternatives, std::vector<std::string>({ "e2", "e4" })) << "the 24 fps take does not fit";
    EXPECT_TRUE(pairs[1].alternatives.empty());

    const auto warnings = pairWarnings(*document, pairs[0], RelinkOptions { true });
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().message, "3 event clips share this name \u2014 check that this is the right take.");
    EXPECT_FALSE(warnings.back().isHard);
    EXPECT_TRUE(pairWarnings(*document, pairs[1], RelinkOptions { true }).empty());
}

TEST(SuggestMatches, SkipsOnlineSourcesAndKeepsHardFormatBlocks)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "A.mov", "x");
    // A file exists at the source's src, so the source is online and gets no proposal.
    const std::string online = " src=\"file://" + folder.path().string() + "/A.mov\"";
    auto document = loadedDocument(fcpxml(rates + asset("s", "A.mov", "f25", online) + asset("e", "A.mxf", "f25"), "<asset-clip ref=\"s\"/>"));
    EXPECT_TRUE(proposals(*document).empty());

    // Same rate text through two formats, the replacement's format missing from the document.
    auto blocked = loadedDocument(fcpxml("<format id=\"f1\"/>" + asset("s", "A.mov", "f1") + asset("e", "A.mxf", "gone"), "<asset-clip ref=\"s\"/>"));
    const auto pairs = suggestMatches(*blocked);
    ASSERT_EQ(pairs.size(), 1u);
    const auto warnings = warningsFor(*blocked, pairs[0].source, pairs[0].replacement);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].isHard);
}

TEST(SuggestMatches, IndexedLookupAgreesWithTheStraightforwardWalk)
{
    // Three seeds, each with 300 project assets, 300 event assets and 600 timeline clips.
    for (uint32_t seed : { 1u, 2u, 3u }) {
        GeneratedDocumentShape shape;
        shape.projectAssets = 300;
        shape.eventAssets = 300;
        shape.timelineClips = 600;
        shape.bookmarkBytes = 8;
        shape.seed = seed;
        auto document = loadedDocument(generateDocument(shape));
        const auto indexed = proposals(*document);
        EXPECT_EQ(indexed, straightforwardProposals(*document)) << seed;
        // Guards against both sides agreeing only because neither found anything.
        EXPECT_GT(indexed.size(), 20u) << "the generated stems and rates give matches";
    }
}

/*
 * Tests the batch relink writer, which points timeline clips at a replacement asset and, with the
 * timecode fix on, shifts their media-time values by the replacement's start minus the source's
 * start. The cases check how many elements are rewritten, how exact rational times are written,
 * and that a value which cannot move blocks its whole pair without any partial write. They also
 * cover quoted identifiers, byte-for-byte output for an empty batch, relinks accumulating on one
 * loaded tree, and the output file name. shiftPlainly and straightforwardRelink form a slow
 * reference walk that the last test compares with the indexed plan.
 */
#include "documentgenerator.h"
#include "fcpxmltime.h"
#include "testsupport.h"
#include "timelineshift.h"

#include <algorithm>
#include <random>
#include <set>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Both assets are looked up in the same document, so a pair only fits the tree it was built from;
// the indexed test builds separate pairs for each of its two loaded copies.
MatchPair pairOf(const FCPXMLDocument &document, const std::string &source, const std::string &replacement)
{
    return MatchPair(assetWithID(document, source), assetWithID(document, replacement));
}

// Moves every value of an element's local timeline, as the plan does, without the plan.
void shiftPlainly(XmlElement &element, const ExactTime &delta, Int128 timebase)
{
    // Each moving value names its owner element, its attribute, and whether the attribute is
    // absent and has to be created.
    for (const MovingValue &value : valuesMovingWithMedia(element)) {
        XmlElement owner = value.element;
        const auto moved = timeAttribute(owner, value.attribute)->plus(delta);
        // The moved time is written over the common denominator of the value's own written
        // denominator and the pair's timebase; for example, a value over 24000 moved on a 30000
        // timebase is written over 120000, as in the "two timebases" case.
        const auto over = commonDenominator(*writtenDenominator(owner.attribute(value.attribute)), timebase).value_or(1);
        // The insertion uses the same call as the plan's writer in the indexed test, so that both
        // trees serialise to the same bytes.
        if (value.isMissing)
            owner.insertAttribute(value.attribute, *writeTime(*moved, over), "duration", owner.quoteOf("ref"));
        else
            owner.setAttribute(value.attribute, *writeTime(*moved, over));
    }
}

// The writer's rule walked plainly, pair by pair over the whole sequence, kept to check the
// plan's indexed walk.
int straightforwardRelink(FCPXMLDocument &document, const std::vector<MatchPair> &pairs, bool repairTimecode)
{
    // The count adds up over all pairs, and each pair walks the tree as earlier pairs left it; so
    // with a chain a→b then b→c, the second pair also finds the elements the first one rewrote.
    int count = 0;
    for (const MatchPair &pair : pairs) {
        const auto a = pair.source.startTime();
        const auto b = pair.replacement.startTime();
        // The delta is the replacement's start minus the source's start; if either start is
        // missing, there is no delta and nothing shifts.
        const auto delta = a && b ? b->minus(*a) : std::nullopt;
        // A zero delta only rewrites the ref, so equal starts leave every time untouched.
        const bool shift = repairTimecode && delta && !delta->isZero();
        auto denominator = [](const MediaAsset &asset) {
            return *writtenDenominator(asset.start() ? std::optional<std::string_view>(*asset.start()) : std::nullopt);
        };
        // The timebase comes from the denominators of the two assets' written starts, and falls
        // back to 1 when they give none.
        const Int128 timebase = commonDenominator(denominator(pair.source), denominator(pair.replacement)).value_or(1);
        // The sequence, then every media its ref-clips and mc-clips reach, each once.
        std::vector<XmlElement> roots = { document.sequence() };
        std::set<std::string> reached;
        std::vector<XmlElement> matched;
        // An index loop is used because roots grows while it is walked, and push_back may
        // reallocate, which would break a range-for.
        for (size_t r = 0; r < roots.size(); ++r) {
            roots[r].forEachDescendant([&](const XmlElement &e) {
                const auto name = e.name();
                // Adding to reached gates the lookup, so a media reached from several ref-clips or
                // mc-clips is walked only once, and a media that reaches itself cannot loop
                // forever.
                if ((name == "ref-clip" || name == "mc-clip") && reached.insert(std::string(*e.attribute("ref"))).second) {
                    for (const XmlElement &media : document.resources().children("media"))
                        if (media.attribute("id") == e.attribute("ref"))
                            roots.push_back(media);
                }
                // Only these four element names are relinked; the refs of mc-clip, ref-clip and
                // sync-clip are left as they are.
                if ((name == "clip" || name == "asset-clip" || name == "video" || name == "audio")
                    && e.attribute("ref") == std::optional<std::string_view>(pair.source.id()))
                    matched.push_back(e);
            });
        }
        // Matches are collected first and rewritten only after the walk, so the tree is not edited
        // while forEachDescendant is still visiting it.
        for (XmlElement &e : matched) {
            e.setAttribute("ref", pair.replacement.id());
            if (shift)
                shiftPlainly(e, *delta, timebase);
            ++count;
        }
    }
    return count;
}

} // namespace

TEST(ReplaceBatch, RewritesOnlyTheTimelineReferencesAndTheirStarts)
{
    const std::string input = readFixture("event-export.fcpxml");
    auto document = loadedDocument(input);
    // r11 (start 3600s) to r22 (start 3603.6s): its clip's video and audio move by 3.6s.
    const RelinkOutcome result = relink(*document, { pairOf(*document, "r11", "r22"), pairOf(*document, "r10", "r20") }, true);
    // There are four rewrites: the clip's video and audio move to r22, and two spine asset-clips
    // move from r10 to r20. The shifted start is 3601 + 18/5 = 18023/5.
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(result.filename, "Edit 1-Relinked.fcpxml");

    // The expected text is the input with exactly four single replacements, so any other
    // difference, such as a changed event clip or resource, fails the byte comparison.
    std::string expected = input;
    expected = replacedOnce(expected, "<video ref=\"r11\"", "<video ref=\"r11\" offset=\"3601s\" start=\"3601s\"",
                            "<video ref=\"r22\" offset=\"3601s\" start=\"18023/5s\"");
    expected = replacedOnce(expected, "<audio ref=\"r11\"", "<audio ref=\"r11\" lane=\"-1\" offset=\"3601s\" start=\"3601s\"",
                            "<audio ref=\"r22\" lane=\"-1\" offset=\"3601s\" start=\"18023/5s\"");
    expected = replacedOnce(expected, "<spine>", "<asset-clip ref=\"r10\" offset=\"0s\"", "<asset-clip ref=\"r20\" offset=\"0s\"");
    expected = replacedOnce(expected, "<spine>", "<asset-clip ref=\"r10\" offset=\"12s\"", "<asset-clip ref=\"r20\" offset=\"12s\"");
    EXPECT_EQ(result.data, expected) << "the clip element keeps its own start; event clips and resources stay";
}

TEST(ReplaceBatch, CountsTheExpectedElements)
{
    const std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\"/><asset id=\"a\" format=\"r1\"/><asset id=\"b\" format=\"r1\"/>"
                                  "<asset id=\"c\" format=\"r1\"/><asset id=\"z\" format=\"r1\"/>\n";
    const std::string timeline = "<asset-clip ref=\"a\"/><gap><asset-clip ref=\"a\" lane=\"1\"/></gap><clip ref=\"a\"><video ref=\"a\"/></clip>"
                                 "<mc-clip ref=\"a\"/><ref-clip ref=\"a\"/><sync-clip ref=\"a\"/><asset-clip ref=\"b\"/>";
    const std::string event = "<asset-clip ref=\"a\"/>";
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, std::string>> pairs;
        int count;
        int refsToA, refsToB, refsToC; // in the whole output, event clip and containers included
    };
    // Worked through: the timeline holds seven refs to a, and the event one more, giving 8. The
    // pair a→b rewrites the two asset-clips, the clip and its video, giving 4, and leaves mc-clip,
    // ref-clip, sync-clip and the event clip on a. The chain then moves those 4 plus the original
    // b to c, for 9 in total. A second pair from a finds nothing left to rewrite, and a→a still
    // counts its 4.
    const Case cases[] = {
        { "none", {}, 0, 8, 1, 0 },
        { "a to b", { { "a", "b" } }, 4, 4, 5, 0 },
        { "chain a to b to c", { { "a", "b" }, { "b", "c" } }, 9, 4, 0, 5 },
        { "a to b then a to c", { { "a", "b" }, { "a", "c" } }, 4, 4, 5, 0 },
        { "unused source", { { "z", "c" } }, 0, 8, 1, 0 },
        { "a to a", { { "a", "a" } }, 4, 8, 1, 0 },
    };
    for (const Case &c : cases) {
        auto document = loadedDocument(fcpxml(resources, timeline, event));
        std::vector<MatchPair> pairs;
        for (const auto &[s, r] : c.pairs)
            pairs.push_back(pairOf(*document, s, r));
        const RelinkOutcome result = relink(*document, pairs, true);
        EXPECT_EQ(result.count, c.count) << c.name;
        auto occurrences = [&](const std::string &needle) {
            int n = 0;
            // The search restarts one character past each hit, so every occurrence is counted.
            for (size_t at = result.data.find(needle); at != std::string::npos; at = result.data.find(needle, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(occurrences("ref=\"a\""), c.refsToA) << c.name;
        EXPECT_EQ(occurrences("ref=\"b\""), c.refsToB) << c.name;
        EXPECT_EQ(occurrences("ref=\"c\""), c.refsToC) << c.name;
    }
}

TEST(ReplaceBatch, MovesStartsExactlyAndWritesThemAsTheDtdSays)
{
    struct Case
    {
        const char *name;
        std::string sourceStart, replacementStart, clipStart;
        bool repair;
        std::string expectedStart; // empty: the clip has no start and keeps none
        bool isBlocked = false;    // nothing may be written
    };
    // Worked numbers: in "two timebases" the delta is 562562/30000 and the clip start is
    // 5462057/24000; over 120000 this is 2250248 + 27310285 = 29560533. In "a start before the
    // media's first frame", the delta is -2.5 s, which puts the clip at -2.5 s, before the
    // replacement's start of 7.5 s, so the pair blocks.
    const Case cases[] = {
        { "hour offset", "3600s", "7200s", "0s", true, "3600s" },
        { "fix off", "3600s", "7200s", "0s", false, "0s" },
        { "equal starts", "10s", "10s", "5s", true, "5s" },
        { "a decimal delta is written as a fraction", "0s", "3603.6s", "0s", true, "18018/5s" },
        { "rational kept on its timebase", "0s", "1001/30000s", "1001/30000s", true, "2002/30000s" },
        { "rational from frames", "206206/24000s", "6292286/24000s", "103103/12000s", true, "6292286/24000s" },
        { "two timebases", "6794788/30000s", "7357350/30000s", "5462057/24000s", true, "29560533/120000s" },
        { "rational sum", "1/3s", "4/3s", "1/3s", true, "4/3s" },
        { "thirds to whole", "0s", "2/3s", "1/3s", true, "1s" },
        { "no clip start, fix off", "0s", "3600s", "", false, "" },
        { "a start before the media's first frame", "10s", "7.5s", "0s", true, "0s", true },
        { "a source start that does not read", "1/0s", "0s", "5s", true, "5s", true },
        { "not-a-number delta", "0/0s", "0s", "5s", true, "5s", true },
        { "a clip start that does not read", "0s", "1s", "1/0s", true, "1/0s", true },
        { "a clip start that is no time", "0s", "3600s", "abc", true, "abc", true },
        { "beyond a 32-bit denominator", "0s", "1/4294967311s", "1/3s", true, "1/3s", true },
        { "unreadable values stay with the fix off", "0s", "3600s", "abc", false, "abc" },
    };
    for (const Case &c : cases) {
        // A clip without a start still carries a name, so the expected element can be found in the
        // output.
        const std::string clip = c.clipStart.empty() ? "<asset-clip ref=\"s\" name=\"x\"/>" : "<asset-clip ref=\"s\" start=\"" + c.clipStart + "\"/>";
        auto document = loadedDocument(fcpxml("<asset id=\"s\" start=\"" + c.sourceStart + "\"/><asset id=\"r\" start=\"" + c.replacementStart + "\"/>", clip));
        const RelinkOutcome result = relink(*document, { pairOf(*document, "s", "r") }, c.repair);
        EXPECT_EQ(result.isWritten, !c.isBlocked) << c.name;
        EXPECT_EQ(result.plan.isBlocked(), c.isBlocked) << c.name;
        // A blocked pair must leave the tree unmodified and must report a hard timing warning.
        if (c.isBlocked) {
            EXPECT_FALSE(document->xmlDoc()->isModified()) << c.name << ": nothing is rewritten half";
            // The front entry holds the warnings of the only pair in this batch.
            const auto &warnings = result.plan.warnings.front();
            EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const ReplaceWarning &w) {
                return w.isHard && (w.kind == WarningKind::timing);
            })) << c.name;
            continue;
        }
        EXPECT_EQ(result.count, 1) << c.name;
        const std::string expectedClip = c.expectedStart.empty() ? "<asset-clip ref=\"r\" name=\"x\"/>" : "<asset-clip ref=\"r\" start=\"" + c.expectedStart + "\"/>";
        EXPECT_NE(result.data.find(expectedClip), std::string::npos) << c.name << "\n" << result.data;
    }
    // A clip at the head of its media has no `start`; the fix writes the one it means.
    auto document = loadedDocument(fcpxml("<asset id=\"s\" start=\"0s\"/><asset id=\"r\" start=\"3600s\"/>", "<asset-clip ref=\"s\" name=\"x\"/>"));
    // The clip has no start, which means the head of source media starting at 0 s; the fix creates
    // the start, which becomes 3600 s on the replacement.
    EXPECT_NE(relink(*document, { pairOf(*document, "s", "r") }, true).data.find("<asset-clip ref=\"r\" name=\"x\" start=\"3600s\"/>"), std::string::npos);
}

// A blocked value names the clip, the element and the attribute; the marker that cannot move
// keeps the whole clip as it was.
TEST(ReplaceBatch, AValueThatCannotMoveBlocksItsPairAndSaysWhich)
{
    // The marker's start, 1/0s, does not read as a time, so the whole pair is refused, even though
    // the clip's own start could move.
    auto document = loadedDocument(fcpxml("<asset id=\"s\" start=\"0s\" duration=\"100s\"/><asset id=\"r\" start=\"3600s\" duration=\"100s\"/>",
                                          "<asset-clip ref=\"s\" name=\"Interview\" start=\"5s\" duration=\"10s\"><marker start=\"1/0s\" value=\"m\"/></asset-clip>"));
    const RelinkOutcome result = relink(*document, { pairOf(*document, "s", "r") }, true);
    ASSERT_FALSE(result.isWritten);
    EXPECT_EQ(messagesOf(result.plan.warnings.front()).back(),
              "\u201CInterview\u201D: the start of its marker (\u201C1/0s\u201D) cannot be shifted exactly \u2014 nothing is written;"
              " correct it or switch the timecode fix off.");
    // The refused pair yields exactly the bytes that were loaded.
    EXPECT_EQ(result.data, document->xmlDoc()->originalBytes());
    // With the fix off nothing moves, so no value stands in the way.
    for (const ReplaceWarning &warning : warningsFor(*document, assetWithID(*document, "s"), assetWithID(*document, "r"), false))
        EXPECT_NE(warning.kind, WarningKind::timing);
}

TEST(ReplaceBatch, IdentifiersWithQuotesMatchExactly)
{
    // These ids contain quotes; the clips referring to "other" and "1" check that a lookup matches
    // the id exactly and nothing else.
    for (const std::string id : { "it's", "' or '1'='1", "a\"b" }) {
        std::string escaped;
        for (char c : id)
            escaped += c == '"' ? std::string("&quot;") : c == '\'' ? std::string("&apos;") : std::string(1, c);
        const std::string xml = fcpxml("<asset id=\"" + escaped + "\"/><asset id=\"r\"/><asset id=\"other\"/>",
                                       "<asset-clip ref=\"" + escaped + "\"/><asset-clip ref=\"other\"/><asset-clip ref=\"1\"/>");
        auto document = loadedDocument(xml);
        const RelinkOutcome result = relink(*document, { pairOf(*document, id, "r") }, true);
        EXPECT_EQ(result.count, 1) << id;
        EXPECT_EQ(result.data, replacedOnce(xml, "<spine>", "<asset-clip ref=\"" + escaped + "\"", "<asset-clip ref=\"r\"")) << id;
    }
}

TEST(ReplaceBatch, RefusesWithoutADocument)
{
    FCPXMLDocument empty;
    try {
        // With nothing loaded, runRelink throws a parse error instead of returning an outcome.
        runRelink(empty, {}, RelinkOptions {});
        FAIL() << "no error";
    } catch (const FCPXMLError &error) {
        EXPECT_EQ(error.kind(), FCPXMLError::Kind::parseError);
        EXPECT_STREQ(error.what(), "No document or sequence loaded.");
    }
}

TEST(ReplaceBatch, AnEmptyBatchGivesTheUnchangedBytes)
{
    // With fixtures in LF, CRLF and BOM layouts, an empty batch must return the input bytes
    // unchanged.
    for (const char *fixture : { "event-export.fcpxml", "layout-crlf.fcpxml", "layout-bom.fcpxml" }) {
        const std::string input = readFixture(fixture);
        auto document = loadedDocument(input);
        const RelinkOutcome result = relink(*document, {}, true);
        EXPECT_EQ(result.data, input) << fixture;
        EXPECT_EQ(result.count, 0);
    }
    auto named = loadedDocument(readFixture("layout-crlf.fcpxml"));
    EXPECT_EQ(relink(*named, {}, true).filename, "Caf\u00e9 <cut>-Relinked.fcpxml");
    // Slashes and colons in the name become hyphens, so the file name cannot point into another
    // folder.
    EXPECT_EQ(relinkedFileName("A/B: C"), "A-B- C-Relinked.fcpxml") << "a name never leads to another folder";
}

TEST(ReplaceBatch, KeepsEveryRelinkMadeSinceTheLoad)
{
    auto document = loadedDocument(readFixture("event-export.fcpxml"));
    // The first outcome is discarded, but its rewrite stays in the tree, so the second relink's
    // data no longer refers to r10.
    relink(*document, { pairOf(*document, "r10", "r20") }, true);
    const RelinkOutcome second = relink(*document, { pairOf(*document, "r12", "r23") }, true);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.data.find("ref=\"r10\""), std::string::npos);
    EXPECT_NE(second.data.find("<asset-clip ref=\"r23\" lane=\"-1\""), std::string::npos);
    EXPECT_EQ(document->usedAssetIDs().count("r10"), 1u) << "the lists describe the tree as loaded";
}

TEST(ReplaceBatch, IndexedWriterAgreesWithTheStraightforwardWalk)
{
    for (uint32_t seed : { 7u, 8u }) {
        GeneratedDocumentShape shape;
        shape.projectAssets = 200;
        shape.eventAssets = 200;
        shape.timelineClips = 800;
        shape.bookmarkBytes = 8;
        shape.seed = seed;
        shape.compoundClips = 40;
        const std::string xml = generateDocument(shape);
        // The same text is loaded twice, giving two independent trees whose serialisations can be
        // compared.
        auto indexed = loadedDocument(xml);
        auto plain = loadedDocument(xml);

        // Random pairs, with chains and repeats, among all assets.
        std::mt19937 random(seed);
        std::vector<std::pair<std::string, std::string>> ids;
        const auto &assets = indexed->assets();
        // Media that starts no earlier, so that no start would fall before a media's first frame
        // (the plan refuses those; the plain walk knows nothing of it).
        auto later = [&](const MediaAsset &from) {
            for (;;) {
                const MediaAsset &to = assets[random() % assets.size()];
                // The asset `from` satisfies this test itself, so a match always exists.
                if (!(*to.startTime() < *from.startTime()))
                    return to.id();
            }
        };
        for (int i = 0; i < 150; ++i) {
            const MediaAsset &from = assets[random() % assets.size()];
            ids.emplace_back(from.id(), later(from));
        }
        // The loop runs for i from 0 to 18 and continues the first 19 pairs from their
        // replacements, building chains.
        for (int i = 0; i + 1 < 20; ++i)
            ids.emplace_back(ids[static_cast<size_t>(i)].second, later(assetWithID(*indexed, ids[static_cast<size_t>(i)].second)));
        std::vector<MatchPair> indexedPairs, plainPairs;
        for (const auto &[s, r] : ids) {
            indexedPairs.push_back(pairOf(*indexed, s, r));
            plainPairs.push_back(pairOf(*plain, s, r));
        }
        // Random pairs block (other rates, media elsewhere): the plan's values are written here
        // whatever the findings, to compare the walks alone.
        const RelinkPlan plan = planRelink(*indexed, indexedPairs, RelinkOptions { TimecodeMode::shift });
        for (const PlannedValue &planned : plan.values) {
            XmlElement element = planned.element;
            if (planned.isInserted)
                element.insertAttribute(planned.attribute, planned.value, "duration", element.quoteOf("ref"));
            else
                element.setAttribute(planned.attribute, planned.value);
        }
        const int plainCount = straightforwardRelink(*plain, plainPairs, true);
        EXPECT_EQ(plan.count, plainCount) << seed;
        // Requiring more than 100 rewrites keeps the comparison from passing on an almost empty
        // plan.
        EXPECT_GT(plan.count, 100);
        EXPECT_EQ(indexed->xmlDoc()->serialise(), plain->xmlDoc()->serialise()) << seed;
    }
}

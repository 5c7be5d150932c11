/*
 * Tests the checks run on a source/replacement pair before a relink: frame-rate compatibility, the
 * exact start difference, and the ordered warning list with its kinds, details, format lookup and
 * fresh ids. Each case describes two assets as Side values, and makePair turns them into a
 * one-clip document. The check then runs on asset s against asset r. Warnings are flattened to
 * prefixed text by messages so one comparison covers severity, wording and order.
 */
#include "fcpxmltime.h"
#include "pairchecks.h"
#include "testsupport.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// One asset's optional attributes; an absent member leaves its attribute out entirely, so missing
// values can be tested. frameDuration goes on that side's own format element (fs or fr), not on
// the asset.
struct Side
{
    std::optional<std::string> frameDuration {};
    std::optional<std::string> format {}; // the asset's format attribute
    std::optional<std::string> start {};
    std::optional<std::string> duration {};
};

// Returns ' name="value"' with a leading space so it can follow an element name directly, or an
// empty string when the value is absent; the value is inserted as given, so callers pass
// already-escaped text.
std::string attribute(const char *name, const std::optional<std::string> &value)
{
    return value ? std::string(" ") + name + "=\"" + *value + "\"" : "";
}

// A document with a source asset "s" and a replacement asset "r", each with its own format
// element (ids fs and fr) unless the side names another format.
struct Pair
{
    // Owns the parsed document; source() and replacement() look up assets s and r in it on each
    // call.
    std::unique_ptr<FCPXMLDocument> document;
    const MediaAsset &source() const { return assetWithID(*document, "s"); }
    const MediaAsset &replacement() const { return assetWithID(*document, "r"); }
};

// Both format elements are always written, so a side naming fs or fr always finds a format; a side
// naming any other id has one only if extraResources supplies it. The timeline holds a single
// asset-clip using s.
Pair makePair(const Side &s, const Side &r, const std::string &extraResources = "")
{
    const std::string resources = "<format id=\"fs\"" + attribute("frameDuration", s.frameDuration) + "/>\n"
            + "<format id=\"fr\"" + attribute("frameDuration", r.frameDuration) + "/>\n" + extraResources
            + "<asset id=\"s\" name=\"S.mov\"" + attribute("format", s.format) + attribute("start", s.start) + attribute("duration", s.duration) + "/>\n"
            + "<asset id=\"r\" name=\"R.mov\"" + attribute("format", r.format) + attribute("start", r.start) + attribute("duration", r.duration) + "/>\n";
    return { loadedDocument(fcpxml(resources, "<asset-clip ref=\"s\"/>")) };
}

// Prefixes each message with hard: or soft: so a single string comparison checks severity and
// wording together, keeping the warnings' order.
std::vector<std::string> messages(const std::vector<ReplaceWarning> &warnings)
{
    std::vector<std::string> texts;
    for (const ReplaceWarning &w : warnings)
        texts.push_back((w.isHard ? "hard: " : "soft: ") + w.message);
    return texts;
}

// Expected texts, already carrying the prefix that messages adds.
const std::string rateBlock = "hard: Frame rates differ and are incompatible. Hard block.";
const std::string formatDefined = "soft: Format metadata differs but is defined in XML \u2014 safe to proceed.";
const std::string formatMissing = "hard: Replacement format is NOT defined in resources \u2014 FCP will reject import.";
const std::string timecode = "soft: Timecode offset detected \u2014 enable Resolve TC fix if roundtripping.";
const std::string shorter = "soft: Replacement is shorter than source \u2014 trailing frames will be empty.";

} // namespace

// Rates compare by value: 100/2500s matches 1/25s, and 1001/30000s matches 2002/60000s. Doubling
// passes for 25 and 30 in either order but not for 24, 50 or NTSC rates. One missing rate fails
// while both missing pass. Text that does not read matches only an identical string, so abc/abc
// passes and 1/25S does not match 1/25s.
TEST(FpsCompatible, FollowsTheRateFamilies)
{
    struct Case
    {
        std::optional<std::string> source, replacement;
        bool compatible;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, true },
        { "1/25s", "1/50s", true },
        { "1/50s", "1/25s", true },
        { "1/30s", "1/60s", true },
        { "100/2500s", "1/25s", true },
        { "1001/30000s", "1001/60000s", false },
        { "1/24s", "1001/24000s", false },
        { "1/24s", "1/48s", false },
        { "1/50s", "1/100s", false },
        { std::nullopt, "1/25s", false },
        { "abc", "abc", true },
        { "0/25s", "0/30s", false },
        { "abc", "xyz", false },
        { "1/25S", "1/25s", false },
        { "1001/30000s", "2002/60000s", true },
        { "1001/24000s", "100/2398s", false }, // 23.976 against 23.98
    };
    for (const Case &c : cases) {
        // Each side points at its own format, so each asset sees only the rate under test.
        const Pair pair = makePair({ c.source, "fs" }, { c.replacement, "fr" });
        EXPECT_EQ(fpsCompatible(pair.source(), pair.replacement()), c.compatible)
                << c.source.value_or("absent") << " / " << c.replacement.value_or("absent");
    }
}

// An absent source start counts as 0s, giving 3600s. 3600s minus 3603.6s is -3.6s, written exactly
// as -18/5s. 86400/24s equals 3600s, so the difference is 0s. A start that does not read on either
// side yields no value.
TEST(StartDifference, IsTheReplacementStartMinusTheSourceStartExactly)
{
    const std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>> cases[] = {
        { std::nullopt, "3600s", "3600s" },
        { "10s", "10s", "0s" },
        { "3600s", "86400/24s", "0s" },
        { "3603.6s", "3600s", "-18/5s" },
        { "1001/30000s", "0s", "-1001/30000s" },
        { "1/0s", "0s", std::nullopt },
        { "0s", "abc", std::nullopt },
    };
    for (const auto &[sourceStart, replacementStart, delta] : cases) {
        // Both sides share fs at 1/25s, so only the start differs.
        const Pair pair = makePair({ "1/25s", "fs", sourceStart }, { "1/25s", "fs", replacementStart });
        const auto difference = startDifference(pair.source(), pair.replacement());
        // The written result is compared as an optional, so a missing difference must stay
        // missing.
        EXPECT_EQ(difference ? writeTime(*difference) : std::nullopt, delta) << sourceStart.value_or("absent");
    }
}

TEST(Warnings, ListsTheFindingsInOrder)
{
    struct Case
    {
        const char *name;
        Side source, replacement;
        std::vector<std::string> expected;
    };
    // Findings come in a fixed order: rate block, format, timecode offset, shorter length. An
    // unreadable start such as 0/0s still counts as an offset. A missing duration on either side
    // gives no length finding.
    const Case cases[] = {
        { "nothing to report", { "1/25s", "fs", "0s", "10s" }, { "1/25s", "fs", "0s", "10s" }, {} },
        { "25 and 50, both formats defined", { "1/25s", "fs" }, { "1/50s", "fr" }, { formatDefined } },
        { "24 and 25, replacement format missing", { "1/24s", "fs" }, { "1/25s", "nope" }, { rateBlock, formatMissing } },
        { "source format only", { "1/25s", "fs" }, { "1/25s", std::nullopt }, { rateBlock, formatMissing } },
        { "no formats at all", { std::nullopt, std::nullopt }, { std::nullopt, std::nullopt }, {} },
        { "one frame of offset", { "1/25s", "fs", "0s" }, { "1/25s", "fs", "1/25s" }, { timecode } },
        { "not-a-number offset", { "1/25s", "fs", "0/0s" }, { "1/25s", "fs", "0s" }, { timecode } },
        { "shorter replacement", { "1/25s", "fs", {}, "12s" }, { "1/25s", "fs", {}, "10s" }, { shorter } },
        { "replacement without duration", { "1/25s", "fs", {}, "12s" }, { "1/25s", "fs", {}, {} }, {} },
        { "source without duration", { "1/25s", "fs", {}, {} }, { "1/25s", "fs", {}, "10s" }, {} },
        { "all four", { "1/24s", "fs", "0s", "12s" }, { "1/25s", "nope", "1s", "10s" }, { rateBlock, formatMissing, timecode, shorter } },
    };
    for (const Case &c : cases) {
        const Pair pair = makePair(c.source, c.replacement);
        EXPECT_EQ(messages(pairChecks(*pair.document, pair.source(), pair.replacement())), c.expected) << c.name;
    }
    // Each finding says what it is about; code reads that, never the words.
    const Pair all = makePair({ "1/24s", "fs", "0s", "12s" }, { "1/25s", "nope", "1s", "10s" });
    // The all-four document must also report the kinds in that same order, so callers can branch
    // on kind.
    std::vector<WarningKind> kinds;
    for (const ReplaceWarning &warning : pairChecks(*all.document, all.source(), all.replacement()))
        kinds.push_back(warning.kind);
    EXPECT_EQ(kinds, std::vector<WarningKind>({ WarningKind::frameRate, WarningKind::format, WarningKind::timecode, WarningKind::length }));
    // A rate block names both rates; a side without one is said to have none.
    for (const auto &[replacement, detail] : { std::pair(Side { "1/25s", "fr" }, "\u201CS.mov\u201D runs at 24.00 fps, \u201CR.mov\u201D at 25.00 fps."),
                                               std::pair(Side { "1/25s", "nope" }, "\u201CS.mov\u201D runs at 24.00 fps, \u201CR.mov\u201D has no frame rate.") }) {
        // Source at 24 fps against 25 fps (fr) or against a format id that has no element, so the
        // rate block comes first and its detail names both rates or says none.
        const Pair pair = makePair({ "1/24s", "fs" }, replacement);
        const std::vector<ReplaceWarning> found = pairChecks(*pair.document, pair.source(), pair.replacement());
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().detail, detail);
    }
}

// Each id is XML-escaped (quote to &quot;, apostrophe to &apos;) so the attribute parses back to
// the raw id. With a matching format element, only the soft format note appears. Without one, the
// replacement has neither a rate nor a defined format, giving both hard blocks.
TEST(Warnings, FormatIdentifiersAreComparedExactlyNeverAsQueryText)
{
    // Identifiers with quotes find exactly the format whose id equals them, and nothing else.
    for (const std::string id : { "it's", "a\"b", "' or '1'='1", "x']|//format[@id='fs" }) {
        const std::string escaped = [&] {
            std::string e;
            for (char c : id)
                e += c == '"' ? std::string("&quot;") : c == '\'' ? std::string("&apos;") : std::string(1, c);
            return e;
        }();
        const Pair defined = makePair({ "1/25s", "fs" }, { "1/25s", escaped }, "<format id=\"" + escaped + "\" frameDuration=\"1/25s\"/>\n");
        EXPECT_EQ(messages(pairChecks(*defined.document, defined.source(), defined.replacement())),
                  std::vector<std::string>({ formatDefined })) << id;
        const Pair missing = makePair({ "1/25s", "fs" }, { "1/25s", escaped });
        EXPECT_EQ(messages(pairChecks(*missing.document, missing.source(), missing.replacement())),
                  std::vector<std::string>({ rateBlock, formatMissing })) << id;
    }
}

// The replacement's format goes in the third fcpxml argument and has no frameDuration. The rate
// block therefore still fires, but the format counts as defined.
TEST(Warnings, FindsFormatsAnywhereInTheDocument)
{
    // A format outside resources still counts, as a whole-document search finds it.
    const std::string xml = fcpxml("<format id=\"fs\" frameDuration=\"1/25s\"/><asset id=\"s\" format=\"fs\"/><asset id=\"r\" format=\"elsewhere\"/>",
                                   "<asset-clip ref=\"s\"/>", "<format id=\"elsewhere\"/>");
    auto document = loadedDocument(xml);
    const auto warnings = pairChecks(*document, assetWithID(*document, "s"), assetWithID(*document, "r"));
    EXPECT_EQ(messages(warnings), std::vector<std::string>({ rateBlock, formatDefined }));
}

// Two calls on the same pair must yield different warning ids, and two MatchPairs built from the
// same assets must have different ids. The id text is a 36-character UUID with version digit 4 at
// index 14 and a variant character from 8, 9, A or B at index 19.
TEST(Warnings, EachWarningAndPairIsANewEntry)
{
    const Pair pair = makePair({ "1/25s", "fs", "0s" }, { "1/25s", "fs", "1s" });
    const auto first = warningsFor(*pair.document, pair.source(), pair.replacement());
    const auto second = warningsFor(*pair.document, pair.source(), pair.replacement());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].id, second[0].id);
    const MatchPair a(pair.source(), pair.replacement());
    const MatchPair b(pair.source(), pair.replacement());
    EXPECT_NE(a.id, b.id);
    const std::string text = a.id.toString();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4') << "version 4";
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << "RFC 4122 variant";
}

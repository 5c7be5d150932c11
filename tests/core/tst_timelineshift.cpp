/*
 * Checks relink and its follow-up reports against whole FCPXML text. The parameterized
 * TimelineShift suite builds a document from the shared assets and one timeline, relinks the
 * listed pairs in order and compares the full output. Every time value that must move, and every
 * one that must stay, is pinned this way. The UseCoverage tests read coverage findings from
 * warningsFor and planRelink. The ChangeReport tests check the JSON and CSV rendering of relink
 * changes and the timecode text.
 */
#include "testsupport.h"
#include "changereport.h"
#include "fcpxmltime.h"
#include "timelineposition.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Source s (start 0s) and replacements r (start 3600s), q (start 3610s), and p (start 1s) for
// anchored items: the fix moves s's uses by 3600s, r's by 10s and o's by 1s.
const std::string assets = "<format id=\"r1\" frameDuration=\"1/25s\"/>"
                           "<asset id=\"s\" start=\"0s\" duration=\"100s\" format=\"r1\"/>"
                           "<asset id=\"r\" start=\"3600s\" duration=\"100s\" format=\"r1\"/>"
                           "<asset id=\"q\" start=\"3610s\" duration=\"100s\" format=\"r1\"/>"
                           "<asset id=\"o\" start=\"0s\" duration=\"100s\" format=\"r1\"/>"
                           "<asset id=\"p\" start=\"1s\" duration=\"100s\" format=\"r1\"/>\n";

// A clip of s with an anchored clip of o in lane 1 and its own Blur keyframes at 10s and 15s; the
// anchored clip's keyframe at 2s lives in o's media time. Two cases share it and differ only in
// whether o is relinked too.
const std::string ownAndNestedKeyframes =
        "<asset-clip ref=\"s\" offset=\"0s\" start=\"10s\" duration=\"5s\">"
        "<asset-clip ref=\"o\" lane=\"1\" offset=\"11s\" start=\"2s\" duration=\"1s\">"
        "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
        "<keyframe time=\"2s\" value=\"1\"/></keyframeAnimation></param></filter-video></asset-clip>"
        "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
        "<keyframe time=\"10s\" value=\"0\"/><keyframe time=\"15s\" value=\"1\"/></keyframeAnimation></param></filter-video>"
        "</asset-clip>";

// One relink scenario: pairs are (source id, replacement id) applied in the listed order, repair
// turns the start shift on, and expected is the timeline text after the relink.
struct ShiftCase
{
    const char *name;
    std::string timeline;
    std::vector<std::pair<std::string, std::string>> pairs;
    bool repair;
    std::string expected;
};

// Lets GoogleTest print a case by its name in failure messages instead of raw bytes.
void PrintTo(const ShiftCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimelineShift : public testing::TestWithParam<ShiftCase>
{
};

// The expected text is wrapped with the same fcpxml call and assets as the input. Anything relink
// changes outside the timeline, resources included, therefore fails the comparison.
TEST_P(TimelineShift, MovesTheMediaAndKeepsTheEdit)
{
    const ShiftCase &c = GetParam();
    const std::string input = fcpxml(assets, c.timeline);
    auto document = loadedDocument(input);
    // For ownAndNestedKeyframes with only s to r, the anchored o clip's offset 11s becomes 3611s,
    // since it sits in s's media time. Its start 2s and keyframe 2s stay. Adding o to p (a 1s
    // shift) makes both 3s.
    std::vector<MatchPair> pairs;
    for (const auto &[s, r] : c.pairs)
        pairs.emplace_back(assetWithID(*document, s), assetWithID(*document, r));
    // With repair true, each use of a source shifts by replacement start minus source start, which
    // is 3600s for s to r.
    const RelinkOutcome result = relink(*document, pairs, c.repair);
    // In the video case, the clip's own start 5s and the video's offset stay. The video's start
    // and its anchored audio's offset and start become 3605s. With repair off only ref changes. A
    // mute without a start stays put. An unreadable marker start of 1/0s blocks the relink and
    // leaves even ref unchanged.
    EXPECT_EQ(result.data, fcpxml(assets, c.expected));
}

// Worked shifts for s to r (3600s): a missing start reads as 0s and is written as 3600s in the
// tag's own quote style, placed before duration or at the end of the open tag. Markers, keywords,
// ratings, audioStart and anchored offsets gain 3600s, while durations, posterOffset and a spine's
// inner gap offset stay. A retimed clip keeps start 5s and its marker 6s; only the time map values
// move, 0s to 3600s and 10s to 3610s. Chained s to r to q adds 3600s and 10s, so start 1s becomes
// 3611s.
INSTANTIATE_TEST_SUITE_P(
        Cases, TimelineShift,
        testing::Values(
                ShiftCase { "missing-start-before-duration-double-quotes",
                            "<asset-clip ref=\"s\" offset=\"0s\" name=\"x\" duration=\"5s\"/>", { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" name=\"x\" start=\"3600s\" duration=\"5s\"/>" },
                ShiftCase { "missing-start-single-quotes-no-duration-open-tag",
                            "<asset-clip ref='s' offset='0s' name='x'><marker start='1s' duration='1/25s' value='m'/></asset-clip>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref='r' offset='0s' name='x' start='3600s'><marker start='3601s' duration='1/25s' value='m'/></asset-clip>" },
                ShiftCase { "missing-start-self-closing-no-duration",
                            "<asset-clip ref=\"s\" offset=\"0s\" />", { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"3600s\" />" },
                ShiftCase { "markers-keywords-ratings-and-anchored-items",
                            "<asset-clip ref=\"s\" offset=\"0s\" start=\"10s\" duration=\"5s\">"
                            "<title ref=\"t\" lane=\"1\" offset=\"11s\" duration=\"1s\"/><spine lane=\"2\" offset=\"12s\"><gap offset=\"0s\" duration=\"1s\"/></spine>"
                            "<marker start=\"12s\" duration=\"1/25s\" value=\"m\"/><keyword start=\"10s\" duration=\"5s\" value=\"k\"/>"
                            "<rating start=\"10s\" duration=\"5s\" value=\"favorite\"/><chapter-marker start=\"13s\" duration=\"1/25s\" value=\"c\" posterOffset=\"0s\"/>"
                            "<analysis-marker start=\"10s\" duration=\"1s\"/><audio-channel-source srcCh=\"1\" start=\"10s\"/></asset-clip>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"3610s\" duration=\"5s\">"
                            "<title ref=\"t\" lane=\"1\" offset=\"3611s\" duration=\"1s\"/><spine lane=\"2\" offset=\"3612s\"><gap offset=\"0s\" duration=\"1s\"/></spine>"
                            "<marker start=\"3612s\" duration=\"1/25s\" value=\"m\"/><keyword start=\"3610s\" duration=\"5s\" value=\"k\"/>"
                            "<rating start=\"3610s\" duration=\"5s\" value=\"favorite\"/><chapter-marker start=\"3613s\" duration=\"1/25s\" value=\"c\" posterOffset=\"0s\"/>"
                            "<analysis-marker start=\"3610s\" duration=\"1s\"/><audio-channel-source srcCh=\"1\" start=\"3610s\"/></asset-clip>" },
                ShiftCase { "split-edit", "<asset-clip ref=\"s\" offset=\"0s\" start=\"10s\" duration=\"5s\" audioStart=\"9s\" audioDuration=\"6s\"/>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"3610s\" duration=\"5s\" audioStart=\"3609s\" audioDuration=\"6s\"/>" },
                ShiftCase { "retimed-clip-moves-its-time-map-only",
                            "<asset-clip ref=\"s\" offset=\"0s\" start=\"5s\" duration=\"10s\"><timeMap><timept time=\"0s\" value=\"0s\" interp=\"smooth2\"/>"
                            "<timept time=\"20s\" value=\"10s\"/></timeMap><marker start=\"6s\" value=\"m\"/></asset-clip>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"5s\" duration=\"10s\"><timeMap><timept time=\"0s\" value=\"3600s\" interp=\"smooth2\"/>"
                            "<timept time=\"20s\" value=\"3610s\"/></timeMap><marker start=\"6s\" value=\"m\"/></asset-clip>" },
                ShiftCase { "own-keyframes-move-nested-keep-theirs", ownAndNestedKeyframes, { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"3610s\" duration=\"5s\">"
                            "<asset-clip ref=\"o\" lane=\"1\" offset=\"3611s\" start=\"2s\" duration=\"1s\">"
                            "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
                            "<keyframe time=\"2s\" value=\"1\"/></keyframeAnimation></param></filter-video></asset-clip>"
                            "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
                            "<keyframe time=\"3610s\" value=\"0\"/><keyframe time=\"3615s\" value=\"1\"/></keyframeAnimation></param></filter-video>"
                            "</asset-clip>" },
                ShiftCase { "anchored-clip-relinked-by-its-own-pair", ownAndNestedKeyframes, { { "s", "r" }, { "o", "p" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"3610s\" duration=\"5s\">"
                            "<asset-clip ref=\"p\" lane=\"1\" offset=\"3611s\" start=\"3s\" duration=\"1s\">"
                            "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
                            "<keyframe time=\"3s\" value=\"1\"/></keyframeAnimation></param></filter-video></asset-clip>"
                            "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
                            "<keyframe time=\"3610s\" value=\"0\"/><keyframe time=\"3615s\" value=\"1\"/></keyframeAnimation></param></filter-video>"
                            "</asset-clip>" },
                ShiftCase { "clip-whose-video-carries-an-anchored-audio",
                            "<clip name=\"C\" offset=\"0s\" start=\"5s\" duration=\"5s\"><video ref=\"s\" offset=\"5s\" start=\"5s\" duration=\"5s\">"
                            "<audio ref=\"s\" lane=\"-1\" offset=\"5s\" start=\"5s\" duration=\"5s\"/></video></clip>",
                            { { "s", "r" } }, true,
                            "<clip name=\"C\" offset=\"0s\" start=\"5s\" duration=\"5s\"><video ref=\"r\" offset=\"5s\" start=\"3605s\" duration=\"5s\">"
                            "<audio ref=\"r\" lane=\"-1\" offset=\"3605s\" start=\"3605s\" duration=\"5s\"/></video></clip>" },
                ShiftCase { "chained-pairs-compose", "<asset-clip ref=\"s\" offset=\"0s\" start=\"1s\" duration=\"5s\"><marker start=\"2s\" value=\"m\"/></asset-clip>",
                            { { "s", "r" }, { "r", "q" } }, true,
                            "<asset-clip ref=\"q\" offset=\"0s\" start=\"3611s\" duration=\"5s\"><marker start=\"3612s\" value=\"m\"/></asset-clip>" },
                ShiftCase { "fix-off-changes-references-only",
                            "<asset-clip ref=\"s\" offset=\"0s\" duration=\"5s\"><marker start=\"2s\" value=\"m\"/></asset-clip>", { { "s", "p" } }, false,
                            "<asset-clip ref=\"p\" offset=\"0s\" duration=\"5s\"><marker start=\"2s\" value=\"m\"/></asset-clip>" },
                ShiftCase { "muted-ranges-of-its-audio-move-with-it",
                            "<asset-clip ref=\"s\" offset=\"0s\" start=\"10s\" duration=\"5s\"><audio-channel-source srcCh=\"1\" start=\"10s\" duration=\"5s\">"
                            "<mute start=\"11s\" duration=\"1s\"/><mute duration=\"1s\"/></audio-channel-source>"
                            "<audio-role-source role=\"dialogue\"><mute start=\"12s\" duration=\"1s\"/></audio-role-source></asset-clip>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"3610s\" duration=\"5s\"><audio-channel-source srcCh=\"1\" start=\"3610s\" duration=\"5s\">"
                            "<mute start=\"3611s\" duration=\"1s\"/><mute duration=\"1s\"/></audio-channel-source>"
                            "<audio-role-source role=\"dialogue\"><mute start=\"3612s\" duration=\"1s\"/></audio-role-source></asset-clip>" },
                ShiftCase { "a-value-that-does-not-read-blocks-and-nothing-is-written",
                            "<asset-clip ref=\"s\" offset=\"0s\" start=\"1s\" duration=\"5s\"><marker start=\"1/0s\" value=\"m\"/></asset-clip>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref=\"s\" offset=\"0s\" start=\"1s\" duration=\"5s\"><marker start=\"1/0s\" value=\"m\"/></asset-clip>" }),
        [](const testing::TestParamInfo<ShiftCase> &info) {
            // GoogleTest parameter names may hold only letters, digits and underscores, so the
            // hyphens in a case name become underscores.
            std::string name = info.param.name;
            std::replace(name.begin(), name.end(), '-', '_');
            return name;
        });

} // namespace

namespace {

// Keeps only the coverage findings, picked by their wording (the some-outside and none-inside
// texts), prefixed with hard: or soft:, so findings from the other checks do not affect the
// comparison.
std::vector<std::string> messagesAfterTheFirstFour(const std::vector<ReplaceWarning> &warnings)
{
    std::vector<std::string> out;
    for (const ReplaceWarning &w : warnings) {
        if (w.message.find("uses fall outside") != std::string::npos || w.message.find("No use of this clip") != std::string::npos)
            out.push_back((w.isHard ? "hard: " : "soft: ") + w.message);
    }
    return out;
}

} // namespace

// Uses are half-open media ranges, shifted by replacement start minus source start when repair is
// set. In the some-outside case with r, [0s,10s) becomes [3600s,3610s) and is inside. [8s,12s)
// becomes [3608s,3612s) and is partly outside. [20s,21s) becomes [3620s,3621s) and is outside,
// giving 2 of 3 as a soft note. When no use overlaps, the finding is hard.
TEST(UseCoverage, ChecksEveryUseAgainstTheReplacementsMediaWithTheFixAsSet)
{
    // Replacement media: r [3600s, 3610s), n [0s, 10s); "z" has no duration, "g" a 0s one.
    const std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\"/>"
                                  "<asset id=\"s\" start=\"0s\" duration=\"100s\" format=\"r1\"/>"
                                  "<asset id=\"r\" start=\"3600s\" duration=\"10s\" format=\"r1\"/>"
                                  "<asset id=\"n\" start=\"0s\" duration=\"10s\" format=\"r1\"/>"
                                  "<asset id=\"z\" start=\"0s\" format=\"r1\"/>"
                                  "<asset id=\"g\" start=\"3600s\" duration=\"0s\" format=\"r1\"/>\n";
    // The count is fixed at 2 of 3 because only the some-outside case expects this text.
    const std::string some = "2 of 3 uses fall outside the replacement's media \u2014 those clips will show missing frames.";
    const std::string none = "No use of this clip lies within the replacement's media \u2014 FCP will reject the relink.";
    struct Case
    {
        const char *name;
        std::string timeline;
        std::string replacement;
        bool repair;
        std::vector<std::string> expected;
    };
    // Three uses of s reading media [0s,10s), [8s,12s) and [20s,21s).
    const std::string threeUses = "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"10s\"/>"
                                  "<asset-clip ref=\"s\" offset=\"10s\" start=\"8s\" duration=\"4s\"/>"
                                  "<asset-clip ref=\"s\" offset=\"14s\" start=\"20s\" duration=\"1s\"/>";
    // A use ending exactly at the media's end is inside. A use without a duration, or a
    // replacement without a duration or with a 0s one, gives no coverage finding. The retimed use
    // reads map values 2s to 20s, shifted to [3602s,3620s), which is partly outside r.
    const Case cases[] = {
        { "all inside after the shift", "<asset-clip ref=\"s\" offset=\"0s\" duration=\"10s\"/>", "r", true, {} },
        { "without the shift none overlaps", "<asset-clip ref=\"s\" offset=\"0s\" duration=\"10s\"/>", "r", false, { "hard: " + none } },
        { "some outside", threeUses, "r", true, { "soft: " + some } },
        { "none overlaps", "<asset-clip ref=\"s\" offset=\"0s\" start=\"50s\" duration=\"1s\"/>", "n", true, { "hard: " + none } },
        { "end exactly at the media's end", "<asset-clip ref=\"s\" offset=\"0s\" start=\"9s\" duration=\"1s\"/>", "n", true, {} },
        { "use without a duration", "<asset-clip ref=\"s\" offset=\"0s\" start=\"50s\"/>", "n", true, {} },
        { "replacement without a duration", threeUses, "z", true, {} },
        { "replacement of 0s (a still)", threeUses, "g", true, {} },
        { "retimed use reads its time map", "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"1s\"><timeMap>"
          "<timept time=\"0s\" value=\"2s\"/><timept time=\"1s\" value=\"20s\"/></timeMap></asset-clip>", "r", true,
          { "soft: 1 of 1 uses fall outside the replacement's media \u2014 those clips will show missing frames." } },
        { "inside a compound clip too", "<ref-clip ref=\"m\" offset=\"0s\" duration=\"1s\"/>", "r", true,
          { "soft: 1 of 2 uses fall outside the replacement's media \u2014 those clips will show missing frames." } },
    };
    for (const Case &c : cases) {
        // The compound's uses count only through a ref-clip to m. With r, [5s,15s) shifts to
        // [3605s,3615s) and is partly outside, while [1s,2s) shifts to [3601s,3602s) and is
        // inside, so 1 of 2. In the other cases the media's uses add nothing to the counts.
        const std::string media = "<media id=\"m\" name=\"Compound\"><sequence format=\"r1\"><spine>"
                                  "<asset-clip ref=\"s\" offset=\"0s\" start=\"5s\" duration=\"10s\"/>"
                                  "<asset-clip ref=\"s\" offset=\"10s\" start=\"1s\" duration=\"1s\"/></spine></sequence></media>";
        auto document = loadedDocument(fcpxml(resources + media, c.timeline));
        const auto warnings = warningsFor(*document, assetWithID(*document, "s"), assetWithID(*document, c.replacement), c.repair);
        EXPECT_EQ(messagesAfterTheFirstFour(warnings), c.expected) << c.name;
        // Whenever a coverage finding is expected, it is the last warning in the list.
        if (!c.expected.empty()) {
            EXPECT_EQ((warnings.back().isHard ? "hard: " : "soft: ") + warnings.back().message, c.expected.back()) << "comes last";
        }
    }
}

// One relink yields three changes: the top-level asset-clip, the video inside a clip anchored in a
// gap, and the asset-clip inside compound m. With tcStart at 3600s, positions are relative to the
// sequence start and timecodes add it back. The video sits at 3605s minus 3600s, plus clip offset
// 3602s minus gap start 3600s, which is 7s, shown as 01:00:07:00. The retimed video reports no
// start before or after, and the compound's use has no timeline position.
TEST(ChangeReport, DescribesEveryRewrittenElement)
{
    const std::string timeline =
            "<asset-clip ref=\"s\" offset=\"3600s\" name=\"Head\" duration=\"5s\"><marker start=\"1s\" value=\"m\"/></asset-clip>"
            "<gap offset=\"3605s\" start=\"3600s\" duration=\"10s\"><clip lane=\"1\" offset=\"3602s\" name=\"Inner, &quot;B&quot;\" start=\"10s\" duration=\"2s\">"
            "<video ref=\"s\" offset=\"10s\" start=\"10s\" duration=\"2s\"><timeMap><timept time=\"0s\" value=\"10s\"/></timeMap></video></clip></gap>"
            "<ref-clip ref=\"m\" offset=\"3615s\" duration=\"1s\"/>";
    const std::string media = "<media id=\"m\" name=\"=Compound\"><sequence format=\"r1\"><spine>"
                              "<asset-clip ref=\"s\" offset=\"0s\" start=\"5s\" duration=\"1s\"/></spine></sequence></media>";
    std::string xml = fcpxml(assets + media, timeline);
    // Gives the project's sequence a tcStart of 3600s.
    xml = replacedOnce(xml, "<project", "<sequence format=\"r1\">", "<sequence format=\"r1\" tcStart=\"3600s\">");
    auto document = loadedDocument(xml);
    // Repair is on and s to r shifts by 3600s, so the absent start reported as 0s becomes 3600s
    // and the compound's 5s becomes 3605s.
    const RelinkOutcome result = relink(*document, { MatchPair(assetWithID(*document, "s"), assetWithID(*document, "r")) }, true);
    ASSERT_EQ(result.changes.size(), 3u);

    // Header values appear verbatim in the report object.
    const ReportHeader header { "/Edits/Cut.fcpxml", "Edit 1", "2026-12-13T07:40:00Z", "auto" };
    EXPECT_EQ(changeReportJson(result.changes, header),
              "{\n  \"report\": {\"file\": \"/Edits/Cut.fcpxml\", \"project\": \"Edit 1\", \"date\": \"2026-12-13T07:40:00Z\", "
              "\"timecode\": \"auto\"},\n  \"changes\": [\n"
              "    {\"element\": \"asset-clip\", \"clipName\": \"Head\", \"source\": \"s\", \"replacement\": \"r\", \"startBefore\": \"0s\", "
              "\"startAfter\": \"3600s\", \"moved\": 1, \"timelinePosition\": \"0s\", \"container\": null, \"sourceName\": \"s\", "
              "\"replacementName\": \"r\", \"sourcePath\": null, \"replacementPath\": null, \"timelineTimecode\": \"01:00:00:00\", \"aligned\": \"timecode\", "
              "\"startBeforeTimecode\": \"00:00:00:00\", \"startAfterTimecode\": \"01:00:00:00\"},\n"
              "    {\"element\": \"video\", \"clipName\": \"Inner, \\\"B\\\"\", \"source\": \"s\", \"replacement\": \"r\", \"startBefore\": null, "
              "\"startAfter\": null, \"moved\": 1, \"timelinePosition\": \"7s\", \"container\": null, \"sourceName\": \"s\", "
              "\"replacementName\": \"r\", \"sourcePath\": null, \"replacementPath\": null, \"timelineTimecode\": \"01:00:07:00\", \"aligned\": \"timecode\", "
              "\"startBeforeTimecode\": null, \"startAfterTimecode\": null},\n"
              "    {\"element\": \"asset-clip\", \"clipName\": null, \"source\": \"s\", \"replacement\": \"r\", \"startBefore\": \"5s\", "
              "\"startAfter\": \"3605s\", \"moved\": 0, \"timelinePosition\": null, \"container\": \"=Compound\", \"sourceName\": \"s\", "
              "\"replacementName\": \"r\", \"sourcePath\": null, \"replacementPath\": null, \"timelineTimecode\": null, \"aligned\": \"timecode\", "
              "\"startBeforeTimecode\": \"00:00:05:00\", \"startAfterTimecode\": \"01:00:05:00\"}\n"
              "  ]\n}\n");
    // CSV rows end in CRLF and null fields are left empty. A field containing a comma is quoted
    // with its quotes doubled. A value starting with = is prefixed with an apostrophe.
    EXPECT_EQ(changeReportCsv(result.changes),
              "element,clipName,source,replacement,startBefore,startAfter,moved,timelinePosition,container,"
              "sourceName,replacementName,sourcePath,replacementPath,timelineTimecode,aligned,startBeforeTimecode,startAfterTimecode\r\n"
              "asset-clip,Head,s,r,0s,3600s,1,0s,,s,r,,,01:00:00:00,timecode,00:00:00:00,01:00:00:00\r\n"
              "video,\"Inner, \"\"B\"\"\",s,r,,,1,7s,,s,r,,,01:00:07:00,timecode,,\r\n"
              "asset-clip,,s,r,5s,3605s,0,,'=Compound,s,r,,,,timecode,00:00:05:00,01:00:05:00\r\n")
            << "a name a spreadsheet would run gets an apostrophe";
    // With no changes, the array is written empty on one line.
    EXPECT_EQ(changeReportJson({}, header).substr(changeReportJson({}, header).find("\"changes\"")), "\"changes\": []\n}\n");
    // The current date text has 20 characters, the same length as the header's date form.
    EXPECT_EQ(reportDateNow().size(), 20u);
}

// Times become whole frames with the fraction dropped: 7.5s at 1/25s is 187.5 frames, so 187,
// written 00:00:07:12. Negative times get a leading minus, and a 0s frame duration gives no text.
// In drop-frame, 1801800/30000s over 1001/30000s is 1800 frames. Minute one skips labels 0 and 1,
// so it reads 00:01:00;02, and frame 17982 lands on the ten-minute mark.
TEST(ChangeReport, WritesTimecodeAtTheSequenceRate)
{
    auto t = [](const char *text) { return *readTime(text); };
    EXPECT_EQ(timecodeText(t("3600s"), t("1/25s"), false), "01:00:00:00");
    EXPECT_EQ(timecodeText(t("7.5s"), t("1/25s"), false), "00:00:07:12");
    EXPECT_EQ(timecodeText(t("1001/30000s"), t("1001/30000s"), false), "00:00:00:01");
    EXPECT_EQ(timecodeText(t("-1s"), t("1/24s"), false), "-00:00:01:00");
    // 29.97 drop frame: frame 1800 is 00:01:00;02, frame 17982 is 00:10:00;00.
    EXPECT_EQ(timecodeText(t("1801800/30000s"), t("1001/30000s"), true), "00:01:00;02");
    EXPECT_EQ(timecodeText(t("17999982/30000s"), t("1001/30000s"), true), "00:10:00;00");
    EXPECT_EQ(timecodeText(t("1s"), t("0s"), false), std::nullopt);
}

// How a use reads its media, as Final Cut Pro exports describe it; each row a use of s relinked
// to a replacement, with the findings of its coverage. Sequence at 24 fps.
TEST(UseCoverage, ReadsTheMediaAsFinalCutProPlaysIt)
{
    // n and o hold [0s,10s) of video and a holds [0s,10s) of audio at 48000 Hz. The sequence runs
    // at 24 fps, and every asset starts at 0s, so each pair shifts by 0s.
    const std::string resources = "<format id=\"r1\" frameDuration=\"100/2400s\"/>"
                                  "<asset id=\"s\" start=\"0s\" duration=\"100s\" format=\"r1\" hasVideo=\"1\"/>"
                                  "<asset id=\"n\" start=\"0s\" duration=\"10s\" format=\"r1\" hasVideo=\"1\"/>"
                                  "<asset id=\"a\" start=\"0s\" duration=\"10s\" hasAudio=\"1\" audioRate=\"48000\"/>"
                                  "<asset id=\"o\" start=\"0s\" duration=\"10s\" format=\"r1\" hasVideo=\"1\"/>\n";
    const std::string outside = "1 of 1 uses fall outside the replacement's media \u2014 those clips will show missing frames.";
    struct Case
    {
        const char *name;
        std::string timeline;
        std::string replacement;
        std::vector<std::string> expected;
    };
    // 51/5s is 10.2s, past n's 10s, unless a 25 fps conform scales it by 24/25 to 9.792s;
    // scaleEnabled 0 keeps 10.2s. For audio, 960001/96000s overruns by 1/96000s, under one 48000
    // Hz sample, and passes. 240001/24000s overruns by 1/24000s, two samples, and fails. Without
    // audio, an overrun of 1/24s fails. Split-edit audio [0s,9s) passes and [8s,13s) fails.
    const Case cases[] = {
        { "a 25 fps clip conformed to 24 reads 24/25 of its length",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"51/5s\"><conform-rate srcFrameRate=\"25\"/></asset-clip>", "n", {} },
        { "the same without conform reads its length",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"51/5s\"/>", "n", { outside } },
        { "a conform that does not scale reads its length",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"51/5s\"><conform-rate scaleEnabled=\"0\" srcFrameRate=\"25\"/></asset-clip>",
          "n", { outside } },
        { "rates far apart keep real time",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"9s\"><conform-rate srcFrameRate=\"50\"/></asset-clip>", "n", {} },
        { "less than an audio sample past the end",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"960001/96000s\"/>", "a", {} },
        { "two audio samples past the end", "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"240001/24000s\"/>", "a", { outside } },
        { "less than a frame past the end of media without audio",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"241/24s\"/>", "n", { outside } },
        { "a split edit's audio inside", "<asset-clip ref=\"s\" offset=\"0s\" start=\"1s\" duration=\"5s\" audioStart=\"0s\" audioDuration=\"9s\"/>", "n", {} },
        { "a split edit's audio outside", "<asset-clip ref=\"s\" offset=\"0s\" start=\"1s\" duration=\"5s\" audioStart=\"8s\" audioDuration=\"5s\"/>", "n", { outside } },
        { "a transition's handle past the end",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"10s\"/><transition offset=\"9s\" duration=\"2s\"/>"
          "<asset-clip ref=\"o\" offset=\"10s\" start=\"5s\" duration=\"4s\"/>", "n", { outside } },
        { "a transition's handle before the start",
          "<asset-clip ref=\"o\" offset=\"0s\" start=\"0s\" duration=\"5s\"/><transition offset=\"4s\" duration=\"2s\"/>"
          "<asset-clip ref=\"s\" offset=\"5s\" start=\"0s\" duration=\"4s\"/>", "n", { outside } },
        { "handles within the media",
          "<asset-clip ref=\"o\" offset=\"0s\" start=\"0s\" duration=\"5s\"/><transition offset=\"4s\" duration=\"2s\"/>"
          "<asset-clip ref=\"s\" offset=\"5s\" start=\"2s\" duration=\"4s\"/>", "n", {} },
        { "a retimed clip reads only its part of the map",
          "<asset-clip ref=\"s\" offset=\"0s\" start=\"4s\" duration=\"3s\"><timeMap><timept time=\"0s\" value=\"0s\"/>"
          "<timept time=\"200s\" value=\"100s\"/></timeMap></asset-clip>", "n", {} },
        { "a clip's video reads only what the clip plays",
          "<clip offset=\"0s\" start=\"2s\" duration=\"5s\"><video ref=\"s\" offset=\"0s\" start=\"0s\" duration=\"20s\"/></clip>", "n", {} },
    };
    // A 2s transition on a cut needs 1s of handle on each side. A use ending at media 10s needs up
    // to 11s, and one starting at media 0s needs from -1s, so both fail; one starting at 2s needs
    // from 1s and passes. The retimed clip reads map [4s,7s) at half speed, media [2s,3.5s). The
    // clip's video plays only [2s,7s) of its 20s.
    for (const Case &c : cases) {
        auto document = loadedDocument(fcpxml(resources, c.timeline));
        const auto warnings = warningsFor(*document, assetWithID(*document, "s"), assetWithID(*document, c.replacement), true);
        std::vector<std::string> coverage;
        // Only coverage-kind findings are compared; other kinds are ignored.
        for (const ReplaceWarning &warning : warnings) {
            if (warning.kind == WarningKind::coverage)
                coverage.push_back(warning.message);
        }
        EXPECT_EQ(coverage, c.expected) << c.name;
    }
}

// Chained pairs judge a use against the asset it ends on; a replacement without a duration gives
// no verdict, but a start before the media's first frame blocks.
TEST(UseCoverage, JudgesEachUseWhereItEnds)
{
    // s, r and q all start at 10s, so each pair's shift is 0s. q's media is only [10s,15s), and z
    // starts at 0s with no duration.
    const std::string resources = "<format id=\"r1\" frameDuration=\"1/25s\"/>"
                                  "<asset id=\"s\" start=\"10s\" duration=\"100s\" format=\"r1\"/>"
                                  "<asset id=\"r\" start=\"10s\" duration=\"100s\" format=\"r1\"/>"
                                  "<asset id=\"q\" start=\"10s\" duration=\"5s\" format=\"r1\"/>"
                                  "<asset id=\"z\" start=\"0s\" format=\"r1\"/>\n";
    // The two uses read media [12s,20s) and [5s,6s).
    auto document = loadedDocument(fcpxml(resources, "<asset-clip ref=\"s\" offset=\"0s\" start=\"12s\" duration=\"8s\"/>"
                                                     "<asset-clip ref=\"s\" offset=\"8s\" start=\"5s\" duration=\"1s\"/>"));
    const auto &s = assetWithID(*document, "s");
    const auto &r = assetWithID(*document, "r");
    const auto &q = assetWithID(*document, "q");
    // planRelink gives one warnings list per pair. With the chain, each use ends on q, where
    // [12s,20s) runs past 15s and [5s,6s) lies before 10s, so both lists end with 2 of 2. Against
    // r alone only [5s,6s) is outside.
    const RelinkPlan chain = planRelink(*document, { MatchPair(s, r), MatchPair(r, q) }, RelinkOptions {});
    ASSERT_EQ(chain.warnings.size(), 2u);
    const std::string twoOutside = "2 of 2 uses fall outside the replacement's media \u2014 those clips will show missing frames.";
    EXPECT_EQ(messagesOf(chain.warnings[0]), std::vector<std::string>({ twoOutside })) << "judged against q, not r";
    EXPECT_EQ(messagesOf(chain.warnings[1]).back(), twoOutside);
    EXPECT_EQ(messagesOf(warningsFor(*document, s, r)),
              std::vector<std::string>({ "1 of 2 uses fall outside the replacement's media \u2014 those clips will show missing frames." }))
            << "s to r alone: only the clip that starts before the media";

    // s to z shifts by 0s minus 10s, so the second use's start 5s would become -5s, before any
    // media. That is a hard timing block and the last finding, even though z's missing duration
    // gives no coverage verdict.
    const auto still = warningsFor(*document, s, assetWithID(*document, "z"), true);
    ASSERT_FALSE(still.empty());
    EXPECT_EQ(still.back().kind, WarningKind::timing);
    EXPECT_TRUE(still.back().isHard);
    EXPECT_EQ(still.back().message, "\u201Casset-clip\u201D: the shift would move its media to -5s, before the media's"
                                     " first frame \u2014 FCP will reject the relink.");
}

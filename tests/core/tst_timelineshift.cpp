#include "testsupport.h"
#include "usecoverage.h"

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

const std::string ownAndNestedKeyframes =
        "<asset-clip ref=\"s\" offset=\"0s\" start=\"10s\" duration=\"5s\">"
        "<asset-clip ref=\"o\" lane=\"1\" offset=\"11s\" start=\"2s\" duration=\"1s\">"
        "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
        "<keyframe time=\"2s\" value=\"1\"/></keyframeAnimation></param></filter-video></asset-clip>"
        "<filter-video ref=\"e\" name=\"Blur\"><param name=\"Amount\" key=\"1\"><keyframeAnimation>"
        "<keyframe time=\"10s\" value=\"0\"/><keyframe time=\"15s\" value=\"1\"/></keyframeAnimation></param></filter-video>"
        "</asset-clip>";

struct ShiftCase
{
    const char *name;
    std::string timeline;
    std::vector<std::pair<std::string, std::string>> pairs;
    bool repair;
    std::string expected;
};

void PrintTo(const ShiftCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimelineShift : public testing::TestWithParam<ShiftCase>
{
};

TEST_P(TimelineShift, MovesTheMediaAndKeepsTheEdit)
{
    const ShiftCase &c = GetParam();
    const std::string input = fcpxml(assets, c.timeline);
    auto document = loadedDocument(input);
    std::vector<MatchPair> pairs;
    for (const auto &[s, r] : c.pairs)
        pairs.emplace_back(assetWithID(*document, s), assetWithID(*document, r));
    const RelinkResult result = document->replaceBatch(pairs, c.repair);
    EXPECT_EQ(result.data, fcpxml(assets, c.expected));
}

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
                            "<asset-clip ref=\"s\" offset=\"0s\" duration=\"5s\"><marker start=\"2s\" value=\"m\"/></asset-clip>", { { "s", "r" } }, false,
                            "<asset-clip ref=\"r\" offset=\"0s\" duration=\"5s\"><marker start=\"2s\" value=\"m\"/></asset-clip>" },
                ShiftCase { "a-value-that-does-not-read-leaves-all-values",
                            "<asset-clip ref=\"s\" offset=\"0s\" start=\"1s\" duration=\"5s\"><marker start=\"1/0s\" value=\"m\"/></asset-clip>",
                            { { "s", "r" } }, true,
                            "<asset-clip ref=\"r\" offset=\"0s\" start=\"1s\" duration=\"5s\"><marker start=\"1/0s\" value=\"m\"/></asset-clip>" }),
        [](const testing::TestParamInfo<ShiftCase> &info) {
            std::string name = info.param.name;
            std::replace(name.begin(), name.end(), '-', '_');
            return name;
        });

} // namespace

#include "exacttime.h"
#include "fcpxmltime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quorvane;

namespace {

struct TimeCase
{
    std::optional<std::string> text;
    double expected;
};

void PrintTo(const TimeCase &c, std::ostream *os)
{
    *os << (c.text ? "\"" + *c.text + "\"" : std::string("absent"));
}

class ParseDoubleTime : public testing::TestWithParam<TimeCase> { };
class ParseTime : public testing::TestWithParam<TimeCase> { };

} // namespace

TEST_P(ParseDoubleTime, Reads)
{
    EXPECT_DOUBLE_EQ(parseDoubleTime(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseDoubleTime, testing::Values(
    TimeCase { std::nullopt, 0 },
    TimeCase { "", 0 },
    TimeCase { "s", 0 },
    TimeCase { "5s", 5 },
    TimeCase { "3600s", 3600 },
    TimeCase { "10.5s", 10.5 },
    TimeCase { "1001/30000s", 1001.0 / 30000 },
    TimeCase { "1001//30000s", 1001.0 / 30000 },
    TimeCase { "/30000s", 0 },
    TimeCase { "1/0s", 0 },
    TimeCase { "x/25s", 0 },
    TimeCase { "1/2/3s", 0 },
    TimeCase { " 5s", 0 },
    TimeCase { "5S", 0 },
    TimeCase { "+2.5e1s", 25 },
    TimeCase { "infs", 0 },
    TimeCase { "0x10s", 0 }));

TEST_P(ParseTime, Reads)
{
    EXPECT_DOUBLE_EQ(parseTime(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseTime, testing::Values(
    TimeCase { std::nullopt, 0 },
    TimeCase { "", 0 },
    TimeCase { "3600s", 3600 },
    TimeCase { "86400/24s", 3600 },
    TimeCase { "x/25s", 0 },
    TimeCase { "100/xs", 100 },
    TimeCase { "1//4s", 0.25 },
    TimeCase { "1/2/3s", 0 },
    TimeCase { "-2.5s", -2.5 }));

TEST(ParseTime, ZeroDenominatorsAreNotFinite)
{
    EXPECT_EQ(parseTime("1/0s"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parseTime("-1/0s"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(parseTime("0/0s")));
}

TEST(ParseDoubleTime, ReadsNtscFrameToSevenPlaces)
{
    EXPECT_NEAR(parseDoubleTime("1001/30000s"), 0.0333667, 5e-8);
}

TEST(FormatTime, WritesDecimalSeconds)
{
    const std::pair<double, const char *> cases[] = {
        { 3600, "3600s" }, { 1.5, "1.5s" }, { 1.0 / 3, "0.333333s" }, { 0, "0s" }, { -2.5, "-2.5s" },
        { 0.1, "0.1s" }, { 2, "2s" }, { 2.0 / 3, "0.666667s" }, { 1e15, "1000000000000000s" },
        { 0.0000005, "0s" }, { 0.0000015, "0.000002s" }, { -0.0000001, "0s" },
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formatTime(seconds), text) << seconds;
    EXPECT_EQ(formatTime(std::nan("")), "0s");
}

TEST(ExactTime, ReadsLikeTheDocumentReaderButExactly)
{
    const std::pair<std::optional<std::string>, const char *> cases[] = {
        { std::nullopt, "0s" }, { "", "0s" }, { "3600s", "3600s" }, { "86400/24s", "3600s" },
        { "1001/30000s", "1001/30000s" }, { "2002/60000s", "1001/30000s" }, { "x/25s", "0s" },
        { "100/xs", "100s" }, { "3603.6s", "3603.6s" }, { "-2.5s", "-2.5s" }, { "1.5e2s", "150s" },
        { "0.0000001s", "1/10000000s" }, { "1/4s", "0.25s" }, { "garbage", "0s" },
    };
    for (const auto &[text, expected] : cases) {
        const auto value = parseExactTime(text);
        ASSERT_TRUE(value) << text.value_or("absent");
        EXPECT_EQ(value->toText(), expected) << text.value_or("absent");
    }
    EXPECT_FALSE(parseExactTime("1/0s"));
    EXPECT_FALSE(parseExactTime("0/0s"));
    EXPECT_FALSE(parseExactTime("1e300s")) << "too large to hold exactly";
}

TEST(ExactTime, AddsWithoutRounding)
{
    const auto clip = *parseExactTime("103103/12000s");
    const auto delta = parseExactTime("6292286/24000s")->minus(*parseExactTime("206206/24000s"));
    ASSERT_TRUE(delta);
    EXPECT_EQ(clip.plus(*delta)->toText(), "3146143/12000s");
    EXPECT_EQ(parseExactTime("0s")->plus(*parseExactTime("3603.6s"))->toText(), "3603.6s");
    EXPECT_EQ(parseExactTime("1/3s")->plus(*parseExactTime("2/3s"))->toText(), "1s");
    EXPECT_EQ(parseExactTime("1s")->minus(*parseExactTime("3.5s"))->toText(), "-2.5s");
}

TEST(ExactTime, OrdersExactlyAtTheEdgesOfItsRange)
{
    auto t = [](const char *text) { return *parseExactTime(std::string(text)); };
    struct Case
    {
        const char *left, *right;
        int expected; // -1, 0, 1
    };
    const Case cases[] = {
        { "1001/30000s", "1001/30000s", 0 },
        { "1001/30000s", "1/30s", 1 },
        { "1000/30000s", "1/30s", 0 },
        { "3600s", "7200/2s", 0 },
        { "-1/3s", "-1/2s", 1 },
        { "-1/3s", "0s", -1 },
        { "0s", "0/5s", 0 },
        // Numerators and denominators near 2^100: products would overflow 128 bits.
        { "1267650600228229401496703205375/1267650600228229401496703205376s", "1s", -1 },
        { "1267650600228229401496703205375/1267650600228229401496703205376s",
          "1267650600228229401496703205374/1267650600228229401496703205375s", 1 },
        { "-1267650600228229401496703205375/3s", "-1267650600228229401496703205374/3s", -1 },
    };
    for (const Case &c : cases) {
        const auto order = t(c.left) <=> t(c.right);
        const int actual = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(actual, c.expected) << c.left << " vs " << c.right;
        const auto reverse = t(c.right) <=> t(c.left);
        EXPECT_EQ(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -c.expected) << c.right << " vs " << c.left;
    }
}

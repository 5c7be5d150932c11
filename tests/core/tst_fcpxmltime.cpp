/*
 * Tests the exact-time layer. readTime parses an FCPXML time text into an ExactTime or gives
 * nothing, and writeTime turns a value back into text or gives nothing when it falls outside the
 * bounds. timeAttribute reads a time from an element attribute, and ExactTime adds, multiplies,
 * divides and compares rationals without rounding. Reading is checked by passing each result
 * through writeTime, so every expected text is in the writer's reduced form.
 */
#include "fcpxmltime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quorvane;

namespace {

struct ReadCase
{
    const char *text;
    std::optional<std::string> written; // what the writer makes of the value; nullopt: unreadable
};

// Lets gtest name a failing parameter by its input text.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << "\"" << c.text << "\"";
}

class ReadTime : public testing::TestWithParam<ReadCase> { };

} // namespace

// One reader for every time text: what FCPXML writes reads exactly, anything else does not read.
TEST_P(ReadTime, ReadsExactlyOrNotAtAll)
{
    // nullopt in written is met either when readTime refuses the text or when writeTime cannot
    // express the value read.
    const auto value = readTime(GetParam().text);
    EXPECT_EQ(value ? writeTime(*value) : std::nullopt, GetParam().written);
}

// Fractions are reduced (86400/24s as 3600s), and decimals and exponents become exact rationals
// (3603.6s as 18018/5s). A text without the s suffix still reads. A zero or negative denominator,
// nested or decimal fractions, whitespace, an upper-case unit, hex, infinity, empty text and
// 1e300s give nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTime, testing::Values(
    ReadCase { "0s", "0s" },
    ReadCase { "3600s", "3600s" },
    ReadCase { "86400/24s", "3600s" },
    ReadCase { "1001/30000s", "1001/30000s" },
    ReadCase { "2002/60000s", "1001/30000s" },
    ReadCase { "-1001/30000s", "-1001/30000s" },
    ReadCase { "3603.6s", "18018/5s" },
    ReadCase { "-2.5s", "-5/2s" },
    ReadCase { "+2.5e1s", "25s" },
    ReadCase { "0.0000001s", "1/10000000s" },
    ReadCase { "5", "5s" },
    ReadCase { "1/0s", std::nullopt },
    ReadCase { "0/0s", std::nullopt },
    ReadCase { "x/25s", std::nullopt },
    ReadCase { "100/xs", std::nullopt },
    ReadCase { "1//4s", std::nullopt },
    ReadCase { "1/2/3s", std::nullopt },
    ReadCase { "1.5/2s", std::nullopt },
    ReadCase { "1/-2s", std::nullopt },
    ReadCase { "", std::nullopt },
    ReadCase { "s", std::nullopt },
    ReadCase { "5ss", std::nullopt },
    ReadCase { "5S", std::nullopt },
    ReadCase { " 5s", std::nullopt },
    ReadCase { "infs", std::nullopt },
    ReadCase { "0x10s", std::nullopt },
    ReadCase { "abc", std::nullopt },
    ReadCase { "1e300s", std::nullopt }));

// Whole seconds are written without a denominator. The largest writable value has numerator
// INT64_MAX over denominator UINT32_MAX, and a numerator or denominator past those bounds yields
// nullopt.
TEST(WriteTime, WritesRationalOrWholeSecondsWithinTheDtdsBounds)
{
    auto t = [](Int128 n, Int128 d) { return *ExactTime::make(n, d); };
    EXPECT_EQ(writeTime(t(7, 2)), "7/2s");
    EXPECT_EQ(writeTime(t(3600, 1)), "3600s");
    EXPECT_EQ(writeTime(t(0, 5)), "0s");
    EXPECT_EQ(writeTime(t(-1, 3)), "-1/3s");
    EXPECT_EQ(writeTime(t(INT64_MAX, UINT32_MAX)), std::to_string(INT64_MAX) + "/" + std::to_string(UINT32_MAX) + "s");
    EXPECT_EQ(writeTime(t(Int128(INT64_MAX) + 1, 1)), std::nullopt) << "a numerator past 64 bits";
    EXPECT_EQ(writeTime(t(1, Int128(UINT32_MAX) + 2)), std::nullopt) << "a denominator past 32 bits";
    // Nothing the writer makes is a decimal fraction.
    for (const char *text : { "3603.6s", "0.1s", "1.5s", "-0.25s" })
        EXPECT_EQ(writeTime(*readTime(text))->find('.'), std::string::npos) << text;
}

// An absent attribute reads as zero and a present but unreadable one as nothing, so a caller can
// tell a missing value from a bad one.
TEST(TimeAttribute, MissingIsZeroAndUnreadableIsNothing)
{
    XmlParseError error;
    auto tree = XmlTree::parse("<c start=\"abc\" offset=\"1/2s\"/>", &error);
    const XmlElement c = tree->root();
    EXPECT_EQ(timeAttribute(c, "offset"), ExactTime::make(1, 2));
    EXPECT_EQ(timeAttribute(c, "duration"), ExactTime());
    EXPECT_EQ(timeAttribute(c, "start"), std::nullopt);
}

// Worked example: 6292286/24000 minus 206206/24000 is 6086080/24000. Adding 103103/12000, which is
// 206206/24000, gives 6292286/24000, written reduced as 3146143/12000. Dividing by zero gives
// nothing.
TEST(ExactTime, AddsMultipliesAndDividesWithoutRounding)
{
    auto t = [](const char *text) { return *readTime(text); };
    const auto delta = t("6292286/24000s").minus(t("206206/24000s"));
    ASSERT_TRUE(delta);
    EXPECT_EQ(writeTime(*t("103103/12000s").plus(*delta)), "3146143/12000s");
    EXPECT_EQ(writeTime(*t("1/3s").plus(t("2/3s"))), "1s");
    EXPECT_EQ(writeTime(*t("1s").minus(t("3.5s"))), "-5/2s");
    EXPECT_EQ(writeTime(*t("3551/24s").times(t("24/25s"))), "3551/25s") << "24 fps timeline time as 25 fps media";
    EXPECT_EQ(writeTime(*t("1s").dividedBy(t("1001/30000s"))), "30000/1001s");
    EXPECT_EQ(t("1s").dividedBy(t("0s")), std::nullopt);
    EXPECT_DOUBLE_EQ(t("1001/30000s").seconds(), 1001.0 / 30000);
}

// Comparison through <=> must stay exact where cross-multiplying would not fit 128 bits.
// 1000/30000s equals 1/30s, so values are compared and not texts.
TEST(ExactTime, OrdersExactlyAtTheEdgesOfItsRange)
{
    auto t = [](const char *text) { return *readTime(text); };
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
        // Each pair is also compared in reverse and must give the opposite order.
        const auto reverse = t(c.right) <=> t(c.left);
        EXPECT_EQ(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -c.expected) << c.right << " vs " << c.left;
    }
}

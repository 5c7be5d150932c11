#include "testsupport.h"
#include "xmltree.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

std::shared_ptr<XmlTree> parsed(const std::string &bytes)
{
    XmlParseError error;
    auto tree = XmlTree::parse(bytes, &error);
    EXPECT_TRUE(tree) << error.message;
    return tree;
}

XmlElement findFirst(const std::shared_ptr<XmlTree> &tree, std::string_view name)
{
    XmlElement found;
    tree->forEachElement([&](const XmlElement &e) {
        if (!found && e.name() == name)
            found = e;
    });
    return found;
}

} // namespace

TEST(XmlTree, SerialisesEveryFixtureByteForByte)
{
    for (const char *name : { "event-export.fcpxml", "layout-crlf.fcpxml", "layout-bom.fcpxml", "project-only.fcpxml" }) {
        const std::string bytes = readFixture(name);
        auto tree = parsed(bytes);
        ASSERT_TRUE(tree) << name;
        EXPECT_EQ(tree->serialise(), bytes) << name;
        EXPECT_FALSE(tree->isModified());
    }
}

TEST(XmlTree, ChangingOneAttributeChangesOnlyItsValueBytes)
{
    struct Case
    {
        const char *fixture;
        const char *element;  // first element of this name...
        const char *attribute;
        const char *newValue;
        const char *before;   // ...whose bytes read before
        const char *after;    // and read after
    };
    const Case cases[] = {
        { "event-export.fcpxml", "video", "ref", "r22", "<video ref=\"r11\"", "<video ref=\"r22\"" },
        { "layout-crlf.fcpxml", "asset", "start", "7200s", "start='&#51;600s'", "start='7200s'" },
        { "layout-crlf.fcpxml", "asset", "name", "Tom's \"cut\" & <more>", "name=\"Tom &amp; Jerry&#39;s &quot;cut&quot;.mov\"",
          "name=\"Tom's &quot;cut&quot; &amp; &lt;more&gt;\"" },
        { "layout-crlf.fcpxml", "asset-clip", "name", "it's", "name=\"x\"", "name=\"it's\"" },
        { "layout-bom.fcpxml", "fcpxml", "version", "1.'11'", "version='1.10'", "version='1.&apos;11&apos;'" },
        { "layout-bom.fcpxml", "format", "width", "line\nbreak\ttab", "width=\"1920\"", "width=\"line&#10;break&#9;tab\"" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.attribute);
        const std::string bytes = readFixture(c.fixture);
        auto tree = parsed(bytes);
        XmlElement element = findFirst(tree, c.element);
        ASSERT_TRUE(element.setAttribute(c.attribute, c.newValue));
        EXPECT_EQ(element.attribute(c.attribute), std::optional<std::string_view>(c.newValue));
        const std::string expected = replacedOnce(bytes, "<" + std::string(c.element), c.before, c.after);
        EXPECT_EQ(tree->serialise(), expected);

        // What is written reads back as the value that was set.
        auto reread = parsed(tree->serialise());
        EXPECT_EQ(findFirst(reread, c.element).attribute(c.attribute), std::optional<std::string_view>(c.newValue));
    }
}

TEST(XmlTree, SettingTwiceKeepsTheOriginalSpanAndAnEmptyValueWorks)
{
    const std::string bytes = "<a x=\"\" y='long value'><b z=\"1\"/></a>";
    auto tree = parsed(bytes);
    XmlElement a = tree->root();
    ASSERT_TRUE(a.setAttribute("x", "filled"));
    ASSERT_TRUE(a.setAttribute("y", "v1"));
    ASSERT_TRUE(a.setAttribute("y", "v2"));
    EXPECT_EQ(tree->serialise(), "<a x=\"filled\" y='v2'><b z=\"1\"/></a>");
    EXPECT_FALSE(a.setAttribute("missing", "v")) << "attributes are never added";
}

TEST(XmlTree, StreamedSerialisationEqualsTheWholeBytes)
{
    const std::string bytes = readFixture("event-export.fcpxml");
    auto tree = parsed(bytes);
    tree->forEachElement([](const XmlElement &e) {
        XmlElement copy = e;
        if (copy.hasAttribute("ref"))
            copy.setAttribute("ref", "rX");
    });
    std::string streamed;
    tree->serialise([&](std::string_view piece) { streamed.append(piece); });
    EXPECT_EQ(streamed, tree->serialise());
    EXPECT_NE(streamed, bytes);
}

TEST(XmlTree, DecodesAttributeValues)
{
    auto tree = parsed("<a v='&lt;&#x41;&#66;&amp;&quot;' w=\"a\tb\r\nc\"/>");
    EXPECT_EQ(tree->root().attribute("v"), std::optional<std::string_view>("<AB&\""));
    EXPECT_EQ(tree->root().attribute("w"), std::optional<std::string_view>("a b c"));
    EXPECT_EQ(tree->root().attribute("none"), std::nullopt);
}

TEST(XmlTree, WalksChildrenAndDescendantsInDocumentOrder)
{
    auto tree = parsed("<r><a n='1'><b n='2'/><a n='3'/></a>text<b n='4'><a n='5'/></b></r>");
    std::string order;
    tree->root().forEachDescendant([&](const XmlElement &e) { order += std::string(e.name()) + std::string(*e.attribute("n")) + " "; });
    EXPECT_EQ(order, "a1 b2 a3 b4 a5 ");
    EXPECT_EQ(tree->root().children("a").size(), 1u);
    EXPECT_EQ(tree->root().firstChild("b").attribute("n"), std::optional<std::string_view>("4"));
    EXPECT_FALSE(tree->root().firstChild("missing"));
    EXPECT_EQ(tree->root().firstChild("b").parent(), tree->root());
    EXPECT_FALSE(tree->root().parent());
}

TEST(XmlTree, ElementsKeepTheirTreeAlive)
{
    XmlElement kept;
    {
        auto tree = parsed("<a><b id='x'/></a>");
        kept = tree->root().firstChild("b");
    }
    EXPECT_EQ(kept.attribute("id"), std::optional<std::string_view>("x"));
}

TEST(XmlTree, RefusesMalformedInputWithLineAndColumn)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *message;
    };
    const Case cases[] = {
        { "duplicate-attribute", "<a>\n  <b x='1' x='2'/>\n</a>", "XML parse error at line 2, column 12: duplicate attribute." },
        { "less-than-in-value", "<a x='<'/>", "XML parse error at line 1, column 7: not well-formed (invalid token)." },
        { "two-roots", "<a/>\n<b/>", "XML parse error at line 2, column 1: junk after document element." },
        { "mismatched-tag", "<a><b></a>", "XML parse error at line 1, column 9: mismatched tag." },
        { "undefined-entity", "<a x='&nope;'/>", "XML parse error at line 1, column 1: undefined entity." },
        { "empty", "", "XML parse error at line 1, column 1: no element found." },
        { "not-xml", "bplist00\x01\x02", "XML parse error at line 1, column 9: not well-formed (invalid token)." },
        { "unclosed", "<a><b>", "XML parse error at line 1, column 7: no element found." },
        { "bad-utf8", "<a x='\xC3'/>", "XML parse error at line 1, column 7: not well-formed (invalid token)." },
        { "latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
          "XML parse error at line 1, column 31: the file declares the encoding \u201CISO-8859-1\u201D; FCPXML files must be UTF-8." },
        { "utf16-bom", std::string("\xFF\xFE<\0a\0/\0>\0", 10),
          "XML parse error at line 1, column 1: the file is encoded in UTF-16; FCPXML files must be UTF-8." },
        { "utf16-no-bom", std::string("<\0?\0x\0", 6),
          "XML parse error at line 1, column 1: the file is encoded in UTF-16; FCPXML files must be UTF-8." },
    };
    for (const Case &c : cases) {
        XmlParseError error;
        EXPECT_FALSE(XmlTree::parse(c.bytes, &error)) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
    }
}

TEST(XmlTree, AcceptsDeclaredUtf8InAnyCaseAndABom)
{
    for (const std::string bytes : { "<?xml version='1.0' encoding='utf-8'?><a/>", "\xEF\xBB\xBF<a/>", "<a/>" }) {
        XmlParseError error;
        EXPECT_TRUE(XmlTree::parse(bytes, &error)) << bytes << ": " << error.message;
    }
}

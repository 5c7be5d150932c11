/*
 * Tests an XML layer that parses bytes into a shared XmlTree, hands out XmlElement handles into
 * it, edits attributes and children in place, and serialises the result so that bytes no edit
 * touched come back unchanged. Most tests follow the same order: parse, find an element, edit it,
 * compare serialise() with expected bytes, then parse the output again to show it is well-formed.
 * Other tests check the parser's error messages and line/column positions, compare its
 * well-formedness verdicts with expat's on randomly edited documents, and check that memory-mapped
 * input serialises like copied input. Two local helpers, parsed and findFirst, supply the tree and
 * the element in almost every test.
 */
#include "testsupport.h"
#include "expatoracle.h"
#include "xmlcheck.h"
#include "xmltree.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Records a non-fatal failure carrying the parser's message when parsing fails, but still returns
// the null pointer, so a caller that goes on to use the tree needs its own ASSERT on it.
std::shared_ptr<XmlTree> parsed(const std::string &bytes)
{
    XmlParseError error;
    auto tree = XmlTree::parse(bytes, &error);
    EXPECT_TRUE(tree) << error.message;
    return tree;
}

// Visits every element in document order; the `!found` guard keeps the first match rather than the
// last. With no match the default-constructed handle comes back, and it tests false.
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
    // Covers plain, CRLF, byte-order-mark and project-only layouts: an unedited tree must give
    // back exactly the bytes it was parsed from and must not report itself as modified.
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
    // The expected output keeps each attribute's original quote and escapes only that quote: a
    // double-quoted value gets &quot; but keeps its apostrophe, a single-quoted one gets &apos;.
    // &, < and > are always escaped, and a newline or tab is written as &#10; or &#9;. A value
    // written with a character reference (&#51;600s) is replaced as a whole.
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
        // setAttribute succeeds only for an attribute already present, and attribute() returns the
        // new decoded value at once, before any serialisation.
        ASSERT_TRUE(element.setAttribute(c.attribute, c.newValue));
        EXPECT_EQ(element.attribute(c.attribute), std::optional<std::string_view>(c.newValue));
        const std::string expected = replacedOnce(bytes, "<" + std::string(c.element), c.before, c.after);
        EXPECT_EQ(tree->serialise(), expected);

        // What is written reads back as the value that was set.
        auto reread = parsed(tree->serialise());
        // Reading the written bytes back must decode to the exact value that was set, so the
        // escaping and the decoding agree.
        EXPECT_EQ(findFirst(reread, c.element).attribute(c.attribute), std::optional<std::string_view>(c.newValue));
    }
}

TEST(XmlTree, SettingTwiceKeepsTheOriginalSpanAndAnEmptyValueWorks)
{
    // x starts with an empty value, and y is set twice: the second set must replace the whole
    // original 'long value' span, not only the bytes the first edit wrote.
    const std::string bytes = "<a x=\"\" y='long value'><b z=\"1\"/></a>";
    auto tree = parsed(bytes);
    XmlElement a = tree->root();
    ASSERT_TRUE(a.setAttribute("x", "filled"));
    ASSERT_TRUE(a.setAttribute("y", "v1"));
    ASSERT_TRUE(a.setAttribute("y", "v2"));
    EXPECT_EQ(tree->serialise(), "<a x=\"filled\" y='v2'><b z=\"1\"/></a>");
    // Returns false for a name the tag lacks: only insertAttribute adds attributes.
    EXPECT_FALSE(a.setAttribute("missing", "v")) << "attributes are never added";
}

TEST(XmlTree, InsertsAMissingAttributeAndNothingElse)
{
    struct Case
    {
        const char *name;
        std::string element; // the <c .../> under test, inside <r>...</r>
        std::string expected;
        char quote;
    };
    // The new attribute goes directly before the named attribute (here duration), followed by one
    // space. Without that attribute it goes after the last attribute, ahead of "/>" or ">".
    // Whitespace already in the tag stays as it was: "name=\"x\" />" becomes "name=\"x\"
    // start=\"5s\" />", and two spaces before duration stay two spaces.
    const Case cases[] = {
        { "before duration, double quotes", "<c ref=\"a\" duration=\"2s\"/>", "<c ref=\"a\" start=\"5s\" duration=\"2s\"/>", '"' },
        { "before duration, single quotes", "<c ref='a'  duration='2s'/>", "<c ref='a'  start='5s' duration='2s'/>", '\'' },
        { "no duration, self-closing", "<c ref=\"a\" name=\"x\" />", "<c ref=\"a\" name=\"x\" start=\"5s\" />", '"' },
        { "no duration, tight close", "<c ref='a'/>", "<c ref='a' start='5s'/>", '\'' },
        { "no duration, open tag", "<c ref=\"a\"\n   name=\"x\">t</c>", "<c ref=\"a\"\n   name=\"x\" start=\"5s\">t</c>", '"' },
        { "after an edited last value", "<c ref=\"a\" name=\"x\"></c>", "<c ref=\"a\" name=\"longer value\" start=\"5s\"></c>", '"' },
        { "no attributes", "<c/>", "<c start=\"5s\"/>", '"' },
        { "value escaped", "<c ref='a'/>", "<c ref='a' start='&apos;&amp;'/>", '\'' },
    };
    for (const Case &c : cases) {
        // Each case sits between an XML declaration and a following sibling c2, so the expected
        // bytes also show that nothing outside the edited tag moved.
        const std::string bytes = "<?xml version=\"1.0\"?>\n<r>" + c.element + "<c2 ref=\"z\"/></r>\n";
        auto tree = parsed(bytes);
        XmlElement element = findFirst(tree, "c");
        // For the "no attributes" case there is no ref, and quoteOf must then report the double
        // quote.
        EXPECT_EQ(element.quoteOf("ref"), c.element.find("ref") == std::string::npos ? '"' : c.quote) << c.name;
        // Editing name first makes the insertion land after the new, longer value; offsets taken
        // from the original bytes would put it inside that value.
        if (std::string(c.name) == "after an edited last value") {
            ASSERT_TRUE(element.setAttribute("name", "longer value"));
        }
        // In the escaping case the value is an apostrophe followed by an ampersand, which single
        // quotes turn into '&apos;&amp;'.
        const std::string value = std::string(c.name) == "value escaped" ? "'&" : "5s";
        ASSERT_TRUE(element.insertAttribute("start", value, "duration", c.quote)) << c.name;
        EXPECT_EQ(element.attribute("start"), std::optional<std::string_view>(value)) << c.name;
        // A second insert of a name that is now present must be refused and leave the first value
        // in place.
        EXPECT_FALSE(element.insertAttribute("start", "9s", "duration", c.quote)) << "present now";
        EXPECT_EQ(tree->serialise(), "<?xml version=\"1.0\"?>\n<r>" + c.expected + "<c2 ref=\"z\"/></r>\n") << c.name;
        XmlParseError error;
        // The edited bytes must themselves parse.
        EXPECT_TRUE(XmlTree::parse(tree->serialise(), &error)) << c.name << ": " << error.message;
    }

    // An added attribute can change again, and two additions keep the order they were made in.
    auto tree = parsed("<r><c ref=\"a\"/></r>");
    XmlElement element = findFirst(tree, "c");
    // With no duration attribute both insertions go at the end, in call order. The later
    // setAttribute then edits an inserted attribute rather than parsed bytes, and keeps the quote
    // given at insertion.
    ASSERT_TRUE(element.insertAttribute("start", "1s", "duration", '"'));
    ASSERT_TRUE(element.insertAttribute("audioStart", "2s", "duration", '"'));
    ASSERT_TRUE(element.setAttribute("start", "3s"));
    EXPECT_EQ(element.quoteOf("start"), '"');
    EXPECT_EQ(tree->serialise(), "<r><c ref=\"a\" start=\"3s\" audioStart=\"2s\"/></r>");
    std::string streamed;
    // The callback overload hands over the output in pieces; joined, they must equal the string
    // overload's result.
    tree->serialise([&streamed](std::string_view piece) { streamed.append(piece); });
    EXPECT_EQ(streamed, tree->serialise());
}

TEST(XmlTree, ViewsOfValuesStayValidWhenValuesChangeAgain)
{
    auto tree = parsed("<r><c ref=\"a\"/><d/></r>");
    XmlElement c = findFirst(tree, "c");
    XmlElement d = findFirst(tree, "d");
    // A string_view taken before any edit must still read "a" after the attribute is set twice.
    const std::string_view original = *c.attribute("ref");
    ASSERT_TRUE(c.setAttribute("ref", "a value longer than any small-string buffer, 1"));
    const std::string_view first = *c.attribute("ref");
    ASSERT_TRUE(c.setAttribute("ref", "a value longer than any small-string buffer, 2"));
    // An empty name to insert before means there is nothing to stand in front of, so x goes after
    // d's last attribute.
    ASSERT_TRUE(d.insertAttribute("x", "1", "", '"'));
    const std::string_view added = *d.attribute("x");
    // More additions on the same element must not move what was handed out.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(d.insertAttribute("y" + std::to_string(i), std::to_string(i), "", '"'));
    // All views taken earlier are checked only after 40 more insertions on d and a further change
    // to x, so they must stay readable through all of these edits.
    ASSERT_TRUE(d.setAttribute("x", "2"));
    EXPECT_EQ(original, "a");
    EXPECT_EQ(first, "a value longer than any small-string buffer, 1");
    EXPECT_EQ(added, "1");
    EXPECT_EQ(c.attribute("ref"), std::optional<std::string_view>("a value longer than any small-string buffer, 2"));
    EXPECT_EQ(d.attribute("x"), std::optional<std::string_view>("2"));
}

TEST(XmlTree, AppendsAChildWithTheIndentationOfItsSiblings)
{
    struct Case
    {
        const char *name;
        std::string before;
        std::string after;
    };
    // The fragment's first level takes the siblings' indentation, and each deeper level adds one
    // more indentation step: spaces give 8 then 12, tabs give two then three tabs, and CRLF is
    // reused as the line ending. With no child to copy from, the expected output shows 2 → 6 → 10
    // spaces. An empty `<p></p>` on one line is split across lines, and a self-closing `<p/>`
    // gains an end tag. The new child goes right after the last child, before a trailing comment.
    const Case cases[] = {
        { "spaces", "<r>\n    <p>\n        <a/>\n    </p>\n</r>\n",
          "<r>\n    <p>\n        <a/>\n        <n k=\"1\">\n            <m/>\n        </n>\n    </p>\n</r>\n" },
        { "tabs and CRLF", "<r>\r\n\t<p>\r\n\t\t<a></a>\r\n\t</p>\r\n</r>",
          "<r>\r\n\t<p>\r\n\t\t<a></a>\r\n\t\t<n k=\"1\">\r\n\t\t\t<m/>\r\n\t\t</n>\r\n\t</p>\r\n</r>" },
        { "no children yet", "<r>\n  <p>\n  </p>\n</r>",
          "<r>\n  <p>\n      <n k=\"1\">\n          <m/>\n      </n>\n  </p>\n</r>" },
        { "empty on one line", "<r>\n\t<p></p>\n</r>",
          "<r>\n\t<p>\n\t\t<n k=\"1\">\n\t\t\t<m/>\n\t\t</n>\n\t</p>\n</r>" },
        { "no end tag", "<r>\n    <p k=\"v\"/>\n</r>",
          "<r>\n    <p k=\"v\">\n        <n k=\"1\">\n            <m/>\n        </n>\n    </p>\n</r>" },
        { "comment after the last child", "<r>\n <p>\n  <a/><!-- c -->\n </p>\n</r>",
          "<r>\n <p>\n  <a/>\n  <n k=\"1\">\n   <m/>\n  </n><!-- c -->\n </p>\n</r>" },
    };
    for (const Case &c : cases) {
        auto tree = parsed(c.before);
        XmlElement p = findFirst(tree, "p");
        // The fragment is written with tab indentation and \n endings; in each expected output it
        // is re-indented and given the siblings' line endings.
        ASSERT_TRUE(p.appendChild("<n k=\"1\">\n\t<m/>\n</n>")) << c.name;
        EXPECT_TRUE(tree->isModified());
        EXPECT_EQ(tree->serialise(), c.after) << c.name;
    }

    // Two children in the order they were added; an attribute added to a tag that had no end tag
    // stays inside it.
    auto tree = parsed("<r>\n    <p/>\n</r>");
    XmlElement p = findFirst(tree, "p");
    // The attribute is inserted while p is still self-closing; after appendChild rewrites the tag,
    // it must sit in the new start tag `<p k="v">`.
    ASSERT_TRUE(p.insertAttribute("k", "v", "", '"'));
    ASSERT_TRUE(p.appendChild("<one/>"));
    ASSERT_TRUE(p.appendChild("<two/>"));
    EXPECT_EQ(tree->serialise(), "<r>\n    <p k=\"v\">\n        <one/>\n        <two/>\n    </p>\n</r>");
    // A default-constructed handle belongs to no tree and refuses the append.
    EXPECT_FALSE(XmlElement().appendChild("<x/>"));
}

// An element taken out goes with its line (and a change made inside it); one sharing its line with
// other content goes alone.
TEST(XmlTree, RemovedElementLeavesTheRestAsItWas)
{
    struct Case
    {
        const char *name;
        std::string before;
        std::string after;
    };
    // On its own line, b goes together with its leading indentation and its line ending. When b
    // shares a line with other content, only its own bytes go. m's src edit survives the removal
    // in every case.
    const Case cases[] = {
        { "own line", "<r>\n    <m src=\"a\">\n        <b>x</b>\n    </m>\n</r>", "<r>\n    <m src=\"z\">\n    </m>\n</r>" },
        { "CRLF and tabs", "<r>\r\n\t<m src=\"a\">\r\n\t\t<b>x</b>\r\n\t</m>\r\n</r>", "<r>\r\n\t<m src=\"z\">\r\n\t</m>\r\n</r>" },
        { "shares a line", "<r><m src=\"a\"><b k=\"1\"/></m></r>", "<r><m src=\"z\"></m></r>" },
    };
    for (const Case &c : cases) {
        auto tree = parsed(c.before);
        XmlElement b = findFirst(tree, "b");
        // The result is ignored: only the "shares a line" case has a k attribute, and there the
        // edit must vanish together with b.
        b.setAttribute("k", "2");
        findFirst(tree, "m").setAttribute("src", "z");
        ASSERT_TRUE(b.remove()) << c.name;
        EXPECT_TRUE(tree->isModified());
        EXPECT_EQ(tree->serialise(), c.after) << c.name;
    }
    auto tree = parsed("<r><p/></r>");
    // remove() on the root returns false.
    EXPECT_FALSE(tree->root().remove()) << "the root stays";
    XmlElement p = findFirst(tree, "p");
    p.appendChild("<one/>");
    p.appendChild("<two a=\"&amp;\"/>");
    // addedChildren lists the fragments in the order they were added, exactly as given, entity
    // references and all.
    EXPECT_EQ(p.addedChildren(), (std::vector<std::string> { "<one/>", "<two a=\"&amp;\"/>" }));
    // With '"' as the quote: &, <, " and a newline are escaped, giving &amp;, &lt;, &quot; and
    // &#10;.
    EXPECT_EQ(escapeAttributeValue("a&b<\"c\"\n", '"'), "a&amp;b&lt;&quot;c&quot;&#10;");
}

// On real exports: a new last child of `resources` reads back as the same document plus that element.
TEST(XmlTree, AppendedChildReadsBackOnRealExports)
{
    const auto files = corpusExports();
    // The test skips itself when corpusExports finds no exports.
    if (files.empty())
        GTEST_SKIP() << "no exports beside the checkout";
    auto names = [](const std::shared_ptr<XmlTree> &tree) {
        std::vector<std::string> list;
        tree->forEachElement([&](const XmlElement &e) { list.emplace_back(e.name()); });
        return list;
    };
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto tree = parsed(bytes);
        XmlElement resources = findFirst(tree, "resources");
        if (!resources)
            continue;
        const std::vector<std::string> before = names(tree);
        // The new elements follow the last of resources' descendants in document order.
        size_t at = 0;
        size_t i = 0;
        tree->forEachElement([&](const XmlElement &e) {
            ++i;
            // The walk goes up from the element through each ancestor, the element itself
            // included, so an element counts if resources is among them.
            for (XmlElement up = e; up; up = up.parent()) {
                if (up == resources)
                    at = i;
            }
        });
        ASSERT_TRUE(resources.appendChild("<asset id=\"rNew\" name=\"Added\">\n\t<media-rep kind=\"original-media\" src=\"file:///a.mov\"/>\n</asset>"));
        auto reread = parsed(tree->serialise());
        ASSERT_TRUE(reread) << file;
        std::vector<std::string> expected = before;
        // The appended asset and its one nested media-rep appear in the name list right after
        // resources' old last descendant.
        expected.insert(expected.begin() + static_cast<long>(at), { "asset", "media-rep" });
        EXPECT_EQ(names(reread), expected) << file;
        XmlElement added;
        reread->forEachElement([&](const XmlElement &e) {
            if (e.attribute("id") == std::optional<std::string_view>("rNew"))
                added = e;
        });
        ASSERT_TRUE(added) << file;
        // The new asset is found again by its id after re-parsing, and its parent must still be
        // resources.
        EXPECT_TRUE(added.parent().hasName("resources")) << file;
    }
}

TEST(XmlTree, StreamedSerialisationEqualsTheWholeBytes)
{
    const std::string bytes = readFixture("event-export.fcpxml");
    auto tree = parsed(bytes);
    tree->forEachElement([](const XmlElement &e) {
        // The callback gets a const handle, so the edit goes through a copy of it. The copy edits
        // the same tree, as the inequality with the original bytes below shows.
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
    // Named, hexadecimal and decimal references all decode. In w, the tab and the CRLF pair each
    // become one space, so "a\tb\r\nc" reads as "a b c".
    auto tree = parsed("<a v='&lt;&#x41;&#66;&amp;&quot;' w=\"a\tb\r\nc\"/>");
    EXPECT_EQ(tree->root().attribute("v"), std::optional<std::string_view>("<AB&\""));
    EXPECT_EQ(tree->root().attribute("w"), std::optional<std::string_view>("a b c"));
    EXPECT_EQ(tree->root().attribute("none"), std::nullopt);

    // Read from the start tag when asked: quoted ">" and "/" do not end it, spaces around "="
    // and both quotes are fine, a character reference to a line break stays one.
    auto tags = parsed("<r>\n<c a = '1>2' b=\"x/y\"\tc='&#10;&#x1F600;' d=\"'\"/><c e=''></c></r>");
    const XmlElement c = tags->root().firstChild("c");
    EXPECT_EQ(c.attribute("a"), std::optional<std::string_view>("1>2"));
    EXPECT_EQ(c.attribute("b"), std::optional<std::string_view>("x/y"));
    EXPECT_EQ(c.attribute("c"), std::optional<std::string_view>("\n\U0001F600"));
    EXPECT_EQ(c.attribute("d"), std::optional<std::string_view>("'"));
    // An empty value reads as an empty string, not as a missing attribute.
    EXPECT_EQ(tags->root().children("c").at(1).attribute("e"), std::optional<std::string_view>(""));
    EXPECT_EQ(c.quoteOf("a"), '\'');
    EXPECT_EQ(c.quoteOf("b"), '"');
}

TEST(XmlTree, WalksChildrenAndDescendantsInDocumentOrder)
{
    // forEachDescendant excludes the root and visits elements depth first in document order,
    // skipping text. children("a") counts direct children only, so the nested a3 and a5 do not
    // count.
    auto tree = parsed("<r><a n='1'><b n='2'/><a n='3'/></a>text<b n='4'><a n='5'/></b></r>");
    std::string order;
    tree->root().forEachDescendant([&](const XmlElement &e) { order += std::string(e.name()) + std::string(*e.attribute("n")) + " "; });
    EXPECT_EQ(order, "a1 b2 a3 b4 a5 ");
    EXPECT_EQ(tree->root().children("a").size(), 1u);
    EXPECT_EQ(tree->root().firstChild("b").attribute("n"), std::optional<std::string_view>("4"));
    EXPECT_FALSE(tree->root().firstChild("missing"));
    EXPECT_EQ(tree->root().firstChild("b").parent(), tree->root());
    EXPECT_FALSE(tree->root().parent());

    // Siblings, past the descendants between them, and none at either end.
    const XmlElement a1 = tree->root().firstChild("a");
    const XmlElement b4 = tree->root().firstChild("b");
    EXPECT_EQ(a1.nextSibling(), b4);
    EXPECT_EQ(b4.previousSibling(), a1);
    EXPECT_FALSE(a1.previousSibling());
    EXPECT_FALSE(b4.nextSibling());
    EXPECT_FALSE(tree->root().nextSibling());
    EXPECT_FALSE(tree->root().previousSibling());
    // children() with no name lists all of a1's children, so back() is a3, and its previous
    // sibling is b2.
    const XmlElement a3 = a1.children().back();
    EXPECT_EQ(a3.previousSibling().attribute("n"), std::optional<std::string_view>("2"));
    EXPECT_FALSE(a3.nextSibling());
    // a5 is the first child of b4, so it has no previous sibling, even though a3 comes before it
    // in the document.
    EXPECT_FALSE(b4.firstChild("a").previousSibling());
}

TEST(XmlTree, ElementsKeepTheirTreeAlive)
{
    // A handle must keep its tree alive: kept still reads "x" after the last shared_ptr to the
    // tree has gone out of scope.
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
    // Lines and columns count from 1 and point at the offending byte. In "  <b x='1' x='2'/>",
    // column 12 is the second x. In the latin1 cases, column 31 is the first byte of the
    // encoding's value, and the byte-order mark before the declaration does not shift that column.
    const Case cases[] = {
        { "duplicate-attribute", "<a>\n  <b x='1' x='2'/>\n</a>", "XML parse error at line 2, column 12: duplicate attribute \u201Cx\u201D." },
        { "less-than-in-value", "<a x='<'/>", "XML parse error at line 1, column 7: \u201C<\u201D in an attribute value." },
        { "two-roots", "<a/>\n<b/>", "XML parse error at line 2, column 1: a second root element." },
        { "mismatched-tag", "<a><b></a>", "XML parse error at line 1, column 7: mismatched tag: </a> closes <b>." },
        { "undefined-entity", "<a x='&nope;'/>", "XML parse error at line 1, column 7: undefined entity \u201C&nope;\u201D." },
        { "empty", "", "XML parse error at line 1, column 1: no root element." },
        { "not-xml", "bplist00\x01\x02", "XML parse error at line 1, column 1: text before the root element." },
        { "unclosed", "<a><b>", "XML parse error at line 1, column 7: unclosed element <b>." },
        { "bad-utf8", "<a x='\xC3'/>", "XML parse error at line 1, column 7: invalid UTF-8." },
        { "latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
          "XML parse error at line 1, column 31: the file declares the encoding \u201CISO-8859-1\u201D; FCPXML files must be UTF-8." },
        { "latin1-after-a-byte-order-mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
          "XML parse error at line 1, column 31: the file declares the encoding \u201CISO-8859-1\u201D; FCPXML files must be UTF-8." },
        { "control-character", "<a>\n\x01</a>", "XML parse error at line 2, column 1: the character U+0001 is not allowed in XML." },
        { "dash-dash-in-comment", "<a><!-- a -- b --></a>", "XML parse error at line 1, column 11: \u201C--\u201D inside a comment." },
        { "cdata-end-in-text", "<a>x]]>y</a>", "XML parse error at line 1, column 5: \u201C]]>\u201D in text." },
        { "declaration-not-at-start", "\n<?xml version='1.0'?><a/>", "XML parse error at line 2, column 1: an XML declaration must stand at the start of the file." },
        { "dtd-entity", "<!DOCTYPE a [<!ENTITY e 'x'>]><a v='&e;'/>",
          "XML parse error at line 1, column 37: the entity \u201C&e;\u201D is declared in the document's DTD; FCPXML files do not use DTD entities." },
        { "text-after-root", "<a/>\r\nx", "XML parse error at line 2, column 1: text after the root element." },
        { "utf16-bom", std::string("\xFF\xFE<\0a\0/\0>\0", 10),
          "XML parse error at line 1, column 1: the file is encoded in UTF-16; FCPXML files must be UTF-8." },
        { "utf16-no-bom", std::string("<\0?\0x\0", 6),
          "XML parse error at line 1, column 1: the file is encoded in UTF-16; FCPXML files must be UTF-8." },
    };
    // Every case must be refused and must produce exactly the expected text, so the wording is
    // part of what is tested.
    for (const Case &c : cases) {
        XmlParseError error;
        EXPECT_FALSE(XmlTree::parse(c.bytes, &error)) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
    }
}

TEST(XmlTree, AcceptsDeclaredUtf8InAnyCaseAndABom)
{
    // UTF-8 may be declared in lower case or given by a byte-order mark alone, and a document with
    // no declaration is read as UTF-8.
    for (const std::string bytes : { "<?xml version='1.0' encoding='utf-8'?><a/>", "\xEF\xBB\xBF<a/>", "<a/>" }) {
        XmlParseError error;
        EXPECT_TRUE(XmlTree::parse(bytes, &error)) << bytes << ": " << error.message;
    }
}

TEST(WellFormedness, AgreesWithExpatOnMutatedDocuments)
{
    // Small edits of valid documents: each verdict must match expat's. (Internal DTD subsets are
    // left out: their declarations are checked for quoting and termination only. So are external
    // DTDs: expat lets an undefined entity pass when one might declare it; we never read them.)
    std::vector<std::string> seeds = { readFixture("event-export.fcpxml"), readFixture("layout-crlf.fcpxml"),
                                       "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\n<!DOCTYPE a>\n<a x='1' y=\"&amp;&#x41;\"><b/><![CDATA[x]]>t<?pi d?></a>\n<!-- end -->\n" };
    // The insertions are markup delimiters, references and some raw byte sequences, including
    // incomplete ones.
    const std::string inserts[] = { "<", ">", "&", ";", "\"", "'", "/", "=", " ", "-", "]]>", "<!--", "?>", "<a>", "</a>",
                                    "&#0;", "&#x10FFFF;", "\x01", "\xC3", "\xE2\x80\x94", "\xED\xA0\x80", "\xEF\xBF\xBE", "x:y", "1", "\r" };
    // The fixed seed makes every run produce the same 6000 documents, so a reported disagreement
    // can be reproduced.
    std::mt19937 random(11);
    int disagreements = 0;
    int refused = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string bytes = seeds[static_cast<size_t>(i) % seeds.size()];
        // Each document gets one or two edits: deleting 1 to 3 bytes, inserting a token, or
        // copying a 1 to 8 byte slice from anywhere in the document. The seeds are long, so at
        // most 6 deleted bytes never empty a document, which matters for the modulo by
        // bytes.size().
        const int edits = 1 + static_cast<int>(random() % 2);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes.erase(at, 1 + random() % 3); break;
            case 1: bytes.insert(at, inserts[random() % std::size(inserts)]); break;
            default: bytes.insert(at, bytes.substr(random() % bytes.size(), 1 + random() % 8)); break;
            }
        }
        // ours and expat are true when the document is accepted. Only the first five disagreements
        // are printed in full, each with both messages.
        const bool ours = !checkWellFormed(bytes);
        const bool expat = !expatWellFormedness(bytes);
        refused += ours ? 0 : 1;
        if (ours != expat && ++disagreements <= 5)
            ADD_FAILURE() << (ours ? "accepted" : "refused") << " what expat " << (expat ? "accepts" : "refuses") << ":\n"
                          << bytes << "\nexpat: " << expatWellFormedness(bytes).value_or(XmlParseError {}).message
                          << "\nours: " << checkWellFormed(bytes).value_or(XmlParseError {}).message;
    }
    EXPECT_EQ(disagreements, 0);
    // More than 1000 of the 6000 documents must be refused, so the edits really reach the refusal
    // paths rather than only ever producing accepted documents.
    EXPECT_GT(refused, 1000) << "the mutations reach the refusals";
}

// Mapped bytes give what copied ones give: the same tree, the same bytes back with a change
// spliced in, also after their pages were handed back between steps and while they are written
// (a file of several of the writer's steps).
TEST(XmlTree, MappedBytesReadAndWriteAsCopiedOnes)
{
    // Clips are added until the text exceeds 9 MiB (9 << 20 bytes). Each name holds &amp;, so
    // every clip has an escaped value.
    std::string text = "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.11\">\n";
    for (int i = 0; text.size() < (size_t(9) << 20); ++i)
        text += "  <clip name=\"Clip " + std::to_string(i) + " &amp; more\" offset=\"" + std::to_string(i) + "s\"/>\n";
    text += "</fcpxml>\n";
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "Large.fcpxml";
    writeFile(file, text);

    std::string problem;
    // mapFile reports failure through the empty optional and puts the reason in problem.
    std::optional<XmlBytes> bytes = XmlBytes::mapFile(file, problem);
    ASSERT_TRUE(bytes) << problem;
    EXPECT_TRUE(bytes->isMapped());
    XmlParseError error;
    // The mapped bytes are moved into the tree. releaseBytes is then called both before and after
    // the edits, and the streamed output must still match the tree parsed from a copy.
    const auto mapped = XmlTree::parse(std::move(*bytes), &error);
    const auto copied = XmlTree::parse(text, &error);
    ASSERT_TRUE(mapped && copied) << error.message;
    mapped->releaseBytes();
    for (const auto &tree : { mapped, copied }) {
        XmlElement last = tree->root().children("clip").back();
        // value_or("") keeps substr safe when name is missing.
        EXPECT_EQ(last.attribute("name").value_or("").substr(0, 5), "Clip ");
        ASSERT_TRUE(last.setAttribute("offset", "1/2s"));
    }
    mapped->releaseBytes();
    std::string written;
    mapped->serialise([&written](std::string_view piece) { written.append(piece); });
    EXPECT_TRUE(written == copied->serialise()) << "spliced alike";
    EXPECT_NE(written.find("offset=\"1/2s\""), std::string::npos);

    EXPECT_FALSE(XmlBytes::mapFile(folder.path(), problem));
    // A folder fails with the system message for EISDIR, and a missing file fails too.
    EXPECT_EQ(problem, std::strerror(EISDIR));
    EXPECT_FALSE(XmlBytes::mapFile(folder.path() / "Gone.fcpxml", problem));
    writeFile(folder.path() / "Empty.fcpxml", "");
    // An empty file maps successfully and yields an empty view, not a failure.
    const auto empty = XmlBytes::mapFile(folder.path() / "Empty.fcpxml", problem);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->view().empty());
}

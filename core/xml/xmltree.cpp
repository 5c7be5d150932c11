#include "xmltree.h"

#include "xmlcheck.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <unordered_map>

namespace Quorvane {

namespace {

pugi::xml_node nodeOf(void *node)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct *>(node));
}

pugi::xml_attribute findAttribute(void *node, std::string_view name)
{
    for (pugi::xml_attribute a = nodeOf(node).first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name())
            return a;
    }
    return {};
}

// Escapes a value for an attribute delimited by quote. Tabs and line breaks become
// character references so that attribute-value normalisation gives them back.
std::string escapeAttributeValue(std::string_view value, char quote)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += quote == '"' ? "&quot;" : "\""; break;
        case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// The original value's place in the loaded bytes, taken when an attribute is first changed.
struct ValueSpan
{
    size_t offset = 0;
    size_t length = 0;
    char quote = '"';
};

// An attribute added since the load: where its text goes in the loaded bytes.
struct Insertion
{
    size_t offset = 0;
    char quote = '"';
    bool spaceBefore = true; // " name=value" after an attribute, else "name=value " before one
    size_t order = 0;        // insertions at one offset keep the order they were made in
};

struct XmlTree::Impl
{
    std::string buffer; // the copy that pugixml parses in place
    pugi::xml_document document;
    std::unordered_map<pugi::xml_attribute_struct *, ValueSpan> edits;
    std::unordered_map<pugi::xml_attribute_struct *, Insertion> insertions;

    size_t offsetIn(const char *text) const { return static_cast<size_t>(text - buffer.data()); }
};

XmlTree::XmlTree(std::string bytes) : m_original(std::move(bytes)), m_impl(std::make_unique<Impl>())
{
}

XmlTree::~XmlTree() = default;

std::shared_ptr<XmlTree> XmlTree::parse(std::string bytes, XmlParseError *error)
{
    auto fail = [error](XmlParseError e) {
        if (error)
            *error = std::move(e);
        return nullptr;
    };
    if (auto e = checkEncoding(bytes))
        return fail(*e);

    std::shared_ptr<XmlTree> tree(new XmlTree(std::move(bytes)));
    const std::string_view original = tree->m_original;

    // pugixml builds the tree fast but accepts some malformed input (duplicate attributes,
    // "<" in values, text after the root); the well-formedness check runs on the other core.
    auto wellFormed = std::async(std::launch::async, [original] { return checkWellFormed(original); });

    Impl &impl = *tree->m_impl;
    impl.buffer.assign(original.data(), original.size());
    const unsigned flags = pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol
            | pugi::parse_embed_pcdata;
    const pugi::xml_parse_result parsed = impl.document.load_buffer_inplace(
            impl.buffer.data(), impl.buffer.size(), flags, pugi::encoding_utf8);

    if (auto e = wellFormed.get())
        return fail(*e);
    if (!parsed) {
        const size_t upTo = std::min<size_t>(static_cast<size_t>(parsed.offset), original.size());
        const std::string_view before = original.substr(0, upTo);
        const size_t line = 1 + std::count(before.begin(), before.end(), '\n');
        const size_t lastBreak = before.rfind('\n');
        const size_t column = lastBreak == std::string_view::npos ? upTo + 1 : upTo - lastBreak;
        return fail(makeParseError(line, column, parsed.description()));
    }
    return tree;
}

XmlElement XmlTree::root()
{
    return XmlElement(shared_from_this(), m_impl->document.document_element().internal_object());
}

void XmlTree::forEachElement(const std::function<void(const XmlElement &)> &visit)
{
    const XmlElement top = root();
    if (!top)
        return;
    visit(top);
    top.forEachDescendant(visit);
}

bool XmlTree::isModified() const
{
    return !m_impl->edits.empty() || !m_impl->insertions.empty();
}

size_t XmlTree::valueOffset(void *attribute) const
{
    auto *a = static_cast<pugi::xml_attribute_struct *>(attribute);
    if (auto edit = m_impl->edits.find(a); edit != m_impl->edits.end())
        return edit->second.offset;
    return m_impl->offsetIn(pugi::xml_attribute(a).value());
}

void XmlTree::recordEdit(void *attribute)
{
    auto *a = static_cast<pugi::xml_attribute_struct *>(attribute);
    if (m_impl->edits.count(a) || m_impl->insertions.count(a))
        return;
    // Parsed in place, an untouched value still starts where it stood in the bytes; it ends
    // at the next occurrence of its own quote character.
    const char *value = pugi::xml_attribute(a).value();
    ValueSpan span;
    span.offset = static_cast<size_t>(value - m_impl->buffer.data());
    span.quote = m_original[span.offset - 1];
    span.length = m_original.find(span.quote, span.offset) - span.offset;
    m_impl->edits.emplace(a, span);
}

void XmlTree::serialise(const std::function<void(std::string_view)> &sink) const
{
    // Changed values replace their span of the loaded bytes; added attributes go between them.
    struct Splice
    {
        size_t offset;
        size_t order;
        size_t replacedLength;
        pugi::xml_attribute_struct *attribute;
        const Insertion *insertion; // null for a changed value
        char quote;
    };
    std::vector<Splice> splices;
    splices.reserve(m_impl->edits.size() + m_impl->insertions.size());
    for (const auto &[attribute, span] : m_impl->edits)
        splices.push_back({ span.offset, 0, span.length, attribute, nullptr, span.quote });
    for (const auto &[attribute, insertion] : m_impl->insertions)
        splices.push_back({ insertion.offset, insertion.order, 0, attribute, &insertion, insertion.quote });
    std::sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });

    const std::string_view original = m_original;
    size_t copied = 0;
    for (const Splice &splice : splices) {
        sink(original.substr(copied, splice.offset - copied));
        const pugi::xml_attribute attribute(splice.attribute);
        const std::string value = escapeAttributeValue(attribute.value(), splice.quote);
        if (splice.insertion) {
            const std::string text = std::string(attribute.name()) + '=' + splice.quote + value + splice.quote;
            sink(splice.insertion->spaceBefore ? " " + text : text + " ");
        } else {
            sink(value);
        }
        copied = splice.offset + splice.replacedLength;
    }
    sink(original.substr(copied));
}

std::string XmlTree::serialise() const
{
    if (!isModified())
        return m_original;
    std::string out;
    out.reserve(m_original.size() + 64 * (m_impl->edits.size() + m_impl->insertions.size()));
    serialise([&out](std::string_view piece) { out.append(piece); });
    return out;
}

std::string_view XmlElement::name() const
{
    return m_node ? std::string_view(nodeOf(m_node).name()) : std::string_view();
}

bool XmlElement::hasName(std::string_view expected) const
{
    if (!m_node)
        return false;
    const char *actual = nodeOf(m_node).name();
    return std::strncmp(actual, expected.data(), expected.size()) == 0 && actual[expected.size()] == '\0';
}

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const
{
    if (!m_node)
        return std::nullopt;
    const pugi::xml_attribute a = findAttribute(m_node, name);
    if (!a)
        return std::nullopt;
    return std::string_view(a.value());
}

bool XmlElement::setAttribute(std::string_view name, std::string_view value)
{
    if (!m_node)
        return false;
    pugi::xml_attribute a = findAttribute(m_node, name);
    if (!a)
        return false;
    m_tree->recordEdit(a.internal_object());
    // pugixml keeps the old text alive in the buffer; the new one is owned by the tree.
    a.set_value(std::string(value).c_str());
    return true;
}

bool XmlElement::insertAttribute(std::string_view name, std::string_view value, std::string_view before, char quote)
{
    if (!m_node || hasAttribute(name))
        return false;
    XmlTree::Impl &impl = *m_tree->m_impl;
    pugi::xml_node node = nodeOf(m_node);
    const std::string nameText(name);

    Insertion insertion;
    insertion.quote = quote;
    insertion.order = impl.insertions.size();
    pugi::xml_attribute added;
    const pugi::xml_attribute next = findAttribute(m_node, before);
    if (next && !impl.insertions.count(next.internal_object())) {
        insertion.offset = impl.offsetIn(next.name());
        insertion.spaceBefore = false;
        added = node.insert_attribute_before(nameText.c_str(), next);
    } else {
        const pugi::xml_attribute last = node.last_attribute();
        if (!last) {
            insertion.offset = impl.offsetIn(node.name()) + std::strlen(node.name());
        } else if (auto earlier = impl.insertions.find(last.internal_object()); earlier != impl.insertions.end()) {
            insertion.offset = earlier->second.offset; // after an attribute added before
        } else {
            // Past the closing quote of the last value as it stands in the loaded bytes.
            const size_t valueStart = m_tree->valueOffset(last.internal_object());
            const char lastQuote = m_tree->m_original[valueStart - 1];
            insertion.offset = m_tree->m_original.find(lastQuote, valueStart) + 1;
        }
        added = node.append_attribute(nameText.c_str());
    }
    added.set_value(std::string(value).c_str());
    impl.insertions.emplace(added.internal_object(), insertion);
    return true;
}

char XmlElement::quoteOf(std::string_view name) const
{
    if (!m_node)
        return '"';
    const pugi::xml_attribute a = findAttribute(m_node, name);
    if (!a)
        return '"';
    const XmlTree::Impl &impl = *m_tree->m_impl;
    if (auto inserted = impl.insertions.find(a.internal_object()); inserted != impl.insertions.end())
        return inserted->second.quote;
    return m_tree->m_original[m_tree->valueOffset(a.internal_object()) - 1];
}

XmlElement XmlElement::parent() const
{
    if (!m_node)
        return {};
    const pugi::xml_node p = nodeOf(m_node).parent();
    if (!p || p.type() != pugi::node_element)
        return {};
    return XmlElement(m_tree, p.internal_object());
}

XmlElement XmlElement::firstChild(std::string_view name) const
{
    if (!m_node)
        return {};
    for (pugi::xml_node c = nodeOf(m_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name())
            return XmlElement(m_tree, c.internal_object());
    }
    return {};
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const
{
    std::vector<XmlElement> result;
    if (!m_node)
        return result;
    for (pugi::xml_node c = nodeOf(m_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name())
            result.push_back(XmlElement(m_tree, c.internal_object()));
    }
    return result;
}

std::vector<XmlElement> XmlElement::children() const
{
    std::vector<XmlElement> result;
    if (!m_node)
        return result;
    for (pugi::xml_node c = nodeOf(m_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            result.push_back(XmlElement(m_tree, c.internal_object()));
    }
    return result;
}

void XmlElement::forEachDescendant(const std::function<void(const XmlElement &)> &visit) const
{
    if (!m_node)
        return;
    const pugi::xml_node top = nodeOf(m_node);
    pugi::xml_node n = top.first_child();
    // One handle walks the tree; a visitor that keeps an element copies it.
    XmlElement current(m_tree, nullptr);
    while (n && n != top) {
        if (n.type() == pugi::node_element) {
            current.m_node = n.internal_object();
            visit(current);
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
        }
        while (n != top && !n.next_sibling())
            n = n.parent();
        if (n != top)
            n = n.next_sibling();
    }
}

} // namespace Quorvane

// The tree is an index over the loaded bytes: the well-formedness pass records each element's
// name, parent and the end of its subtree, in document order. Attributes are read from the
// start tag when asked (the pass has checked its syntax, so the reading can trust it), values
// are views into the bytes unless they hold references or white space to normalise, and
// changes are kept beside the bytes and spliced in when serialising.

#include "xmltree.h"

#include "xmlcheck.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

namespace Quorvane {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}


void appendUtf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An attribute value as an XML processor reports it: references replaced, and each line break
// (CR LF, CR or LF) and tab a space. The value is well-formed: every reference is one of the
// five predefined entities or a valid character reference.
std::string decodeAttributeValue(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out += ' ';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (c == '\n' || c == '\t') {
            out += ' ';
        } else if (c == '&') {
            const size_t semicolon = raw.find(';', i);
            const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
            if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "amp")
                out += '&';
            else if (entity == "apos")
                out += '\'';
            else if (entity == "quot")
                out += '"';
            else if (!entity.empty() && entity[0] == '#') {
                const bool hex = entity.size() > 1 && entity[1] == 'x';
                uint32_t value = 0;
                for (size_t k = hex ? 2 : 1; k < entity.size(); ++k) {
                    const char d = entity[k];
                    const uint32_t digit = d <= '9' ? static_cast<uint32_t>(d - '0') : static_cast<uint32_t>((d | 0x20) - 'a' + 10);
                    value = value * (hex ? 16 : 10) + digit;
                }
                appendUtf8(out, value);
            }
            i = semicolon;
        } else {
            out += c;
        }
    }
    return out;
}

// Where one attribute of a start tag stands in the bytes.
struct AttributeSpan
{
    uint32_t nameOffset = 0;
    uint32_t nameLength = 0;
    uint32_t valueOffset = 0;
    uint32_t valueLength = 0;
    char quote = '"';
};

// A changed value: what replaces the original span. Values live in the tree's store and are
// never overwritten, so views handed out earlier stay valid.
struct Edit
{
    const std::string *value;
    uint32_t length; // of the original value
    char quote;
};

// An attribute added since the load: where its text goes in the loaded bytes.
struct Added
{
    std::string name;
    const std::string *value = nullptr;
    uint32_t offset = 0;
    char quote = '"';
    bool spaceBefore = true; // " name=value" after an attribute, else "name=value " before one
    size_t order = 0;        // additions at one offset keep the order they were made in
};

// The children added to one element: written at one place in the loaded bytes, after its last
// child, or in place of the "/>" of an element that had no end tag (which then gets one).
struct Inserted
{
    uint32_t offset = 0;
    uint32_t replacedLength = 0;
    std::string opening;            // ">" for an element that had no end tag
    std::vector<std::string> children; // each with its line break and indentation
    std::string closing;            // the line break, indentation and end tag it gets

    std::string text() const
    {
        std::string out = opening;
        for (const std::string &child : children)
            out += child;
        return out + closing;
    }
};

} // namespace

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

struct XmlTree::Impl
{
    const char *data = nullptr;
    const char *end = nullptr;
    std::vector<XmlNode> nodes;
    std::unordered_map<uint32_t, Edit> edits;                 // by the original value's offset
    std::unordered_map<uint32_t, std::vector<Added>> added;   // by element
    size_t addedCount = 0;
    std::unordered_map<uint32_t, Inserted> inserted;         // by element
    std::unordered_map<uint32_t, std::vector<std::string>> addedMarkup; // by element, as given
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> removed; // by element: offset, length
    std::unordered_map<uint32_t, std::string> decoded;        // by value offset; nodes never move
    std::deque<std::string> values;                           // set and added values; never moved
    uint64_t revision = 0;

    const std::string *store(std::string_view value)
    {
        ++revision;
        return &values.emplace_back(value);
    }

    // Calls visit for each attribute of the element's start tag, in order, until it returns true.
    template<typename Visit>
    void forEachAttribute(uint32_t element, Visit visit) const
    {
        const XmlNode &node = nodes[element];
        const char *p = data + node.nameOffset + node.nameLength;
        for (;;) {
            while (isSpace(*p))
                ++p;
            if (*p == '>' || *p == '/')
                return;
            AttributeSpan span;
            const char *name = p;
            while (*p != '=' && !isSpace(*p))
                ++p;
            span.nameOffset = static_cast<uint32_t>(name - data);
            span.nameLength = static_cast<uint32_t>(p - name);
            while (*p != '=')
                ++p;
            ++p;
            while (isSpace(*p))
                ++p;
            span.quote = *p++;
            const char *close = static_cast<const char *>(std::memchr(p, span.quote, static_cast<size_t>(end - p)));
            span.valueOffset = static_cast<uint32_t>(p - data);
            span.valueLength = static_cast<uint32_t>(close - p);
            p = close + 1;
            if (visit(span))
                return;
        }
    }

    std::optional<AttributeSpan> find(uint32_t element, std::string_view name) const
    {
        std::optional<AttributeSpan> found;
        forEachAttribute(element, [&](const AttributeSpan &span) {
            if (span.nameLength != name.size() || data[span.nameOffset] != name[0]
                || std::memcmp(data + span.nameOffset, name.data(), name.size()) != 0)
                return false;
            found = span;
            return true;
        });
        return found;
    }

    Added *findAdded(uint32_t element, std::string_view name)
    {
        const auto list = added.find(element);
        if (list == added.end())
            return nullptr;
        for (Added &a : list->second) {
            if (a.name == name)
                return &a;
        }
        return nullptr;
    }

    std::string_view value(const AttributeSpan &span)
    {
        if (const auto edit = edits.find(span.valueOffset); edit != edits.end())
            return *edit->second.value;
        const std::string_view raw(data + span.valueOffset, span.valueLength);
        if (raw.find_first_of("&\t\n\r") == std::string_view::npos)
            return raw;
        auto cached = decoded.find(span.valueOffset);
        if (cached == decoded.end())
            cached = decoded.emplace(span.valueOffset, decodeAttributeValue(raw)).first;
        return cached->second;
    }
};

XmlTree::XmlTree(XmlBytes bytes) : m_original(std::move(bytes)), m_impl(std::make_unique<Impl>())
{
    m_impl->data = m_original.view().data();
    m_impl->end = m_original.view().data() + m_original.view().size();
}

XmlTree::~XmlTree() = default;

std::shared_ptr<XmlTree> XmlTree::parse(XmlBytes bytes, XmlParseError *error)
{
    auto fail = [error](XmlParseError e) {
        if (error)
            *error = std::move(e);
        return nullptr;
    };
    if (auto e = checkEncoding(bytes.view()))
        return fail(*e);
    if (bytes.view().size() >= std::numeric_limits<uint32_t>::max())
        return fail(makeParseError(1, 1, "the file is 4 GiB or larger, more than an FCPXML file can be"));

    std::shared_ptr<XmlTree> tree(new XmlTree(std::move(bytes)));
    std::vector<XmlNode> &nodes = tree->m_impl->nodes;
    // Exports hold one element for every 150 to 400 bytes: room for one every 100 rarely grows
    // (a growth or a shrink would hold two copies at once).
    nodes.reserve(tree->m_original.view().size() / 100 + 16);
    if (auto e = checkWellFormed(tree->m_original.view(), &nodes))
        return fail(*e);
    return tree;
}

XmlElement XmlTree::root()
{
    return m_impl->nodes.empty() ? XmlElement() : XmlElement(shared_from_this(), 0);
}

XmlElement XmlTree::elementAt(uint32_t position)
{
    return position < m_impl->nodes.size() ? XmlElement(shared_from_this(), position) : XmlElement();
}

void XmlTree::forEachElement(const std::function<void(const XmlElement &)> &visit)
{
    const XmlElement top = root();
    if (!top)
        return;
    visit(top);
    top.forEachDescendant(visit);
}

void XmlTree::releaseBytesBefore(const XmlElement &element) const
{
    if (!m_original.isMapped() || !element || element.m_tree.get() != this)
        return;
    // From where the last call stopped: a walk hands back each stretch once.
    const size_t offset = m_impl->nodes[element.m_index].nameOffset;
    if (offset > m_releasedBefore) {
        m_original.release(m_releasedBefore, offset);
        m_releasedBefore = offset;
    }
}

bool XmlTree::isModified() const
{
    return !m_impl->edits.empty() || m_impl->addedCount > 0 || !m_impl->inserted.empty() || !m_impl->removed.empty();
}

uint64_t XmlTree::revision() const
{
    return m_impl->revision;
}

void XmlTree::serialise(const std::function<void(std::string_view)> &sink) const
{
    // Changed values replace their span of the loaded bytes; added attributes and children go
    // between them.
    struct Splice
    {
        uint32_t offset;
        size_t order;
        uint32_t replacedLength;
        const std::string *value;
        const Added *addition;     // an added attribute
        const Inserted *insertion; // an added child
        char quote;
    };
    std::vector<Splice> splices;
    splices.reserve(m_impl->edits.size() + m_impl->addedCount + m_impl->inserted.size() + m_impl->removed.size());
    static const std::string nothing;
    for (const auto &[offset, edit] : m_impl->edits)
        splices.push_back({ offset, 0, edit.length, edit.value, nullptr, nullptr, edit.quote });
    for (const auto &[element, list] : m_impl->added) {
        for (const Added &a : list)
            splices.push_back({ a.offset, a.order, 0, a.value, &a, nullptr, a.quote });
    }
    std::vector<std::string> insertedTexts;
    insertedTexts.reserve(m_impl->inserted.size());
    for (const auto &[element, i] : m_impl->inserted) {
        insertedTexts.push_back(i.text());
        splices.push_back({ i.offset, 0, i.replacedLength, &insertedTexts.back(), nullptr, &i, '"' });
    }
    for (const auto &[element, span] : m_impl->removed)
        splices.push_back({ span.first, 0, span.second, &nothing, nullptr, nullptr, '"' });
    // At one offset, attributes added to a tag come before the "/>" that an insertion replaces.
    std::sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        if (a.offset != b.offset)
            return a.offset < b.offset;
        if ((a.insertion != nullptr) != (b.insertion != nullptr))
            return b.insertion != nullptr;
        return a.order < b.order;
    });

    const std::string_view original = m_original.view();
    size_t copied = 0;
    // Mapped bytes handed on are handed back behind, a few megabytes at a time.
    constexpr size_t releaseStep = size_t(4) << 20;
    size_t released = 0;
    for (const Splice &splice : splices) {
        // Changes inside a removed element go with it.
        if (splice.offset < copied)
            continue;
        sink(original.substr(copied, splice.offset - copied));
        if (splice.offset >= released + releaseStep) {
            m_original.release(released, splice.offset);
            released = splice.offset;
        }
        if (splice.insertion || splice.value == &nothing) {
            sink(*splice.value);
        } else {
            const std::string value = escapeAttributeValue(*splice.value, splice.quote);
            if (splice.addition) {
                const std::string text = splice.addition->name + '=' + splice.quote + value + splice.quote;
                sink(splice.addition->spaceBefore ? " " + text : text + " ");
            } else {
                sink(value);
            }
        }
        copied = splice.offset + splice.replacedLength;
    }
    for (size_t at = copied; at < original.size(); at += releaseStep) {
        sink(original.substr(at, releaseStep));
        m_original.release(released, at + releaseStep);
        released = at + releaseStep;
    }
}

std::string XmlTree::serialise() const
{
    if (!isModified())
        return std::string(m_original.view());
    std::string out;
    size_t added = 64 * (m_impl->edits.size() + m_impl->addedCount);
    for (const auto &[element, i] : m_impl->inserted)
        added += i.text().size();
    out.reserve(m_original.view().size() + added);
    serialise([&out](std::string_view piece) { out.append(piece); });
    return out;
}

std::string_view XmlElement::name() const
{
    if (!*this)
        return {};
    const XmlNode &node = m_tree->m_impl->nodes[m_index];
    return std::string_view(m_tree->m_impl->data + node.nameOffset, node.nameLength);
}

bool XmlElement::hasName(std::string_view expected) const
{
    if (!*this)
        return false;
    // Length and first byte first: most names asked about differ in one of them.
    const XmlNode &node = m_tree->m_impl->nodes[m_index];
    const char *name = m_tree->m_impl->data + node.nameOffset;
    return node.nameLength == expected.size() && (expected.empty() || name[0] == expected[0])
            && std::memcmp(name, expected.data(), expected.size()) == 0;
}

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const
{
    if (!*this)
        return std::nullopt;
    XmlTree::Impl &impl = *m_tree->m_impl;
    if (const auto span = impl.find(m_index, name))
        return impl.value(*span);
    if (const Added *a = impl.findAdded(m_index, name))
        return std::string_view(*a->value);
    return std::nullopt;
}

bool XmlElement::setAttribute(std::string_view name, std::string_view value)
{
    if (!*this)
        return false;
    XmlTree::Impl &impl = *m_tree->m_impl;
    if (const auto span = impl.find(m_index, name)) {
        const std::string *stored = impl.store(value);
        auto [edit, isNew] = impl.edits.try_emplace(span->valueOffset, Edit { stored, span->valueLength, span->quote });
        if (!isNew)
            edit->second.value = stored;
        return true;
    }
    if (Added *a = impl.findAdded(m_index, name)) {
        a->value = impl.store(value);
        return true;
    }
    return false;
}

bool XmlElement::insertAttribute(std::string_view name, std::string_view value, std::string_view before, char quote)
{
    if (!*this || hasAttribute(name))
        return false;
    XmlTree::Impl &impl = *m_tree->m_impl;
    Added addition;
    addition.name = std::string(name);
    addition.value = impl.store(value);
    addition.quote = quote;
    addition.order = impl.addedCount;
    std::vector<Added> &list = impl.added[m_index];

    if (const auto next = impl.find(m_index, before)) {
        addition.offset = next->nameOffset;
        addition.spaceBefore = false;
    } else {
        // After the last attribute: one added at the end before, else the tag's last one.
        const auto appended = std::find_if(list.rbegin(), list.rend(), [](const Added &a) { return a.spaceBefore; });
        if (appended != list.rend()) {
            addition.offset = appended->offset;
        } else {
            std::optional<AttributeSpan> last;
            impl.forEachAttribute(m_index, [&last](const AttributeSpan &span) {
                last = span;
                return false;
            });
            const XmlNode &node = impl.nodes[m_index];
            addition.offset = last ? last->valueOffset + last->valueLength + 1 : node.nameOffset + node.nameLength;
        }
    }
    list.push_back(std::move(addition));
    ++impl.addedCount;
    return true;
}

namespace {

// The white space that indents the line an offset starts on, and whether it follows a line break
// ("\n" or "\r\n", returned in lineEnd); an element that shares its line with text gets none.
std::string_view indentationBefore(std::string_view bytes, size_t offset, std::string_view &lineEnd)
{
    size_t begin = offset;
    while (begin > 0 && (bytes[begin - 1] == ' ' || bytes[begin - 1] == '\t'))
        --begin;
    if (begin == 0 || bytes[begin - 1] != '\n') {
        lineEnd = {};
        return {};
    }
    lineEnd = begin >= 2 && bytes[begin - 2] == '\r' ? "\r\n" : "\n";
    return bytes.substr(begin, offset - begin);
}

} // namespace

bool XmlElement::appendChild(std::string_view markup)
{
    if (!*this)
        return false;
    XmlTree::Impl &impl = *m_tree->m_impl;
    const std::string_view bytes(impl.data, static_cast<size_t>(impl.end - impl.data));
    const XmlNode &node = impl.nodes[m_index];
    std::string_view lineEnd;
    const std::string_view ownIndent = indentationBefore(bytes, node.nameOffset - 1, lineEnd);
    const std::string_view ownLineEnd = lineEnd;

    // The last child's line gives the indentation; without children, one unit more than this
    // element's (a tab where it is indented with tabs, else four spaces).
    uint32_t lastChild = XmlElement::none;
    for (uint32_t c = m_index + 1; c < node.end; c = impl.nodes[c].end)
        lastChild = c;
    std::string indent;
    if (lastChild != XmlElement::none) {
        indent = std::string(indentationBefore(bytes, impl.nodes[lastChild].nameOffset - 1, lineEnd));
    } else {
        indent = std::string(ownIndent) + (ownIndent.find('\t') != std::string_view::npos ? "\t" : "    ");
        lineEnd = ownLineEnd.empty() ? std::string_view("\n") : ownLineEnd;
    }
    const std::string unit = indent.size() > ownIndent.size() && indent.compare(0, ownIndent.size(), ownIndent) == 0
            ? indent.substr(ownIndent.size()) : std::string("    ");

    // The markup's own lines: each leading tab is one unit deeper than its first line.
    std::string child(lineEnd);
    child += indent;
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] != '\n') {
            child += markup[i];
            continue;
        }
        child += lineEnd;
        child += indent;
        while (i + 1 < markup.size() && markup[i + 1] == '\t') {
            child += unit;
            ++i;
        }
    }

    auto [entry, isNew] = impl.inserted.try_emplace(m_index);
    Inserted &insertion = entry->second;
    if (isNew) {
        const bool isEmptyElement = bytes[node.endOffset - 2] == '/';
        if (isEmptyElement) {
            insertion.offset = node.endOffset - 2;
            insertion.replacedLength = 2;
            insertion.opening = ">";
            insertion.closing = std::string(lineEnd) + std::string(ownIndent) + "</" + std::string(name()) + ">";
        } else {
            // After the last child; without one, after the content before the end tag, which
            // then gets a line of its own when it had none.
            if (lastChild != XmlElement::none) {
                insertion.offset = impl.nodes[lastChild].endOffset;
            } else {
                size_t at = bytes.rfind('<', node.endOffset - 1);
                const size_t endTag = at;
                while (isSpace(bytes[at - 1]))
                    --at;
                insertion.offset = static_cast<uint32_t>(at);
                if (bytes.substr(at, endTag - at).find('\n') == std::string_view::npos)
                    insertion.closing = std::string(lineEnd) + std::string(ownIndent);
            }
        }
    }
    insertion.children.push_back(std::move(child));
    impl.addedMarkup[m_index].emplace_back(markup);
    ++impl.revision;
    return true;
}

std::vector<std::string> XmlElement::addedChildren() const
{
    if (!*this)
        return {};
    const auto found = m_tree->m_impl->addedMarkup.find(m_index);
    return found == m_tree->m_impl->addedMarkup.end() ? std::vector<std::string>() : found->second;
}

bool XmlElement::remove()
{
    if (!*this || m_index == 0)
        return false;
    XmlTree::Impl &impl = *m_tree->m_impl;
    const XmlNode &node = impl.nodes[m_index];
    // With its line when it stands on one of its own: back over the indentation and the line
    // break before it.
    uint32_t from = node.nameOffset - 1;
    uint32_t back = from;
    while (back > 0 && (impl.data[back - 1] == ' ' || impl.data[back - 1] == '\t'))
        --back;
    if (back > 0 && impl.data[back - 1] == '\n') {
        from = back - 1;
        if (from > 0 && impl.data[from - 1] == '\r')
            --from;
    }
    impl.removed[m_index] = { from, node.endOffset - from };
    ++impl.revision;
    return true;
}

XmlElementLink XmlElement::link() const
{
    XmlElementLink link;
    if (*this) {
        link.m_tree = m_tree;
        link.m_index = m_index;
    }
    return link;
}

XmlElement XmlElementLink::element() const
{
    std::shared_ptr<XmlTree> tree = m_tree.lock();
    return tree ? XmlElement(std::move(tree), m_index) : XmlElement();
}

char XmlElement::quoteOf(std::string_view name) const
{
    if (!*this)
        return '"';
    XmlTree::Impl &impl = *m_tree->m_impl;
    if (const auto span = impl.find(m_index, name))
        return span->quote;
    if (const Added *a = impl.findAdded(m_index, name))
        return a->quote;
    return '"';
}

std::string_view XmlElement::sourceText() const
{
    if (!*this)
        return {};
    const XmlTree::Impl &impl = *m_tree->m_impl;
    const XmlNode &node = impl.nodes[m_index];
    const uint32_t begin = node.nameOffset - 1;
    return std::string_view(impl.data + begin, node.endOffset - begin);
}

XmlElement XmlElement::parent() const
{
    if (!*this)
        return {};
    const uint32_t parent = m_tree->m_impl->nodes[m_index].parent;
    return parent == noParent ? XmlElement() : XmlElement(m_tree, parent);
}

XmlElement XmlElement::previousSibling() const
{
    if (!*this || m_index == 0)
        return {};
    // The element before this one in document order is the previous sibling or lies inside it.
    const std::vector<XmlNode> &nodes = m_tree->m_impl->nodes;
    const uint32_t parent = nodes[m_index].parent;
    for (uint32_t i = m_index - 1; i != noParent && i != parent; i = nodes[i].parent) {
        if (nodes[i].parent == parent)
            return XmlElement(m_tree, i);
    }
    return {};
}

XmlElement XmlElement::nextSibling() const
{
    if (!*this)
        return {};
    const std::vector<XmlNode> &nodes = m_tree->m_impl->nodes;
    const uint32_t next = nodes[m_index].end;
    const uint32_t parent = nodes[m_index].parent;
    if (next >= nodes.size() || parent == noParent || next >= nodes[parent].end)
        return {};
    return XmlElement(m_tree, next);
}

XmlElement XmlElement::firstChild(std::string_view name) const
{
    if (!*this)
        return {};
    const std::vector<XmlNode> &nodes = m_tree->m_impl->nodes;
    for (uint32_t c = m_index + 1; c < nodes[m_index].end; c = nodes[c].end) {
        const XmlElement child(m_tree, c);
        if (child.name() == name)
            return child;
    }
    return {};
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const
{
    std::vector<XmlElement> result;
    if (!*this)
        return result;
    const std::vector<XmlNode> &nodes = m_tree->m_impl->nodes;
    for (uint32_t c = m_index + 1; c < nodes[m_index].end; c = nodes[c].end) {
        XmlElement child(m_tree, c);
        if (child.name() == name)
            result.push_back(std::move(child));
    }
    return result;
}

std::vector<XmlElement> XmlElement::children() const
{
    std::vector<XmlElement> result;
    if (!*this)
        return result;
    const std::vector<XmlNode> &nodes = m_tree->m_impl->nodes;
    for (uint32_t c = m_index + 1; c < nodes[m_index].end; c = nodes[c].end)
        result.push_back(XmlElement(m_tree, c));
    return result;
}

void XmlElement::forEachDescendant(const std::function<void(const XmlElement &)> &visit) const
{
    if (!*this)
        return;
    // Descendants are the elements numbered after this one, up to the end of its subtree. One
    // handle walks them; a visitor that keeps an element copies it.
    XmlElement current(m_tree, m_index);
    const uint32_t end = m_tree->m_impl->nodes[m_index].end;
    for (uint32_t i = m_index + 1; i < end; ++i) {
        current.m_index = i;
        visit(current);
    }
}

} // namespace Quorvane

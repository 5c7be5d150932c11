#pragma once

#include "xmlbytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane {

class XmlTree;
class XmlElementLink;

// A handle to one element of an XmlTree. Copies share the tree and keep it alive.
// A default-constructed handle is null: every query on it returns nothing.
class XmlElement
{
public:
    XmlElement() = default;

    explicit operator bool() const { return m_index != none; }
    bool operator==(const XmlElement &other) const { return m_index == other.m_index && m_tree == other.m_tree; }

    std::string_view name() const;
    // The element's number in its tree, in document order: a key for maps of elements.
    uint32_t position() const { return m_index; }
    // name() == expected, without measuring the name first.
    bool hasName(std::string_view expected) const;

    // The attribute's text with references decoded; nullopt when the element has no such
    // attribute. The view stays valid for as long as the tree lives, also after the value is
    // set again (it then still shows the value it was taken from).
    std::optional<std::string_view> attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return attribute(name).has_value(); }

    // Changes the value of an existing attribute. Returns false (and changes nothing) when the
    // element has no attribute of that name: attributes are never added, so the rest of the
    // file's bytes stay as they were.
    bool setAttribute(std::string_view name, std::string_view value);

    // Adds an attribute the element lacks, written name="value" in the given quote character:
    // directly before the attribute `before` (followed by one space) when the element has it,
    // else after its last attribute (preceded by one space). Returns false and changes nothing
    // when the element already has the attribute. No other byte of the file changes.
    bool insertAttribute(std::string_view name, std::string_view value, std::string_view before, char quote);

    // The quote character that delimits an attribute's value in the file; '"' when the
    // element has no such attribute.
    char quoteOf(std::string_view name) const;

    // Adds markup (one well-formed element, written by the caller) as this element's last child,
    // on a line of its own with the indentation of its siblings and the file's line ending. Lines
    // of markup after the first are indented like the first, plus one of the file's indentation
    // units for each tab that begins them. An element written as <a/> gets an end tag. The child
    // is spliced in when serialising; it is not part of this tree's index. Returns false on a
    // null handle.
    bool appendChild(std::string_view markup);
    // The markup of the children appended to this element, in the order they were added.
    std::vector<std::string> addedChildren() const;

    // Takes the element out of the file, with its line when it stands on one of its own. It stays
    // in this tree's index (queries still find it); changes made inside it are not written.
    // Returns false on a null handle or the root.
    bool remove();

    XmlElement parent() const;
    // The elements beside this one under its parent; null at either end.
    XmlElement previousSibling() const;
    XmlElement nextSibling() const;
    XmlElement firstChild(std::string_view name) const;
    std::vector<XmlElement> children(std::string_view name) const;
    // Every child element, in document order.
    std::vector<XmlElement> children() const;

    // The element's bytes as loaded, from its "<" to the end of its end tag (or "/>"); changes
    // made since are not in it.
    std::string_view sourceText() const;

    // Calls visit for every element below this one, in document order.
    void forEachDescendant(const std::function<void(const XmlElement &)> &visit) const;

    const std::shared_ptr<XmlTree> &tree() const { return m_tree; }
    // A link that finds this element again while its tree lives, without keeping it alive.
    XmlElementLink link() const;

private:
    friend class XmlTree;
    friend class XmlElementLink;
    static constexpr uint32_t none = UINT32_MAX;
    XmlElement(std::shared_ptr<XmlTree> tree, uint32_t index) : m_tree(std::move(tree)), m_index(index) { }

    std::shared_ptr<XmlTree> m_tree;
    uint32_t m_index = none; // the element's number in document order
};

// Names an element without owning its tree: element() gives it back while the tree lives, and a
// null handle after.
class XmlElementLink
{
public:
    XmlElementLink() = default;
    XmlElement element() const;
    bool isSet() const { return m_index != XmlElement::none; }

private:
    friend class XmlElement;
    std::weak_ptr<XmlTree> m_tree;
    uint32_t m_index = XmlElement::none;
};

// A value escaped for an attribute delimited by quote: "&", "<", ">" and that quote become
// references, and so do tabs and line breaks, so that attribute-value normalisation gives them back.
std::string escapeAttributeValue(std::string_view value, char quote);

struct XmlParseError
{
    std::string message; // "XML parse error at line L, column C: what is wrong."
    size_t line = 0;
    size_t column = 0;
};

// A parsed XML document that keeps the bytes it was read from, once, and indexes its elements
// by offsets into them (no copy of a name or value; values with references are decoded when
// first read). Serialising gives those bytes back unchanged except for the attribute values
// set since, which are spliced in place, escaped for their own quote character, and the
// attributes added.
class XmlTree : public std::enable_shared_from_this<XmlTree>
{
public:
    // Parses UTF-8 XML (with or without a byte-order mark) in one pass that checks and indexes.
    // Input that is not well-formed, that declares or is in another encoding, or that is 4 GiB
    // or larger gives an error and no tree.
    static std::shared_ptr<XmlTree> parse(XmlBytes bytes, XmlParseError *error);
    static std::shared_ptr<XmlTree> parse(std::string bytes, XmlParseError *error)
    {
        return parse(XmlBytes(std::move(bytes)), error);
    }

    ~XmlTree();
    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    XmlElement root();

    // Calls visit for every element of the document, in document order.
    void forEachElement(const std::function<void(const XmlElement &)> &visit);
    // The element numbered position in document order (XmlElement::position()); null past the last.
    XmlElement elementAt(uint32_t position);

    std::string_view originalBytes() const { return m_original.view(); }
    // Hands the pages of mapped bytes back (XmlBytes::release) between the steps of a run: what
    // is read later is read again from the system's cache. Nothing for bytes the tree owns.
    void releaseBytes() const
    {
        if (!m_original.isMapped())
            return; // owned bytes: nothing to hand back, and no state written
        m_original.release(0, m_original.view().size());
        m_releasedBefore = 0;
    }
    // The same for the bytes before an element's tag: a walk in document order hands back what
    // it has passed (each stretch once, until releaseBytes starts again).
    void releaseBytesBefore(const XmlElement &element) const;
    bool isModified() const;
    // Counts the changes made since the load: indexes built over current values compare it.
    uint64_t revision() const;

    // The document's bytes with every changed attribute value, added attribute and added child
    // spliced in.
    std::string serialise() const;
    // The same bytes, handed to sink in pieces, without building them in memory.
    void serialise(const std::function<void(std::string_view)> &sink) const;

private:
    friend class XmlElement;
    struct Impl;
    explicit XmlTree(XmlBytes bytes);

    XmlBytes m_original;
    mutable size_t m_releasedBefore = 0;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Quorvane

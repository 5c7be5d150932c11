// A well-formedness check of XML 1.0 documents in UTF-8, in one pass over the bytes, that also
// records the elements for the tree (XmlTree keeps offsets into the bytes, never copies).
//
// It checks the
// characters (valid UTF-8, only XML characters), names, tags and their nesting, attribute
// uniqueness and values, references, comments, processing instructions, CDATA sections, the
// XML declaration, the document type declaration and what may stand around the root element.
// Declarations inside an internal DTD subset are checked for their quoting and termination
// only; references to entities they declare are refused, since FCPXML never uses them and
// their values would not be read.

#include "xmlcheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unordered_set>
#include <vector>

namespace Quorvane {

namespace {

using Byte = unsigned char;

// Only the four XML white-space bytes count: space, tab, LF and CR. Other Unicode spaces, and
// bytes such as form feed, do not.
bool isSpace(Byte c)
{
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}

// Tab, LF and CR are the only control characters that pass. The surrogate block and U+FFFE/U+FFFF
// fall between the ranges and fail, so 0x0B or 0xFFFE is refused wherever character() or a
// reference meets it.
bool isXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
}

// Digits, "-" and "." are not in this set, so a name such as "1a" or "-x" fails at its first
// character. They are accepted later by isNameChar.
bool isNameStart(uint32_t c)
{
    // The ASCII branch answers most names without testing the long list of Unicode ranges below.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
            || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
            || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
            || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(uint32_t c)
{
    // For ASCII this adds digits, "-" and "." to the start set; above ASCII it adds the middle dot
    // and the two combining ranges.
    if (c < 0x80)
        return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
    return isNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Bytes at which a run of character data must stop and look closer.
constexpr std::array<bool, 256> makeTextStops()
{
    // Tab, LF and CR are plain text and do not stop a run. Every other control byte stops, so that
    // character() can refuse it. Every byte of 0x80 or more stops, so that the UTF-8 sequence gets
    // decoded and checked.
    std::array<bool, 256> stops {};
    for (int c = 0; c < 0x20; ++c)
        stops[c] = c != 0x09 && c != 0x0A && c != 0x0D;
    for (int c = 0x80; c < 0x100; ++c)
        stops[c] = true;
    // "<" and "&" begin markup or a reference. "]" stops because it may begin "]]>", which text
    // must not contain.
    stops['<'] = stops['&'] = stops[']'] = true;
    return stops;
}

// Built at compile time, so the text loop pays only one table lookup per byte.
constexpr std::array<bool, 256> textStops = makeTextStops();

// ASCII name characters, for the common case of names in plain ASCII.
constexpr std::array<bool, 128> makeAsciiNameChars()
{
    // Indexed by the byte itself; name() consults it only for bytes below 0x80.
    std::array<bool, 128> chars {};
    for (int c = 0; c < 128; ++c)
        chars[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c == '-' || c == '.'
                || (c >= '0' && c <= '9');
    return chars;
}

constexpr std::array<bool, 128> asciiNameChars = makeAsciiNameChars();

// Eight bytes at a time: whether any of them needs a closer look. A positive may be false (a
// borrow across bytes); the byte-wise code after it decides.
constexpr uint64_t lowBits = 0x0101010101010101ULL;
// lowBits times a byte repeats that byte in all eight lanes: lowBits * '<' holds "<" eight times.
// highBits picks out the top bit of each lane.
constexpr uint64_t highBits = 0x8080808080808080ULL;

// memcpy allows an unaligned read of eight bytes. The caller must ensure that eight bytes remain
// before end.
uint64_t load8(const Byte *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// x has a zero lane wherever v holds b. Subtracting one from a zero lane borrows and sets its top
// bit. "& ~x" then drops lanes whose own top bit was already set.
uint64_t hasByte(uint64_t v, Byte b)
{
    const uint64_t x = v ^ (lowBits * b);
    return (x - lowBits) & ~x & highBits;
}

// Non-ASCII bytes, control characters (tab and line breaks included) and the given three.
bool needsLook(uint64_t v, Byte a, Byte b, Byte c)
{
    // The first term flags non-ASCII lanes. The second flags lanes below 0x20, by the same borrow
    // trick as hasByte with 0x20 in place of 1; tab, LF and CR are included there. The three
    // hasByte terms flag the caller's special bytes.
    return ((v & highBits) | ((v - lowBits * 0x20) & ~v & highBits) | hasByte(v, a) | hasByte(v, b) | hasByte(v, c)) != 0;
}

// The first byte from p on (before end) that needs a closer look in the sense of needsLook.
const Byte *skipPlain(const Byte *p, const Byte *end, Byte a, Byte b, Byte c)
{
#if defined(__SSE2__)
    // Sixteen at a time: as signed bytes, non-ASCII ones are negative, so one comparison
    // finds them together with the control characters.
    const __m128i space = _mm_set1_epi8(0x20);
    // Each special byte is broadcast to all sixteen lanes so that one comparison tests every
    // position.
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    // Each iteration loads sixteen bytes; the loop stops with fewer than sixteen left, and the
    // eight-byte loop below handles what remains.
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // _mm_cmplt_epi8 compares signed bytes. Bytes of 0x80 and above are negative and so less
        // than 0x20, which makes this one test catch both non-ASCII and control bytes.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, va)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, vb), _mm_cmpeq_epi8(v, vc)));
        // Bit i of the mask is set when byte i is a hit, and ctz gives the lowest such bit: a mask
        // of 0b1000 returns p + 3.
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    // This also serves as the only bulk path when SSE2 is not available.
    while (end - p >= 8 && !needsLook(load8(p), a, b, c))
        p += 8;
    return p;
}

// Checker walks the bytes once with the cursor m_p. Each method starts where its construct begins
// and leaves the cursor just past it. On failure a method returns false after fail() has recorded
// the error, and every caller passes that false straight up.
class Checker
{
public:
    // nodes may be null; the check then records nothing. Offsets into the bytes are stored as
    // uint32_t, which is why XmlTree::parse refuses input of 4 GiB or more.
    Checker(std::string_view bytes, std::vector<XmlNode> *nodes)
        : m_begin(reinterpret_cast<const Byte *>(bytes.data())), m_p(m_begin), m_end(m_begin + bytes.size()), m_nodes(nodes)
    {
    }

    std::optional<XmlParseError> run()
    {
        // A UTF-8 byte-order mark is skipped; fail() skips it again when counting columns.
        if (remaining() >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
        // Requiring a space after "<?xml" keeps "<?xml-stylesheet …?>" out of this branch; it is
        // read later as an ordinary processing instruction. "<?xml?>" also bypasses this branch,
        // and processingInstruction() then refuses the "xml" target.
        if (startsWith("<?xml") && remaining() > 5 && isSpace(m_p[5])) {
            if (!xmlDeclaration())
                return m_error;
        }
        // The order is fixed: comments, processing instructions and the DOCTYPE first; then
        // exactly one root element; then only comments and processing instructions up to the end.
        if (!misc(true) || !rootElement() || !misc(false))
            return m_error;
        return std::nullopt;
    }

private:
    size_t remaining() const { return static_cast<size_t>(m_end - m_p); }

    bool startsWith(std::string_view text) const
    {
        return remaining() >= text.size() && std::equal(text.begin(), text.end(), m_p);
    }

    // Only the first error is kept. Later calls return false without rescanning, so an outer
    // caller's fail() cannot overwrite a more precise inner message.
    bool fail(const Byte *at, const std::string &what)
    {
        if (m_error)
            return false;
        // Lines end at LF, CR LF or CR; columns count characters, the byte-order mark excluded.
        size_t line = 1;
        size_t column = 1;
        const Byte *q = m_begin;
        if (m_end - q >= 3 && q[0] == 0xEF && q[1] == 0xBB && q[2] == 0xBF)
            q += 3;
        for (; q < at && q < m_end; ++q) {
            if (*q == '\n' || (*q == '\r' && (q + 1 == m_end || q[1] != '\n'))) {
                ++line;
                column = 1;
            } else if (*q != '\r' && (*q & 0xC0) != 0x80) {
                ++column;
            }
        }
        m_error = makeParseError(line, column, what);
        return false;
    }

    // Decodes the UTF-8 sequence at m_p. Returns its length, 0 when it is not valid UTF-8.
    size_t decode(const Byte *at, uint32_t &c) const
    {
        // ASCII returns at once. Otherwise the lead byte fixes the length and the top bits of c. A
        // stray continuation byte, or a lead byte for five bytes or more, is refused.
        const Byte b = *at;
        if (b < 0x80) {
            c = b;
            return 1;
        }
        size_t length;
        uint32_t minimum;
        // Take E2 82 AC. It has length 3 and c = 2. The first continuation byte gives (2 << 6) |
        // 0x02 = 0x82. The second gives (0x82 << 6) | 0x2C = 0x20AC. That is at least 0x800, so 3
        // is returned.
        if ((b & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, c = b & 0x07;
        } else {
            return 0;
        }
        // A sequence cut short by the end of the input is invalid and is never read past m_end.
        if (static_cast<size_t>(m_end - at) < length)
            return 0;
        for (size_t k = 1; k < length; ++k) {
            if ((at[k] & 0xC0) != 0x80)
                return 0;
            c = (c << 6) | (at[k] & 0x3F);
        }
        // This refuses overlong forms, code points above 0x10FFFF and UTF-16 surrogates. For
        // example, C0 80 decodes to 0, which is below the minimum of 0x80.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        return length;
    }

    // Steps over one character, checking that it is a valid XML character.
    bool character()
    {
        uint32_t c;
        const size_t length = decode(m_p, c);
        if (length == 0)
            return fail(m_p, "invalid UTF-8");
        if (!isXmlChar(c)) {
            // A code point of 0x0B is written as "U+000B". Four hex digits is the minimum width;
            // longer code points print in full.
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return fail(m_p, std::string("the character ") + code + " is not allowed in XML");
        }
        m_p += length;
        return true;
    }

    // Steps over one character of text: printable ASCII at once, anything else checked.
    bool step()
    {
        // 0x20 to 0x7F are all XML characters and single bytes, so no decoding is needed. Tab, LF
        // and CR take the slower path but pass it.
        if (*m_p >= 0x20 && *m_p < 0x80) {
            ++m_p;
            return true;
        }
        return character();
    }

    // Callers use a zero count to require white space, as between attributes or after a target.
    size_t spaces()
    {
        const Byte *start = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        return static_cast<size_t>(m_p - start);
    }

    // A bad first character is an error. The name itself ends quietly at the first byte that
    // cannot continue it, and the caller's next check reports that byte if it is not allowed
    // there. out points into the input and holds no copy.
    bool name(std::string_view &out, const char *what)
    {
        const Byte *start = m_p;
        uint32_t c = 0;
        // At the end of the input the length is 0, so an empty name is reported like an invalid
        // one.
        size_t length = m_p < m_end ? decode(m_p, c) : 0;
        if (length == 0 || !isNameStart(c))
            return fail(m_p, std::string("invalid ") + what);
        m_p += length;
        while (m_p < m_end) {
            if (*m_p < 0x80) {
                if (!asciiNameChars[*m_p])
                    break;
                ++m_p;
                continue;
            }
            // A non-ASCII byte that is not valid UTF-8 also just ends the name.
            length = decode(m_p, c);
            if (length == 0 || !isNameChar(c))
                break;
            m_p += length;
        }
        out = std::string_view(reinterpret_cast<const char *>(start), static_cast<size_t>(m_p - start));
        return true;
    }

    bool expect(std::string_view text, const char *what)
    {
        if (!startsWith(text))
            return fail(m_p, what);
        m_p += text.size();
        return true;
    }

    // At "&": a character reference or a predefined entity.
    bool reference()
    {
        // start keeps the "&" so that every error about the reference points at its beginning.
        const Byte *start = m_p++;
        if (m_p < m_end && *m_p == '#') {
            ++m_p;
            // Only a lowercase "x" opens a hex reference. In "&#X41;" the "X" is not a digit, so
            // the reference is malformed.
            const bool hex = m_p < m_end && *m_p == 'x';
            if (hex)
                ++m_p;
            uint32_t value = 0;
            size_t digits = 0;
            for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
                int digit;
                const Byte b = *m_p;
                if (b >= '0' && b <= '9')
                    digit = b - '0';
                else if (hex && b >= 'a' && b <= 'f')
                    digit = b - 'a' + 10;
                else if (hex && b >= 'A' && b <= 'F')
                    digit = b - 'A' + 10;
                else
                    return fail(start, "malformed character reference");
                // The value stops growing once it passes 0x10FFFF. A long run of digits therefore
                // cannot wrap the uint32_t back into range, and the check below still refuses it.
                // The largest product, 0x10FFFF * 16 + 15, fits in 32 bits.
                value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            }
            // "&#;" has no digits. A reference with no ";" before the end runs into m_end.
            if (m_p == m_end || digits == 0)
                return fail(start, "malformed character reference");
            ++m_p;
            if (!isXmlChar(value))
                return fail(start, "reference to an invalid character number");
            return true;
        }
        std::string_view entity;
        if (!name(entity, "entity reference"))
            return false;
        if (m_p == m_end || *m_p != ';')
            return fail(start, "malformed entity reference");
        ++m_p;
        // Only the five predefined entities are accepted; their replacement is left to whoever
        // reads the value.
        if (entity == "lt" || entity == "gt" || entity == "amp" || entity == "apos" || entity == "quot")
            return true;
        // A name declared in the internal subset gets its own message. Without it, the reference
        // would read as a plain typo.
        if (m_declaredEntities.count(entity))
            return fail(start, "the entity \u201C&" + std::string(entity) + ";\u201D is declared in the document's DTD; FCPXML files do not use DTD entities");
        return fail(start, "undefined entity \u201C&" + std::string(entity) + ";\u201D");
    }

    // Called at the opening quote. The other quote character is ordinary text inside the value.
    bool attributeValue()
    {
        const Byte quote = *m_p++;
        while (m_p < m_end) {
            // skipPlain may stop short of the special byte, so the checks below also handle
            // ordinary bytes.
            m_p = skipPlain(m_p, m_end, quote, '<', '&');
            if (m_p == m_end)
                break;
            const Byte b = *m_p;
            if (b == quote) {
                ++m_p;
                return true;
            }
            if (b == '<')
                return fail(m_p, "\u201C<\u201D in an attribute value");
            if (b == '&') {
                if (!reference())
                    return false;
            } else if (!step()) {
                return false;
            }
        }
        return fail(m_p, "unclosed attribute value");
    }

    // After "<": the start tag. Sets isEmpty for "<x/>".
    bool startTag(bool &isEmpty)
    {
        std::string_view element;
        if (!name(element, "element name"))
            return false;
        // The index is the number of elements already recorded, so elements are numbered in
        // document order: the root is 0.
        const uint32_t index = m_nodes ? static_cast<uint32_t>(m_nodes->size()) : 0;
        if (m_nodes) {
            // The entry records the name's offset and length and the open element as parent. Its
            // remaining fields start at zero and are filled in when the element closes.
            m_nodes->push_back({ static_cast<uint32_t>(reinterpret_cast<const Byte *>(element.data()) - m_begin),
                                 static_cast<uint32_t>(element.size()), m_current, 0, 0 });
        }
        // Attribute state belongs to one start tag, so a new tag clears it. The set matters only
        // once a tag reaches 32 attributes.
        m_attributes.clear();
        m_attributeKeys.clear();
        m_attributeSet.clear();
        for (;;) {
            // gap records whether white space came before this point. Without it, <a b="1"c="2">
            // would be accepted.
            const size_t gap = spaces();
            if (m_p == m_end)
                return fail(m_p, "unclosed start tag <" + std::string(element) + ">");
            if (*m_p == '>') {
                ++m_p;
                isEmpty = false;
                break;
            }
            if (*m_p == '/') {
                ++m_p;
                if (m_p == m_end || *m_p != '>')
                    return fail(m_p, "expected \u201C>\u201D after \u201C/\u201D");
                ++m_p;
                isEmpty = true;
                break;
            }
            if (gap == 0)
                return fail(m_p, "expected a space before the attribute");
            const Byte *at = m_p;
            std::string_view attribute;
            if (!name(attribute, "attribute name"))
                return false;
            // Duplicates are caught as soon as the name is read. The error points at the start of
            // the second occurrence.
            if (!addAttribute(attribute))
                return fail(at, "duplicate attribute \u201C" + std::string(attribute) + "\u201D");
            spaces();
            if (!expect("=", "expected \u201C=\u201D after the attribute name"))
                return false;
            spaces();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return fail(m_p, "expected a quoted attribute value");
            if (!attributeValue())
                return false;
        }
        // Empty elements are pushed too; the caller pops them at once when isEmpty is set.
        m_stack.push_back(element);
        if (m_nodes) {
            // For an empty element, end = index + 1 because it has no descendants: end is one past
            // the index of its last descendant. A non-empty element becomes m_current so that its
            // children record it as parent, and endTag() fills in its end.
            if (isEmpty) {
                (*m_nodes)[index].end = index + 1;
                (*m_nodes)[index].endOffset = static_cast<uint32_t>(m_p - m_begin);
            } else {
                m_current = index;
            }
        }
        return true;
    }

    // False when the start tag already has an attribute of this name.
    bool addAttribute(std::string_view attribute)
    {
        // A plain search is fastest for the handful of attributes elements have (a key of the
        // length and the first and last bytes spares most comparisons); a set keeps an element
        // with thousands of them linear.
        const uint32_t key = static_cast<uint32_t>(attribute.size()) << 16
                | static_cast<uint32_t>(static_cast<Byte>(attribute.front())) << 8 | static_cast<Byte>(attribute.back());
        // The key packs the length and the first and last bytes. "id" gives 0x26964. It only
        // filters, since names longer than 65535 bytes can mix into the other bits, and the string
        // comparison decides. At 32 attributes the set is built from all of them; after that only
        // the set is searched and grown.
        if (m_attributes.size() < 32) {
            for (size_t i = 0; i < m_attributes.size(); ++i) {
                if (m_attributeKeys[i] == key && m_attributes[i] == attribute)
                    return false;
            }
            m_attributes.push_back(attribute);
            m_attributeKeys.push_back(key);
            if (m_attributes.size() == 32)
                m_attributeSet = std::unordered_set<std::string_view>(m_attributes.begin(), m_attributes.end());
            return true;
        }
        // insert reports false in .second when the name is already present, which is the duplicate
        // case.
        return m_attributeSet.insert(attribute).second;
    }

    // After "</".
    bool endTag()
    {
        // at points back at "</" so that a mismatch is reported at the start of the end tag.
        const Byte *at = m_p - 2;
        std::string_view element;
        if (!name(element, "element name"))
            return false;
        spaces();
        if (!expect(">", "expected \u201C>\u201D to close the end tag"))
            return false;
        // endTag is only reached while the stack is non-empty. The comparison is byte for byte, so
        // "<a></b>" gives "mismatched tag: </b> closes <a>".
        if (m_stack.back() != element)
            return fail(at, "mismatched tag: </" + std::string(element) + "> closes <" + std::string(m_stack.back()) + ">");
        m_stack.pop_back();
        if (m_nodes) {
            // end becomes the current node count. In <a><b/></a>, a is 0 and b is 1, so at </a>
            // the count 2 becomes a's end. m_current moves to the parent; after the root closes it
            // is noParent again.
            XmlNode &closed = (*m_nodes)[m_current];
            closed.end = static_cast<uint32_t>(m_nodes->size());
            closed.endOffset = static_cast<uint32_t>(m_p - m_begin);
            m_current = closed.parent;
        }
        return true;
    }

    // Scans characters up to terminator, checking each; stops after it.
    bool until(std::string_view terminator, const char *unclosed, const Byte *start)
    {
        while (m_p < m_end) {
            // The first byte is tested before the full comparison, so most positions cost one
            // comparison.
            if (*m_p == static_cast<Byte>(terminator[0]) && startsWith(terminator)) {
                m_p += terminator.size();
                return true;
            }
            if (!step())
                return false;
        }
        return fail(start, unclosed);
    }

    // After "<!--".
    bool comment()
    {
        // start backs up to "<!--" so that an unclosed comment is reported where it opened.
        const Byte *start = m_p - 4;
        while (m_p < m_end) {
            // "--" may only come right before ">". In "<!-- a --->" the first "--" is followed by
            // "-", so the comment is refused there.
            if (*m_p == '-' && m_p + 1 < m_end && m_p[1] == '-') {
                if (m_p + 2 < m_end && m_p[2] == '>') {
                    m_p += 3;
                    return true;
                }
                return fail(m_p, "\u201C--\u201D inside a comment");
            }
            if (!step())
                return false;
        }
        return fail(start, "unclosed comment");
    }

    // After "<?".
    bool processingInstruction()
    {
        const Byte *start = m_p - 2;
        std::string_view target;
        if (!name(target, "processing instruction target"))
            return false;
        // OR-ing with 0x20 lowercases ASCII letters, so "xml", "XML" and "Xml" are all reserved
        // targets. The declaration itself was handled in run() before any other markup.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            return fail(start, "an XML declaration must stand at the start of the file");
        // A processing instruction may consist of its target alone, as in "<?pi?>".
        if (startsWith("?>")) {
            m_p += 2;
            return true;
        }
        // Content after the target must follow white space; until() then checks each character of
        // the content.
        if (spaces() == 0)
            return fail(m_p, "expected a space after the processing instruction target");
        return until("?>", "unclosed processing instruction", start);
    }

    bool quotedLiteral(bool publicID)
    {
        // Called at the opening quote. The same quote ends the literal, so in a single-quoted
        // public ID the apostrophe from the allowed set ends it instead of being content.
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return fail(m_p, "expected a quoted literal");
        const Byte quote = *m_p++;
        while (m_p < m_end && *m_p != quote) {
            if (publicID) {
                static constexpr std::string_view pubid = " \r\n-'()+,./:=?;!*#@$_%";
                const Byte b = *m_p;
                const bool ok = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                        || pubid.find(static_cast<char>(b)) != std::string_view::npos;
                if (!ok)
                    return fail(m_p, "invalid character in a public identifier");
                ++m_p;
            } else if (!character()) {
                return false;
            }
        }
        if (m_p == m_end)
            return fail(m_p, "unclosed literal");
        ++m_p;
        return true;
    }

    bool space()
    {
        return spaces() > 0 || fail(m_p, "expected a space");
    }

    // With neither keyword present nothing is consumed, and the DOCTYPE goes on to the internal
    // subset or ">". PUBLIC needs both a public and a system literal.
    bool externalID()
    {
        if (startsWith("SYSTEM")) {
            m_p += 6;
            return space() && quotedLiteral(false);
        }
        if (startsWith("PUBLIC")) {
            m_p += 6;
            return space() && quotedLiteral(true) && space() && quotedLiteral(false);
        }
        return true;
    }

    // One markup declaration of the internal subset, after "<!": checked for its quoting and
    // its end; entity names are remembered.
    bool markupDeclaration(const Byte *start)
    {
        // start points at "<!" for errors. The keyword must match in capitals.
        std::string_view keyword;
        if (!name(keyword, "declaration"))
            return false;
        if (keyword != "ELEMENT" && keyword != "ATTLIST" && keyword != "ENTITY" && keyword != "NOTATION")
            return fail(start, "unknown declaration <!" + std::string(keyword));
        // Only general entity names are remembered; a "%" marks a parameter entity. reference()
        // uses these names to tell a declared entity from an unknown one.
        if (keyword == "ENTITY") {
            spaces();
            if (m_p < m_end && *m_p != '%') {
                std::string_view entity;
                if (!name(entity, "entity name"))
                    return false;
                m_declaredEntities.insert(entity);
            }
        }
        // The rest is skimmed. Quoted literals are passed over whole, so a ">" or "<" inside them
        // neither ends nor spoils the declaration.
        while (m_p < m_end && *m_p != '>') {
            if (*m_p == '"' || *m_p == '\'') {
                if (!quotedLiteral(false))
                    return false;
            } else if (*m_p == '<') {
                return fail(m_p, "\u201C<\u201D inside a declaration");
            } else if (!step()) {
                return false;
            }
        }
        if (m_p == m_end)
            return fail(start, "unclosed declaration");
        ++m_p;
        return true;
    }

    // After "<!DOCTYPE".
    bool doctype()
    {
        // start backs up over the nine bytes of "<!DOCTYPE".
        const Byte *start = m_p - 9;
        if (spaces() == 0)
            return fail(m_p, "expected a space after <!DOCTYPE");
        std::string_view root;
        if (!name(root, "document type name"))
            return false;
        // An external ID is looked for only after white space; without white space the code goes
        // straight on to "[" or ">".
        if (spaces() > 0 && !externalID())
            return false;
        spaces();
        if (m_p < m_end && *m_p == '[') {
            ++m_p;
            for (;;) {
                spaces();
                if (m_p == m_end)
                    return fail(start, "unclosed document type declaration");
                if (*m_p == ']') {
                    ++m_p;
                    break;
                }
                const Byte *at = m_p;
                if (startsWith("<!--")) {
                    m_p += 4;
                    if (!comment())
                        return false;
                } else if (startsWith("<?")) {
                    m_p += 2;
                    if (!processingInstruction())
                        return false;
                } else if (startsWith("<!")) {
                    m_p += 2;
                    if (!markupDeclaration(at))
                        return false;
                } else if (*m_p == '%') {
                    ++m_p;
                    std::string_view entity;
                    if (!name(entity, "parameter entity reference") || !expect(";", "expected \u201C;\u201D"))
                        return false;
                } else {
                    return fail(m_p, "unexpected text in the document type declaration");
                }
            }
            spaces();
        }
        return expect(">", "expected \u201C>\u201D to close the document type declaration");
    }

    bool xmlDeclaration()
    {
        // Called at "<?xml" with white space after it; start points at "<?xml" for every error.
        const Byte *start = m_p;
        m_p += 5;
        // On any mismatch the lambda puts m_p back where it was, so the next optional
        // pseudo-attribute, or the closing "?>", is tried from the same point. A value ends at its
        // quote and may not contain ">".
        auto pseudoAttribute = [&](std::string_view key, std::string_view &value) {
            const Byte *before = m_p;
            if (spaces() == 0 || !startsWith(key)) {
                m_p = before;
                return false;
            }
            m_p += key.size();
            spaces();
            if (m_p == m_end || *m_p != '=') {
                m_p = before;
                return false;
            }
            ++m_p;
            spaces();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) {
                m_p = before;
                return false;
            }
            const Byte quote = *m_p++;
            const Byte *valueStart = m_p;
            while (m_p < m_end && *m_p != quote && *m_p != '>')
                ++m_p;
            if (m_p == m_end || *m_p != quote) {
                m_p = before;
                return false;
            }
            value = std::string_view(reinterpret_cast<const char *>(valueStart), static_cast<size_t>(m_p - valueStart));
            ++m_p;
            return true;
        };
        // The pseudo-attributes must appear in the order version, encoding, standalone; version is
        // required.
        std::string_view version, encoding, standalone;
        // Any version number of letters, digits, "_", "." and "-", as expat accepts it.
        if (!pseudoAttribute("version", version)
            || version.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-") != std::string_view::npos)
            return fail(start, "malformed XML declaration");
        // Only the form of the encoding name is checked here: a letter, then letters, digits, ".",
        // "_" or "-".
        if (pseudoAttribute("encoding", encoding)) {
            const bool ok = !encoding.empty() && std::isalpha(static_cast<unsigned char>(encoding[0]))
                    && encoding.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") == std::string_view::npos;
            if (!ok)
                return fail(start, "malformed XML declaration");
        }
        if (pseudoAttribute("standalone", standalone) && standalone != "yes" && standalone != "no")
            return fail(start, "malformed XML declaration");
        // Trailing white space before "?>" is allowed. An unknown or misplaced pseudo-attribute
        // fails here, because "?>" is not found where it should be.
        spaces();
        return expect("?>", "malformed XML declaration");
    }

    // Comments, processing instructions and spaces around the root; the document type
    // declaration too before it.
    bool misc(bool beforeRoot)
    {
        for (;;) {
            spaces();
            if (m_p == m_end)
                return beforeRoot ? fail(m_p, "no root element") : true;
            if (startsWith("<!--")) {
                m_p += 4;
                if (!comment())
                    return false;
            } else if (startsWith("<?")) {
                m_p += 2;
                if (!processingInstruction())
                    return false;
            } else if (beforeRoot && startsWith("<!DOCTYPE")) {
                // A DOCTYPE is only looked for before the root; after the root "<!DOCTYPE" reaches
                // the "second root element" branch.
                if (m_sawDoctype)
                    return fail(m_p, "a second document type declaration");
                m_sawDoctype = true;
                m_p += 9;
                if (!doctype())
                    return false;
            } else if (beforeRoot && *m_p == '<') {
                return true;
            } else if (*m_p == '<') {
                return fail(m_p, "a second root element");
            } else {
                return fail(m_p, beforeRoot ? "text before the root element" : "text after the root element");
            }
        }
    }

    // Steps over character data that needs no check: eight bytes at a time where none of them
    // is a markup character, a control character or non-ASCII, else one by one.
    void skipPlainText()
    {
        for (;;) {
            m_p = skipPlain(m_p, m_end, '<', '&', ']');
            // skipPlain may stop up to eight bytes early or leave a short tail, so at most eight
            // bytes are checked here against the table.
            const Byte *limit = m_end - m_p > 8 ? m_p + 8 : m_end;
            while (m_p < limit && !textStops[*m_p])
                ++m_p;
            // Stopping before limit means a stop byte was found. Reaching limit on plain bytes,
            // with input left, loops back to the fast scan.
            if (m_p < limit || m_p == m_end)
                return;
        }
    }

    bool rootElement()
    {
        // Entered at the root's "<".
        bool isEmpty = false;
        ++m_p;
        if (!startTag(isEmpty))
            return false;
        // An empty root ends the document body at once; its entry was pushed by startTag() and is
        // popped here.
        if (isEmpty) {
            m_stack.pop_back();
            return true;
        }
        // The stack holds the open elements, so the body ends when the root's end tag empties it.
        while (!m_stack.empty()) {
            if (m_p == m_end)
                return fail(m_p, "unclosed element <" + std::string(m_stack.back()) + ">");
            const Byte b = *m_p;
            if (!textStops[b]) {
                skipPlainText();
                continue;
            }
            if (b == '<') {
                const Byte *at = m_p;
                // "</" is tested first. Any other "<!" that is neither a comment nor CDATA falls
                // to startTag(), where "!" fails as an invalid element name.
                if (remaining() >= 2 && m_p[1] == '/') {
                    m_p += 2;
                    if (!endTag())
                        return false;
                } else if (startsWith("<!--")) {
                    m_p += 4;
                    if (!comment())
                        return false;
                } else if (startsWith("<![CDATA[")) {
                    m_p += 9;
                    // CDATA content is checked character by character, and errors point at
                    // "<![CDATA[".
                    if (!until("]]>", "unclosed CDATA section", at))
                        return false;
                } else if (remaining() >= 2 && m_p[1] == '?') {
                    m_p += 2;
                    if (!processingInstruction())
                        return false;
                } else {
                    ++m_p;
                    if (!startTag(isEmpty))
                        return false;
                    if (isEmpty)
                        m_stack.pop_back();
                }
            } else if (b == '&') {
                if (!reference())
                    return false;
            } else if (b == ']') {
                // A lone "]" is text; only "]]>" is refused.
                if (startsWith("]]>"))
                    return fail(m_p, "\u201C]]>\u201D in text");
                ++m_p;
            } else if (!character()) {
                return false;
            }
        }
        return true;
    }

    const Byte *m_begin;
    const Byte *m_p;
    const Byte *m_end;
    // When null, elements are checked but not recorded, and m_current keeps its initial value.
    std::vector<XmlNode> *m_nodes;
    uint32_t m_current = noParent; // the open element's index in m_nodes
    // The names of the open elements, as views into the input, used to match end tags.
    std::vector<std::string_view> m_stack;
    std::vector<std::string_view> m_attributes;
    std::vector<uint32_t> m_attributeKeys;
    std::unordered_set<std::string_view> m_attributeSet;
    // Views into the DOCTYPE's bytes, kept for the whole run so that references in the body can be
    // checked against them.
    std::unordered_set<std::string_view> m_declaredEntities;
    bool m_sawDoctype = false;
    // Set by the first fail() only; run() returns it.
    std::optional<XmlParseError> m_error;
};

} // namespace

// Returns nullopt for a well-formed document. When nodes is given, it receives one entry per
// element in document order.
std::optional<XmlParseError> checkWellFormed(std::string_view bytes, std::vector<XmlNode> *nodes)
{
    return Checker(bytes, nodes).run();
}

} // namespace Quorvane

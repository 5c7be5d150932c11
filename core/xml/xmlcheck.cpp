/*
 * Builds parse errors that carry a line, a column and a readable message, and screens raw bytes
 * for encodings other than UTF-8. UTF-32 and UTF-16 are recognised by their byte-order marks, or
 * by "<?" written with zero bytes between. A UTF-8 byte-order mark is skipped. Then the quoted
 * encoding named in the leading XML declaration must equal UTF-8, ignoring case. A missing or
 * unterminated declaration or quote yields nothing here, leaving the wording of that problem to
 * the well-formedness check.
 */
#include "xmlcheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <string>

namespace Quorvane {

XmlParseError makeParseError(size_t line, size_t column, std::string_view what)
{
    XmlParseError error;
    error.line = line;
    error.column = column;
    error.message = "XML parse error at line " + std::to_string(line) + ", column "
            + std::to_string(column) + ": " + std::string(what) + ".";
    return error;
}

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    // substr clamps to the available length, so input shorter than the prefix never matches.
    return bytes.substr(0, prefix.size()) == prefix;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The four-iterator form returns false when the lengths differ, so "UTF-8X" does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
                == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<XmlParseError> checkEncoding(std::string_view bytes)
{
    static constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";
    // UTF-32 is tested first because its little-endian mark begins with FF FE, which the UTF-16
    // test would otherwise claim.
    if (startsWith(bytes, std::string_view("\x00\x00\xFE\xFF", 4))
        || startsWith(bytes, std::string_view("\xFF\xFE\x00\x00", 4)))
        return makeParseError(1, 1, "the file is encoded in UTF-32; FCPXML files must be UTF-8");
    if (startsWith(bytes, "\xFE\xFF") || startsWith(bytes, "\xFF\xFE")
        || startsWith(bytes, std::string_view("<\0?\0", 4))
        || startsWith(bytes, std::string_view("\0<\0?", 4)))
        return makeParseError(1, 1, "the file is encoded in UTF-16; FCPXML files must be UTF-8");

    std::string_view text = startsWith(bytes, utf8Bom) ? bytes.substr(utf8Bom.size()) : bytes;
    if (!startsWith(text, "<?xml"))
        return std::nullopt;
    // Without "?>", end is npos and the declaration runs to the end of the text.
    const size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return std::nullopt;
    size_t pos = declaration.find_first_of("\"'", key);
    if (pos == std::string_view::npos)
        return std::nullopt; // malformed: the well-formedness check words it
    const char quote = declaration[pos];
    const size_t close = declaration.find(quote, pos + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = declaration.substr(pos + 1, close - pos - 1);
    if (equalsIgnoringCase(name, "UTF-8"))
        return std::nullopt;
    // Columns count characters of the text: a byte-order mark is not one.
    const size_t column = pos + 2;
    // In <?xml version="1.0" encoding="latin1"?> the quote is at index 29, so the column is 31,
    // the value's first character.
    return makeParseError(1, column,
                          "the file declares the encoding \u201C" + std::string(name)
                                  + "\u201D; FCPXML files must be UTF-8");
}

} // namespace Quorvane

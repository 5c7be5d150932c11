#include "fileurl.h"

namespace Quorvane {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char c)
{
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Rejects stray continuation bytes, lead bytes from F8 up, overlong forms, surrogates and code
// points past U+10FFFF. For example, C3 A9 decodes to 0xE9, which is at least 0x80, while the
// overlong C0 AF decodes to 0x2F and fails.
bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // A lead byte whose continuation bytes run past the end is a truncated sequence.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Checks text[from, to) against one RFC 3986 component: unreserved, sub-delims, the extra
// characters allowed there, and well-formed percent escapes.
bool isComponent(std::string_view text, std::string_view extra)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A '%' must be followed by two hex digits inside the text; after the check, the loop
            // steps past them.
            if (i + 2 >= text.size())
                return false;
            if (hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%C3%A9" becomes the two bytes C3 A9, which is é.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // The check runs after decoding, so both escaped and literal bytes must form valid UTF-8.
    if (!isValidUtf8(out))
        return std::nullopt;
    return out;
}

std::string percentEncode(std::string_view text, std::string_view keep)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Only ASCII letters, digits and the bytes in keep pass through. Every other byte,
        // including each byte of a multi-byte character, becomes an uppercase escape: a space
        // becomes "%20".
        if (isAlpha(c) || isDigit(c) || keep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // Casting to unsigned char makes the shift and mask index 0 to 15 even for bytes of
            // 0x80 and up.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> uriPath(std::string_view text)
{
    // URI-reference = [ scheme ":" ] [ "//" authority ] path [ "?" query ] [ "#" fragment ]
    std::string_view rest = text;
    // The fragment is cut first because '#' ends the query; the query is cut next, and each is
    // validated before removal.
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        if (!isComponent(rest.substr(hash + 1), ":@/?"))
            return std::nullopt;
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        if (!isComponent(rest.substr(question + 1), ":@/?"))
            return std::nullopt;
        rest = rest.substr(0, question);
    }
    const size_t colon = rest.find(':');
    const size_t slash = rest.find('/');
    // A colon counts as a scheme separator only before any slash, so a path such as "a/b:c" keeps
    // its colon.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
        const std::string_view scheme = rest.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme.front()))
            return std::nullopt;
        for (char c : scheme) {
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
                return std::nullopt;
        }
        rest = rest.substr(colon + 1);
    }
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        const size_t pathStart = rest.find('/');
        const std::string_view authority = rest.substr(0, pathStart);
        if (!isComponent(authority, ":@[]"))
            return std::nullopt;
        rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    }
    // Raw spaces and non-ASCII bytes fail here, which sends such sources to the fallback below.
    if (!isComponent(rest, ":@/"))
        return std::nullopt;
    return percentDecode(rest);
}

std::optional<std::string> mediaPathFromSource(std::string_view source)
{
    if (auto path = uriPath(source))
        return path;
    static constexpr std::string_view fileScheme = "file://";
    std::string stripped;
    size_t from = 0;
    for (size_t at = source.find(fileScheme); at != std::string_view::npos;
         at = source.find(fileScheme, from)) {
        stripped.append(source.substr(from, at - from));
        from = at + fileScheme.size();
    }
    stripped.append(source.substr(from));
    return percentDecode(stripped);
}

std::string fileURL(const std::filesystem::path &path)
{
    return "file://" + percentEncode(std::filesystem::absolute(path).lexically_normal().string(), "-._~/");
}

} // namespace Quorvane

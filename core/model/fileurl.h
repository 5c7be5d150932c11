#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

// Decodes %XX escapes. nullopt for a malformed escape or a result that is not UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

// Encodes every byte outside A-Z, a-z, 0-9 and the bytes of keep as %XX (upper-case hex).
std::string percentEncode(std::string_view text, std::string_view keep);

// The percent-decoded path of an RFC 3986 URI reference ("file:///Volumes/A%20B/c.mov" gives
// "/Volumes/A B/c.mov"); nullopt when the text is not a URI reference.
std::optional<std::string> uriPath(std::string_view text);

// The local path of an asset's media source text: the URI's path when it is one; otherwise
// the text with every "file://" removed, percent-decoded; nullopt when that fails.
std::optional<std::string> mediaPathFromSource(std::string_view source);

// A local path (made absolute) as a file URL, percent-encoded per RFC 3986: spaces, "#", "%" and
// non-ASCII bytes escaped, "/" kept ("/Volumes/A B/é.mov" gives "file:///Volumes/A%20B/%C3%A9.mov").
std::string fileURL(const std::filesystem::path &path);

} // namespace Quorvane

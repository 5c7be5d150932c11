#pragma once

#include <string>
#include <string_view>

namespace Quorvane {

// Full Unicode case mappings, the same in every locale; ASCII text takes a fast path.
std::string unicodeLowercase(std::string_view text);
std::string unicodeUppercase(std::string_view text);

// The text in NFC, the form paths compare in (macOS hands out decomposed names); bytes that are not
// UTF-8 are kept as they are.
std::string composedText(std::string_view text);

// The form names are compared in: NFC (macOS file systems hand out decomposed names, people
// type composed ones), then fully lower-cased.
std::string comparableName(std::string_view text);

// The form a search compares in: without accents (NFD, combining marks dropped) and fully
// case-folded, so "cafe" finds "Café" and "CAFÉ".
std::string searchKey(std::string_view text);

// Text that any XML 1.0 document and any JSON can hold, for showing bytes that came from outside
// (a file name): valid UTF-8 is kept, a byte that is not part of valid UTF-8 is read as Latin-1
// (the likeliest encoding of an old name), and control characters become U+FFFD.
std::string readableText(std::string_view bytes);
bool isValidUTF8(std::string_view bytes);

} // namespace Quorvane

#pragma once

#include <string>
#include <string_view>

namespace Quorvane {

// Full Unicode case mappings, the same in every locale; ASCII text takes a fast path.
std::string unicodeLowercase(std::string_view text);
std::string unicodeUppercase(std::string_view text);

// The form names are compared in: NFC (macOS file systems hand out decomposed names, people
// type composed ones), then fully lower-cased.
std::string comparableName(std::string_view text);

// The form a search compares in: without accents (NFD, combining marks dropped) and fully
// case-folded, so "cafe" finds "Café" and "CAFÉ".
std::string searchKey(std::string_view text);

} // namespace Quorvane

#pragma once

#include <string>
#include <string_view>

namespace Quorvane {

// Full Unicode lower-case mapping, the same in every locale.
std::string unicodeLowercase(std::string_view text);

// The matching stem of a clip name: its last path component without the extension (unless
// the only dot starts the name), lower-cased. "A001C003.MOV" gives "a001c003".
std::string fileNameStem(std::string_view displayName);

} // namespace Quorvane

#pragma once

#include <string>
#include <string_view>

namespace Quorvane {

// The matching stem of a clip name: its last path component without the extension (unless
// the only dot starts the name), in NFC and lower-cased. "A001C003.MOV" gives "a001c003".
std::string fileNameStem(std::string_view displayName);

} // namespace Quorvane

#pragma once

#include <optional>
#include <string_view>

#include "xmltree.h"

namespace Quorvane {

// Checks that bytes are a well-formed UTF-8 XML document (XML 1.0, no external entities
// loaded). Returns the first problem found, with its line and column, or nothing.
std::optional<XmlParseError> checkWellFormed(std::string_view bytes);

// Refuses byte-order marks and declarations of encodings other than UTF-8.
std::optional<XmlParseError> checkEncoding(std::string_view bytes);

XmlParseError makeParseError(size_t line, size_t column, std::string_view what);

} // namespace Quorvane

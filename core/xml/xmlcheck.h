#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "xmltree.h"

namespace Quorvane {

// One element of a checked document, by byte offsets into it. Elements are numbered in document
// order, so the descendants of element i are i + 1 up to (not including) its end.
struct XmlNode
{
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t parent;     // noParent for the root
    uint32_t end;
    uint32_t endOffset;  // just past the element's last byte (its end tag's ">", or "/>")
};
inline constexpr uint32_t noParent = UINT32_MAX;

// Checks that bytes are a well-formed UTF-8 XML document (XML 1.0, no external entities
// loaded). Returns the first problem found, with its line and column, or nothing. With nodes,
// the same pass records every element there.
std::optional<XmlParseError> checkWellFormed(std::string_view bytes, std::vector<XmlNode> *nodes = nullptr);

// Refuses byte-order marks and declarations of encodings other than UTF-8.
std::optional<XmlParseError> checkEncoding(std::string_view bytes);

XmlParseError makeParseError(size_t line, size_t column, std::string_view what);

} // namespace Quorvane

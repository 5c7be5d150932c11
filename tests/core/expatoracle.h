#pragma once

#include "xmltree.h"

#include <optional>
#include <string_view>

namespace Quorvane::Test {

// expat's verdict on the same bytes: its first error, or nothing when they are well-formed.
std::optional<XmlParseError> expatWellFormedness(std::string_view bytes);

} // namespace Quorvane::Test

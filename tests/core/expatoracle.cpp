// The reference check of well-formedness that the tests hold the core's own check against.

#include "expatoracle.h"
#include "xmlcheck.h"

#include <expat.h>

#include <algorithm>
#include <memory>

namespace Quorvane::Test {

std::optional<XmlParseError> expatWellFormedness(std::string_view bytes)
{
    // The encoding is fixed to UTF-8 here; checkEncoding refuses declarations of others.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser)
        return makeParseError(1, 1, "out of memory");
    // No handlers: expat only checks the syntax. External entities and the external DTD
    // subset are never read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    constexpr size_t chunk = size_t(1) << 26;
    size_t offset = 0;
    do {
        const size_t length = std::min(chunk, bytes.size() - offset);
        const bool isFinal = offset + length == bytes.size();
        if (XML_Parse(parser.get(), bytes.data() + offset, static_cast<int>(length), isFinal)
            == XML_STATUS_ERROR) {
            const XML_Error code = XML_GetErrorCode(parser.get());
            return makeParseError(XML_GetCurrentLineNumber(parser.get()),
                                  XML_GetCurrentColumnNumber(parser.get()) + 1,
                                  XML_ErrorString(code));
        }
        offset += length;
    } while (offset < bytes.size());
    return std::nullopt;
}

} // namespace Quorvane::Test

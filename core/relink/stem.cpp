#include "stem.h"

#include "asciitext.h"
#include "mediaasset.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Quorvane {

std::string unicodeLowercase(std::string_view text)
{
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        // The same result as the full mapping, without the conversions.
        return asciiLower(std::string(text));
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string lower;
    unicode.toUTF8String(lower);
    return lower;
}

std::string fileNameStem(std::string_view displayName)
{
    std::string component = lastPathComponent(displayName);
    const size_t dot = component.rfind('.');
    if (dot != std::string::npos && dot != 0)
        component.erase(dot);
    return unicodeLowercase(component);
}

} // namespace Quorvane

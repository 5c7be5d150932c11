#include "unicodetext.h"

#include "asciitext.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace Quorvane {

namespace {

bool isAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string unicodeLowercase(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text)); // the same result as the full mapping
    icu::UnicodeString unicode = fromUtf8(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

std::string unicodeUppercase(std::string_view text)
{
    if (isAscii(text))
        return asciiUpper(std::string(text));
    icu::UnicodeString unicode = fromUtf8(text);
    unicode.toUpper(icu::Locale::getRoot());
    return toUtf8(unicode);
}

std::string comparableName(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text)); // ASCII is already in NFC
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString unicode = fromUtf8(text);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(unicode, status);
        if (U_SUCCESS(status))
            unicode = composed;
    }
    unicode.toLower(icu::Locale::getRoot());
    // Lower-casing can decompose again (e.g. U+0130); compose once more.
    status = U_ZERO_ERROR;
    if (nfc) {
        icu::UnicodeString composed = nfc->normalize(unicode, status);
        if (U_SUCCESS(status))
            unicode = composed;
    }
    return toUtf8(unicode);
}

std::string searchKey(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString unicode = fromUtf8(text);
    if (U_SUCCESS(status)) {
        icu::UnicodeString decomposed = nfd->normalize(unicode, status);
        if (U_SUCCESS(status))
            unicode = decomposed;
    }
    icu::UnicodeString bare;
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.foldCase();
    return toUtf8(bare);
}

} // namespace Quorvane

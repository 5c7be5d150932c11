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

namespace {

// The text in a normal form; left as it is if ICU cannot give the form.
icu::UnicodeString normalised(const icu::UnicodeString &text, const icu::Normalizer2 *(*instance)(UErrorCode &))
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *form = instance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result = form->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

} // namespace

std::string comparableName(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text)); // ASCII is already in NFC
    icu::UnicodeString unicode = normalised(fromUtf8(text), &icu::Normalizer2::getNFCInstance);
    unicode.toLower(icu::Locale::getRoot());
    // Lower-casing can decompose again (e.g. U+0130); compose once more.
    return toUtf8(normalised(unicode, &icu::Normalizer2::getNFCInstance));
}

std::string searchKey(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text));
    const icu::UnicodeString unicode = normalised(fromUtf8(text), &icu::Normalizer2::getNFDInstance);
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

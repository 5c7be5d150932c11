/*
 * Case mapping, normalisation and UTF-8 checks for names and search, with ICU handling the
 * non-ASCII text. Each public function tries a byte-only ASCII path first and converts to UTF-16
 * only when a byte at or above 0x80 appears. Case mapping uses the root locale, so results do not
 * depend on the user's language. isValidUTF8 and readableText share one strict decoder that
 * rejects overlong forms, surrogates and values beyond U+10FFFF.
 */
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
    // ICU substitutes U+FFFD for ill-formed bytes, so a caller that must keep such bytes checks
    // them first, as composedText does.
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
    // The root locale gives language-neutral mapping, the same for every user.
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

std::string unicodeUppercase(std::string_view text)
{
    // Full upper-casing can lengthen the text, as "ß" becomes "SS".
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
    // If the normaliser cannot be had, the text comes back unchanged rather than empty.
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result = form->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

} // namespace

std::string composedText(std::string_view text)
{
    // Bytes that are not UTF-8 have no normal form: they compare as they are.
    if (isAscii(text) || !isValidUTF8(text))
        return std::string(text);
    // NFC makes "e" plus a combining acute equal, byte for byte, to the precomposed "é".
    return toUtf8(normalised(fromUtf8(text), &icu::Normalizer2::getNFCInstance));
}

std::string comparableName(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text)); // ASCII is already in NFC
    // Composing both before and after lower-casing makes the NFC and NFD spellings of one name
    // give the same bytes.
    icu::UnicodeString unicode = normalised(fromUtf8(text), &icu::Normalizer2::getNFCInstance);
    unicode.toLower(icu::Locale::getRoot());
    // Lower-casing can decompose again (e.g. U+0130); compose once more.
    return toUtf8(normalised(unicode, &icu::Normalizer2::getNFCInstance));
}

std::string searchKey(std::string_view text)
{
    if (isAscii(text))
        return asciiLower(std::string(text));
    // NFD splits accented letters into a base and combining marks, which the loop drops, so "é"
    // searches as "e".
    const icu::UnicodeString unicode = normalised(fromUtf8(text), &icu::Normalizer2::getNFDInstance);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        // Only nonspacing marks (category Mn) are dropped; spacing and enclosing marks stay.
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        // Steps by 2 over a supplementary code point stored as a surrogate pair, and by 1
        // otherwise.
        i += U16_LENGTH(c);
    }
    // Case folding is used for caseless matching; on ASCII it agrees with the lower-casing of the
    // fast path.
    bare.foldCase();
    return toUtf8(bare);
}

namespace {

// The length of the valid UTF-8 sequence at text[at], 0 when there is none (overlong forms,
// surrogates and values past U+10FFFF are not valid).
size_t utf8Sequence(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are excluded because they can only start overlong two-byte forms.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3f);
    }
    const uint32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
    // E0 80 80 decodes to 0, below the three-byte least of 0x800, so it is rejected as overlong.
    if (value < least[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    return length;
}

// Writes at most three bytes, which covers every value passed here: a single byte from 0xA0 to
// 0xFF, or U+FFFD.
void appendCodePoint(std::string &text, uint32_t value)
{
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        text += static_cast<char>(0xc0 | (value >> 6));
        text += static_cast<char>(0x80 | (value & 0x3f));
    } else {
        text += static_cast<char>(0xe0 | (value >> 12));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (value & 0x3f));
    }
}

} // namespace

bool isValidUTF8(std::string_view bytes)
{
    // Empty text is valid; the first byte that starts no valid sequence makes the whole text
    // invalid.
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8Sequence(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string readableText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8Sequence(bytes, at);
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // An invalid byte is read as one Latin-1 character, so a lone 0xE9 becomes "é" (C3 A9),
        // and reading goes on at the next byte.
        if (length == 0) {
            // Latin-1's C1 range holds only control characters.
            appendCodePoint(text, lead >= 0xa0 ? lead : 0xfffd);
            ++at;
            continue;
        }
        // Controls become U+FFFD: C0 and DEL, C1 as C2 80 to C2 9F, and the noncharacters U+FFFE
        // and U+FFFF as EF BF BE and EF BF BF.
        const bool isControl = (length == 1 && (lead < 0x20 || lead == 0x7f))
                || (length == 2 && lead == 0xc2 && static_cast<unsigned char>(bytes[at + 1]) < 0xa0)
                || (length == 3 && bytes.substr(at, 2) == "\xef\xbf" && static_cast<unsigned char>(bytes[at + 2]) >= 0xbe);
        if (isControl)
            appendCodePoint(text, 0xfffd);
        else
            text.append(bytes.substr(at, length));
        at += length;
    }
    return text;
}

} // namespace Quorvane

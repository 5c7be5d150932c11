/*
 * Takes a clip's file name apart for matching. nameParts splits off the extension, then does one
 * of two things: it finds a media extension kept inside the name (a transcode or one of its
 * numbered segments), or it undoes one derived-name rule on the stem. It then asks isCameraCounter
 * whether the base left over is a repeated counter name. The character tests know only ASCII
 * digits and a–z, so every matcher except isCameraCounter, which lowers its own input, expects
 * lower-case text.
 */
#include "namerules.h"

#include "mediaasset.h"
#include "unicodetext.h"

#include <algorithm>
#include <array>

namespace Quorvane {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z');
}

// At least min digits from at, to the end of text.
bool digitsToEnd(std::string_view text, size_t at, size_t min)
{
    // Every character from at onward must be a digit, not just min of them, and the size test
    // keeps at inside the text: ("c0001", 1, 4) is true and ("c0001x", 1, 4) is false.
    return text.size() >= at + min && std::all_of(text.begin() + static_cast<long>(at), text.end(), isDigit);
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The extensions of media files a transcode may keep inside its own name.
bool isMediaExtension(std::string_view text)
{
    static constexpr std::array<std::string_view, 24> extensions = {
        "mov", "mxf", "mp4", "m4v", "avi", "mts", "m2ts", "mkv", "r3d", "braw", "ari", "dng",
        "wav", "aif", "aiff", "mp3", "m4a", "dpx", "exr", "3gp", "mpg", "mpeg", "crm", "insv",
    };
    return std::find(extensions.begin(), extensions.end(), text) != extensions.end();
}

// "name.mov-…" or "name.mxf_…" (lower case): where the embedded extension's dot is, and where its
// separator is; nullopt when the name has none.
std::optional<std::pair<size_t, size_t>> embeddedExtension(std::string_view name)
{
    // The search starts at index 1, so a leading dot is never an embedded extension, and the first
    // dot that fits wins; the extension list is compared exactly, in lower case.
    for (size_t dot = name.find('.', 1); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
        size_t end = dot + 1;
        while (end < name.size() && isAlnum(name[end]))
            ++end;
        // Needs letters or digits after the dot, then "-" or "_", then at least one more
        // character. "clip.mov-h264" gives (4, 8), while the real extension of "clip.mov" has
        // nothing after it and never fits.
        if (end < name.size() && end > dot + 1 && (name[end] == '-' || name[end] == '_') && end + 1 < name.size()
            && isMediaExtension(name.substr(dot + 1, end - dot - 1)))
            return std::pair(dot, end);
    }
    return std::nullopt;
}

// Undoes one derived-name rule on a lower-cased stem.
NameRule derivedRule(std::string_view stem, std::string_view &base)
{
    // The character before "proxy" must be a space, dot, underscore or hyphen, and it is dropped
    // too: "a_proxy" gives base "a".
    if (stem.size() > 6 && endsWith(stem, "proxy") && std::string_view(" ._-").find(stem[stem.size() - 6]) != std::string_view::npos) {
        base = stem.substr(0, stem.size() - 6);
        return NameRule::proxy;
    }
    // In "clip_s001", "_s" sits at size − 5 with three digits after it, giving base "clip".
    if (stem.size() > 5 && stem.substr(stem.size() - 5, 2) == "_s" && digitsToEnd(stem, stem.size() - 3, 3)) {
        base = stem.substr(0, stem.size() - 5);
        return NameRule::consolidated;
    }
    // "_v" digits "-" four digits
    if (stem.size() > 8 && digitsToEnd(stem, stem.size() - 4, 4) && stem[stem.size() - 5] == '-') {
        // v walks back from the dash over the version digits. In "shot_v12-0001" it stops at 6,
        // "_v" sits at 4, and the base is "shot".
        size_t v = stem.size() - 5;
        while (v > 0 && isDigit(stem[v - 1]))
            --v;
        if (v < stem.size() - 5 && v >= 3 && stem.substr(v - 2, 2) == "_v") {
            base = stem.substr(0, v - 2);
            return NameRule::render;
        }
    }
    if (const size_t copy = stem.rfind(" copy"); copy != std::string_view::npos && copy > 0) {
        const std::string_view rest = stem.substr(copy + 5);
        if (rest.empty() || (rest.size() > 1 && rest[0] == ' ' && digitsToEnd(rest, 1, 1))) {
            base = stem.substr(0, copy);
            return NameRule::copy;
        }
    }
    // Exactly "c", four digits and "s01": "c0001s01" gives base "c0001".
    if (stem.size() == 8 && stem[0] == 'c' && digitsToEnd(stem.substr(0, 5), 1, 4) && stem.substr(5) == "s01") {
        base = stem.substr(0, 5);
        return NameRule::sonyProxy;
    }
    base = stem;
    return NameRule::none;
}

// Letters then at least min digits, the whole text.
bool prefixAndDigits(std::string_view text, std::string_view prefix, size_t min)
{
    return text.substr(0, prefix.size()) == prefix && digitsToEnd(text, prefix.size(), min);
}

} // namespace

bool isCameraCounter(std::string_view name)
{
    const std::string base = unicodeLowercase(name);
    // Each prefix needs four or more digits and nothing else after it, so "c" also takes names
    // such as "c12345".
    for (std::string_view prefix : { "img_", "mvi_", "dsc_", "dscf", "dscn", "dji_", "gopr", "c", "zoom", "mah", "_mg_" }) {
        if (prefixAndDigits(base, prefix, 4))
            return true;
    }
    if (prefixAndDigits(base, "gh", 6) || prefixAndDigits(base, "gx", 6) || (base.size() == 8 && prefixAndDigits(base, "p", 7)))
        return true;
    // Numbers alone: AVCHD's 00000.MTS, a recorder's 230514_001; a recorder's takes: T01,
    // Take 3, TASCAM_0001 (and its TASCAM_0001S12 channels), R07_0001.
    const bool digitsAndSeparators = base.size() >= 3 && std::all_of(base.begin(), base.end(), [](char c) {
        return isDigit(c) || c == '_' || c == '-';
    }) && isDigit(base.front()) && isDigit(base.back());
    if (digitsAndSeparators)
        return true;
    // Matches "t" with two to four digits, or "take" with an optional space, underscore or hyphen
    // and any count of digits: "t01" and "take 3" both count.
    if ((base.size() >= 3 && base.size() <= 5 && prefixAndDigits(base, "t", 2)) || prefixAndDigits(base, "take", 1)
        || prefixAndDigits(base, "take ", 1) || prefixAndDigits(base, "take_", 1) || prefixAndDigits(base, "take-", 1))
        return true;
    // Four digits at 7–10, then only digits or "s" for a channel suffix: "tascam_0001s12" counts.
    if (base.rfind("tascam_", 0) == 0 && base.size() >= 11 && digitsToEnd(base.substr(0, 11), 7, 4)
        && std::all_of(base.begin() + 11, base.end(), [](char c) { return isDigit(c) || c == 's'; }))
        return true;
    if (base.size() == 8 && base[0] == 'r' && isDigit(base[1]) && isDigit(base[2]) && base[3] == '_' && digitsToEnd(base, 4, 4))
        return true;
    // P2: four digits, then two letters or digits ("0001AB").
    return base.size() == 6 && digitsToEnd(base.substr(0, 4), 0, 4) && isAlnum(base[4]) && isAlnum(base[5]);
}

NameParts nameParts(std::string_view displayName)
{
    NameParts parts;
    // Stem and extension are compared apart, so a stem's last letter stays the last of a word
    // (a Greek final sigma).
    const std::string component = lastPathComponent(displayName);
    const size_t dot = component.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot != 0;
    parts.stem = comparableName(hasExtension ? std::string_view(component).substr(0, dot) : component);
    parts.extension = hasExtension ? comparableName(std::string_view(component).substr(dot + 1)) : std::string();
    const std::string name = hasExtension ? parts.stem + "." + parts.extension : parts.stem;

    std::string_view base;
    if (const auto embedded = embeddedExtension(name)) {
        base = std::string_view(name).substr(0, embedded->first);
        const std::string_view rest = std::string_view(name).substr(embedded->second);
        // A numbered segment is "_" and exactly three digits, ended by the name's end or a
        // non-digit. "clip.mov_003.mp4" gives segment 3, while "clip.mov_0031" stays a plain
        // transcode.
        if (rest.size() >= 4 && rest[0] == '_' && isDigit(rest[1]) && isDigit(rest[2]) && isDigit(rest[3])
            && (rest.size() == 4 || !isDigit(rest[4]))) {
            parts.rule = NameRule::numberedSegment;
            parts.segment = (rest[1] - '0') * 100 + (rest[2] - '0') * 10 + (rest[3] - '0');
        } else {
            parts.rule = NameRule::embeddedExtension;
        }
    } else {
        parts.rule = derivedRule(parts.stem, base);
    }
    parts.base = std::string(base);
    // The counter test runs on the base, so the Sony proxy "c0001s01" counts through its base
    // "c0001".
    parts.isCameraCounter = isCameraCounter(parts.base);
    return parts;
}

std::string nameRuleText(NameRule rule)
{
    switch (rule) {
    case NameRule::none: return "";
    case NameRule::proxy: return "proxy";
    case NameRule::consolidated: return "consolidated copy";
    case NameRule::render: return "render";
    case NameRule::copy: return "copy";
    case NameRule::sonyProxy: return "Sony proxy";
    case NameRule::embeddedExtension: return "transcode";
    case NameRule::numberedSegment: return "numbered segment";
    }
    return "";
}

// Keys differ from the editor words for consolidated, sonyProxy, embeddedExtension and
// numberedSegment; the return after each switch is reached only for a value outside the
// enumerators.
std::string nameRuleKey(NameRule rule)
{
    switch (rule) {
    case NameRule::none: return "none";
    case NameRule::proxy: return "proxy";
    case NameRule::consolidated: return "consolidated";
    case NameRule::render: return "render";
    case NameRule::copy: return "copy";
    case NameRule::sonyProxy: return "sonyProxy";
    case NameRule::embeddedExtension: return "embeddedExtension";
    case NameRule::numberedSegment: return "numberedSegment";
    }
    return "";
}

} // namespace Quorvane

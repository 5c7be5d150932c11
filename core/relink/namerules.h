#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

// The file names editors' tools derive from a clip's own: each rule names what strips back to
// the original name. A trailing " 1" or "_1" alone is never one: real names end in numbers
// ("Cam 1", "Cam 2").
enum class NameRule {
    none,
    proxy,             // "NAME_proxy", "NAME Proxy", "NAME.PROXY", "NAME-proxy"
    consolidated,      // "NAME_S000": "_S" and three digits
    render,            // "NAME_V1-0001": "_V", digits, "-", four digits
    copy,              // "NAME copy", "NAME copy 2"
    sonyProxy,         // "C0001S01": a Sony camera's proxy of "C0001"
    embeddedExtension, // "NAME.MOV-…", "NAME.MXF_…": a transcode that kept the original's name
    numberedSegment,   // "NAME.MOV_003…": one numbered part of a long transcode
};

// A clip name taken apart for matching. Texts are in the form names compare in (NFC, lower case).
struct NameParts
{
    std::string stem;      // the name without its extension (the text after its last ".")
    std::string extension; // that extension, lower-cased ("" when none)
    std::string base;      // the stem with a derived-name rule undone: the original's stem
    NameRule rule = NameRule::none;
    std::optional<int> segment; // the number of a numbered segment
    bool isCameraCounter = false; // the base is a name a camera gives every card again
};

NameParts nameParts(std::string_view displayName);

// Counter names, which every card and device repeats, so that the name alone never tells one take
// from another: cameras' (C0001, IMG_0001, MVI_0001, DSC_0001, DSCF0001, DSCN0001, GOPR0001,
// GH010001, GX010001, DJI_0001, MAH00001, P1000001, _MG_0001, P2's 0001AB), numbers alone (AVCHD's
// 00001, a recorder's 230514_001) and sound recorders' (ZOOM0001, TASCAM_0001, R07_0001, T01,
// Take 3). The name is compared as written, in any case.
bool isCameraCounter(std::string_view base);

// The rule's word for the editor ("proxy", "consolidated copy", …) and for JSON ("proxy",
// "consolidated", …).
std::string nameRuleText(NameRule rule);
std::string nameRuleKey(NameRule rule);

} // namespace Quorvane

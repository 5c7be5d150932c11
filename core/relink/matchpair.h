#pragma once

#include "contentevidence.h"
#include "mediaasset.h"

#include <array>
#include <optional>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

// A random (version 4) UUID.
class Uuid
{
public:
    static Uuid create();
    std::string toString() const; // 8-4-4-4-12 upper-case hex digits
    bool operator==(const Uuid &) const = default;
    // Byte order. Written out: Apple's libc++ gives std::array no three-way comparison.
    std::strong_ordering operator<=>(const Uuid &other) const
    {
        for (size_t i = 0; i < m_bytes.size(); ++i) {
            if (m_bytes[i] != other.m_bytes[i])
                return m_bytes[i] < other.m_bytes[i] ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        return std::strong_ordering::equal;
    }

private:
    std::array<uint8_t, 16> m_bytes {};
};

// What a preflight finding is about; code decides by this, never by the words.
enum class WarningKind {
    frameRate,  // the rates are not compatible
    format,     // the pair names different formats
    timecode,   // the media starts differ
    length,     // the replacement is shorter
    audio,      // fewer audio channels or another audio rate
    coverage,   // where the uses lie in the replacement's media
    alignment,  // whether the pair's timecode shifts is a guess
    timing,     // a time value the relink would write cannot be written
    file,       // the replacement's file is not on disk any more
    content,    // its pictures or sound are not those of the clip's media
};

// One preflight finding of a pair. Each warning is a new entry, whatever its words.
struct ReplaceWarning
{
    ReplaceWarning(WarningKind kind, std::string message, bool isHard)
        : id(Uuid::create()), kind(kind), message(std::move(message)), isHard(isHard) { }

    Uuid id;
    WarningKind kind;
    std::string message;
    bool isHard;
    // What the message leaves out, in the editor's words: the two frame rates of a rate block.
    std::string detail;
};

// The one rule of what blocks: a pair with a hard finding is never relinked, and a queue that
// holds one does not run.
inline bool hasHardBlock(const std::vector<ReplaceWarning> &warnings)
{
    for (const ReplaceWarning &warning : warnings) {
        if (warning.isHard)
            return true;
    }
    return false;
}

// Whether a finding needs the editor's review before a single pair runs at once: every one does
// but the soft timecode note while the timecode fix is on (the fix is its answer).
inline bool needsReview(const ReplaceWarning &warning, bool repairTimecode)
{
    return warning.isHard || !(warning.kind == WarningKind::timecode && repairTimecode);
}

// A target clip (source) paired with the clip whose media takes its place. Each pair is a
// new entry; code that asks whether two pairs concern the same clips compares asset ids.
struct MatchPair
{
    MatchPair(MediaAsset source, MediaAsset replacement)
        : id(Uuid::create()), source(std::move(source)), replacement(std::move(replacement)) { }

    Uuid id;
    MediaAsset source;
    MediaAsset replacement;
    // For a proposal: why it was made ("Same name; same timecode; same length.") and the other
    // candidates that fit the source less well, by asset id.
    std::string reason;
    std::vector<std::string> alternatives;
    // The editor's word on this pair's timecode: shift its uses by the media start difference or
    // keep them; nullopt leaves it to the evidence.
    std::optional<bool> shift;
    // What comparing the two's pictures and sound said, when it was asked: it decides the
    // alignment where it found the offset, and a replacement whose content differs is blocked.
    std::optional<ContentEvidence> content;
};

} // namespace Quorvane

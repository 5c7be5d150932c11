#pragma once

#include "exacttime.h"

#include <functional>
#include <optional>
#include <string>

namespace Quorvane {

// What comparing the pictures and sound of two pieces of media says: each is the same shot, is
// not, or cannot be told (with the reason in words: the target's media is offline, they share no
// kind of stream, the pictures hardly change, the deadline passed).
enum class ContentVerdict { same, different, unknown };
enum class ContentAlignment { none, picture, sound };

struct ContentEvidence
{
    ContentVerdict picture = ContentVerdict::unknown;
    ContentVerdict sound = ContentVerdict::unknown;
    std::string pictureReason; // why picture is unknown (empty when it is known)
    std::string soundReason;
    // The candidate's media time (in its own timecode) of the target's first frame, exactly on the
    // candidate's grid (frames, or samples for sound alone); nullopt unless a match found it.
    std::optional<ExactTime> offset;
    ContentAlignment alignedBy = ContentAlignment::none;
    double score = 0; // how far the match stands above the next best (a standard score); 0 when none
    bool isTargetReadable = true; // false: the clip's media is offline, nothing was compared

    // Same when pictures or sound match and neither says otherwise.
    bool isSame() const
    {
        return (picture == ContentVerdict::same || sound == ContentVerdict::same) && picture != ContentVerdict::different
                && sound != ContentVerdict::different;
    }
    bool isDifferent() const
    {
        return (picture == ContentVerdict::different || sound == ContentVerdict::different) && picture != ContentVerdict::same
                && sound != ContentVerdict::same;
    }
};

class MediaAsset;
// Compares the pictures and sound of a target's media with a candidate's (a file on disk or an
// asset whose file is there). Empty when content is not to be compared.
using ContentJudge = std::function<ContentEvidence(const MediaAsset &target, const MediaAsset &candidate)>;

// For JSON: "same", "different", "unknown"; "none", "picture", "sound".
inline const char *contentVerdictKey(ContentVerdict verdict)
{
    switch (verdict) {
    case ContentVerdict::same: return "same";
    case ContentVerdict::different: return "different";
    case ContentVerdict::unknown: return "unknown";
    }
    return "unknown";
}

inline const char *contentAlignmentKey(ContentAlignment alignment)
{
    switch (alignment) {
    case ContentAlignment::none: return "none";
    case ContentAlignment::picture: return "picture";
    case ContentAlignment::sound: return "sound";
    }
    return "none";
}

} // namespace Quorvane

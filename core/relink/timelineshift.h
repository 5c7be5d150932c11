#pragma once

#include "exacttime.h"
#include "xmltree.h"

#include <optional>
#include <string>

namespace Quorvane {

// What moving one element's media did: its `start` before and after (nullopt where `start`
// did not change) and how many other time values moved with it.
struct ShiftOutcome
{
    std::optional<std::string> startBefore;
    std::optional<std::string> startAfter;
    int moved = 0;
};

// Moves the media under a timeline element by delta while the element keeps its place and
// length: a retimed element (with a `timeMap`) moves its `timept` values; any other moves its
// whole local timeline (its `start`, written when missing, its `audioStart`, the `offset` of its
// story items, the `start` of its markers and audio sources and the `time` of its own effects'
// keyframes). All values change or none: nullopt, and nothing changed, when a value does not
// read as a finite time or the result cannot be held exactly.
std::optional<ShiftOutcome> shiftMedia(XmlElement &element, const ExactTime &delta);

// Elements that sit on a local timeline by their `offset`.
bool isStoryItem(const XmlElement &element);

// A time attribute's exact value; a missing attribute reads as 0s, nullopt when not finite.
std::optional<ExactTime> timeAttribute(const XmlElement &element, std::string_view name);

} // namespace Quorvane

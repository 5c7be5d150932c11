#pragma once

#include "xmltree.h"

#include <vector>

namespace Quorvane {

// One time value that moves with the media under a timeline element.
struct MovingValue
{
    XmlElement element;
    const char *attribute;
    bool isMissing = false; // the element's own `start`, not written yet (it means 0s)
};

// The values that move when the media under a timeline element moves while the element keeps its
// place and length. A retimed element (with a `timeMap`) moves its `timept` values only; any
// other moves its whole local timeline: its `start` (listed also when missing), its `audioStart`,
// the `offset` of its story items, the `start` of its markers, audio sources and their `mute`
// ranges, and the `time` of its own effects' keyframes.
std::vector<MovingValue> valuesMovingWithMedia(const XmlElement &element);

// Elements that sit on a local timeline by their `offset`.
bool isStoryItem(const XmlElement &element);

} // namespace Quorvane

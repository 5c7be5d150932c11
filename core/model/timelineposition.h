#pragma once

#include "exacttime.h"
#include "xmltree.h"

#include <optional>
#include <string>

namespace Quorvane {

// Where an element sits in its project's timeline, from the sequence's start (its `tcStart`),
// following `offset` and `start` up through its ancestors. nullopt when it sits inside a
// `media` or a value does not read.
std::optional<ExactTime> timelinePosition(const XmlElement &element);

// The clip name of a timeline element: its `name`, or for a `video`/`audio` its clip's.
std::optional<std::string> clipNameOf(const XmlElement &element);

// Whether an element counts its timecode in drop-frame: its own `tcFormat`, else its nearest
// container's (a `video` or `audio` inside a clip takes the clip's, a sequence its own).
bool countsInDropFrame(XmlElement element);

// "HH:MM:SS:FF" at a frame duration (drop-frame counting with "HH:MM:SS;FF" when dropFrame
// is set and the rate is 29.97 or 59.94); nullopt for a frame duration that is not positive or
// values too large to divide exactly.
std::optional<std::string> timecodeText(const ExactTime &seconds, const ExactTime &frameDuration, bool dropFrame);

} // namespace Quorvane

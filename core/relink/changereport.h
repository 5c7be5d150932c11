#pragma once

#include "exacttime.h"
#include "xmltree.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// One element the relink rewrote. Times are FCPXML time texts.
struct RelinkChange
{
    std::string element;                      // "asset-clip", "video", ...
    std::optional<std::string> clipName;      // its `name`, or its clip's for `video`/`audio`
    std::string source;                       // asset ids
    std::string replacement;
    std::optional<std::string> startBefore;   // nullopt where `start` did not change
    std::optional<std::string> startAfter;
    int moved = 0;                            // other time values moved with it
    std::optional<std::string> timelinePosition; // from the sequence's start; nullopt inside a media
    std::optional<std::string> container;     // the compound or multicam clip that holds it
};

// Where an element sits in its project's timeline, from the sequence's start (its `tcStart`),
// following `offset` and `start` up through its ancestors. nullopt when it sits inside a
// `media` or a value does not read.
std::optional<ExactTime> timelinePosition(const XmlElement &element);

// The clip name of a rewritten element: its `name`, or for a `video`/`audio` its clip's.
std::optional<std::string> clipNameOf(const XmlElement &element);

// The report as {"changes": [...]} and as CSV with a header row of the same field names.
std::string changeReportJson(const std::vector<RelinkChange> &changes);
std::string changeReportCsv(const std::vector<RelinkChange> &changes);

// "HH:MM:SS:FF" at a frame duration (drop-frame counting with "HH:MM:SS;FF" when dropFrame
// is set and the rate is 29.97 or 59.94); nullopt for a frame duration that is not positive or
// values too large to divide exactly.
std::optional<std::string> timecodeText(const ExactTime &seconds, const ExactTime &frameDuration, bool dropFrame);

} // namespace Quorvane

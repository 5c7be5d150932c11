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

// The report as {"changes": [...]} and as CSV with a header row of the same field names.
std::string changeReportJson(const std::vector<RelinkChange> &changes);
std::string changeReportCsv(const std::vector<RelinkChange> &changes);

} // namespace Quorvane

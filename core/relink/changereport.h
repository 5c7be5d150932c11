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
    std::string sourceName;                   // the assets' names, as the tables show them
    std::string replacementName;
    std::optional<std::string> sourcePath;    // their media files
    std::optional<std::string> replacementPath;
    std::optional<std::string> timelineTimecode; // the position as the timeline shows it
    std::optional<std::string> alignedBy;     // how its time was placed: "timecode", "picture", "sound", "chosen"
    // startBefore and startAfter as timecode, at the frame rate of the media each reads (the
    // source's, the replacement's); nullopt where the start did not change or has no frame rate.
    std::optional<std::string> startBeforeTimecode;
    std::optional<std::string> startAfterTimecode;
};

// Who made a report, of what and how: the file, its project, when (ISO 8601, UTC) and the
// timecode setting ("auto", "shift" or "keep").
struct ReportHeader
{
    std::string file;
    std::string project;
    std::string date;
    std::string timecode;
};

// The report as {"report": {header}, "changes": [...]} and as CSV with a header row of the field
// names (the fields added since the first reports come last).
std::string changeReportJson(const std::vector<RelinkChange> &changes, const ReportHeader &header);
std::string changeReportCsv(const std::vector<RelinkChange> &changes);
// Now, as a report's date: "2026-12-13T07:40:00Z".
std::string reportDateNow();

} // namespace Quorvane

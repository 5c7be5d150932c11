#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Quorvane::Cli {

struct InspectOptions
{
    std::string file;
    std::string project;            // empty: the first project
    bool json = false;
    std::vector<std::string> media; // folders whose media files are candidates too (match)
    bool content = false;           // compare pictures and sound (match)
};

struct RelinkOptions
{
    std::string file;
    std::string project;            // empty: the first project
    std::vector<std::string> pairs; // "SOURCE_ID=REPLACEMENT_ID" or "SOURCE_ID=PATH"
    std::vector<std::string> media; // folders whose media files are candidates too
    std::vector<std::string> remaps; // "OLD_FOLDER=NEW_FOLDER"
    bool allowMissing = false;      // remap also where the new file is not there
    bool autoMatch = false;
    bool content = false;           // compare pictures and sound
    std::string timecode = "auto";  // "auto": each pair as its alignment says; "shift": every pair; "keep": none
    std::string output;             // empty: the writer's name, beside the input
    bool force = false;
    bool dryRun = false;
    bool json = false;
    std::string report;             // where to write the change report (.json or .csv); empty: none
};

// Each returns the process's exit code (exitcodes.h) and writes only to out and err.
int runInspect(const InspectOptions &options, std::ostream &out, std::ostream &err);
int runMatch(const InspectOptions &options, std::ostream &out, std::ostream &err);
int runRelink(const RelinkOptions &options, std::ostream &out, std::ostream &err);

} // namespace Quorvane::Cli

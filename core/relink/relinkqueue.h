#pragma once

#include "relinkplan.h"

#include <string>
#include <vector>

namespace Quorvane {

// The steps every relink takes, whoever asks for it (the window or quorvane-cli): building the
// queue, planning it, refusing a blocked one, writing it and naming the result.

// Whether the queue holds this exact pair (the same target and replacement).
bool isQueued(const std::vector<MatchPair> &queue, const std::string &sourceID, const std::string &replacementID);
// Whether the queue holds a pair for this target, whatever its replacement.
bool isSourceQueued(const std::vector<MatchPair> &queue, const std::string &sourceID);
// Appends each proposal whose target is not queued yet (auto-match never doubles a target).
void appendProposals(std::vector<MatchPair> &queue, std::vector<MatchPair> proposals);

// A file name made safe to propose: "/", "\", ":" and control characters become "-", and so
// does a name that is empty or only dots.
std::string cleanFileName(const std::string &name);
// The name of a relinked file: the project's name followed by "-Relinked.fcpxml", cleaned.
std::string relinkedFileName(const std::string &projectName);

// What a run of a queue did: its plan (which says whether it was blocked), and when it was
// written, how many elements changed and what. A run that changes nothing counts the elements its
// pairs found, writes nothing and says so (isUnchanged).
struct RelinkRun
{
    RelinkPlan plan;
    bool isWritten = false;
    bool isUnchanged = false; // not blocked, but nothing to write: no clip moves, no asset is added
    int count = 0;
    std::vector<RelinkChange> changes;
};

// Plans the pairs and, unless a pair is blocked or the plan changes nothing, writes the plan into
// the document's tree (the caller serialises it). Throws FCPXMLError when nothing is loaded.
RelinkRun runRelink(FCPXMLDocument &document, std::vector<MatchPair> pairs, const RelinkOptions &options);

} // namespace Quorvane

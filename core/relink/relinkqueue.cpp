/*
 * Keeps a queue of match pairs and runs it: tests which pairs are queued, adds proposals only for
 * sources not yet queued, makes file names safe, and plans then writes a relink. runRelink plans
 * first, stops on a blocked plan, returns early when nothing would change, and otherwise writes
 * the plan and keeps its count and change rows.
 */
#include "relinkqueue.h"

#include <algorithm>

namespace Quorvane {

bool isQueued(const std::vector<MatchPair> &queue, const std::string &sourceID, const std::string &replacementID)
{
    return std::any_of(queue.begin(), queue.end(), [&](const MatchPair &pair) {
        return pair.source.id() == sourceID && pair.replacement.id() == replacementID;
    });
}

bool isSourceQueued(const std::vector<MatchPair> &queue, const std::string &sourceID)
{
    return std::any_of(queue.begin(), queue.end(), [&](const MatchPair &pair) { return pair.source.id() == sourceID; });
}

void appendProposals(std::vector<MatchPair> &queue, std::vector<MatchPair> proposals)
{
    // Each added proposal counts for the ones after it, so two proposals with one source add only
    // the first.
    for (MatchPair &proposal : proposals) {
        if (!isSourceQueued(queue, proposal.source.id()))
            queue.push_back(std::move(proposal));
    }
}

std::string cleanFileName(const std::string &name)
{
    std::string cleaned = name;
    for (char &c : cleaned) {
        const auto byte = static_cast<unsigned char>(c);
        // Path separators, colons, control bytes and DEL each become a dash: "A/B:C" gives
        // "A-B-C".
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            c = '-';
    }
    // An empty name or one of only dots becomes "-", so "." or ".." never names a directory.
    if (cleaned.find_first_not_of('.') == std::string::npos)
        cleaned = "-";
    return cleaned;
}

std::string relinkedFileName(const std::string &projectName)
{
    return cleanFileName(projectName + "-Relinked.fcpxml");
}

RelinkRun runRelink(FCPXMLDocument &document, std::vector<MatchPair> pairs, const RelinkOptions &options)
{
    if (!document.xmlDoc() || !document.sequence())
        throw FCPXMLError::parseError("No document or sequence loaded.");
    RelinkRun run;
    run.plan = planRelink(document, std::move(pairs), options);
    // The tree is left untouched; the plan's warnings say which pair blocks.
    if (run.plan.isBlocked())
        return run;
    if (!run.plan.changesAnything()) {
        run.isUnchanged = true;
        run.count = run.plan.count;
        return run;
    }
    writePlan(document, run.plan);
    // The tree holds the values now; on a large timeline a second copy would weigh a tenth of
    // the file while it is written.
    std::vector<PlannedValue>().swap(run.plan.values);
    document.xmlDoc()->releaseBytes();
    run.isWritten = true;
    run.count = run.plan.count;
    run.changes = std::move(run.plan.changes);
    return run;
}

} // namespace Quorvane

// Proposals for offline clips: the first event clip with the same name stem and a
// compatible frame rate, with the others that fit as well kept as alternatives.

#include "automatch.h"

#include "pairchecks.h"
#include "stem.h"

#include <set>
#include <unordered_map>

namespace Quorvane {

std::vector<MatchPair> suggestMatches(const FCPXMLDocument &document)
{
    std::vector<MediaAsset> candidates = document.eventOnlyAssets();
    if (candidates.empty())
        candidates = document.assets();

    // Each stem maps to its candidates in list order, so the first match found is the
    // earliest one, as a walk through the whole list would find it.
    std::unordered_map<std::string, std::vector<size_t>> byStem;
    for (size_t i = 0; i < candidates.size(); ++i)
        byStem[fileNameStem(candidates[i].displayName())].push_back(i);

    std::vector<MatchPair> proposals;
    std::set<std::pair<std::string, std::string>> proposed;
    for (const MediaAsset &source : document.projectAssets()) {
        if (source.fileExists())
            continue;
        const std::string stem = fileNameStem(source.displayName());
        if (stem.empty())
            continue;
        const auto found = byStem.find(stem);
        if (found == byStem.end())
            continue;
        std::vector<size_t> fitting;
        for (size_t i : found->second) {
            const MediaAsset &candidate = candidates[i];
            if (candidate.id() != source.id() && fpsCompatible(source, candidate))
                fitting.push_back(i);
        }
        if (fitting.empty())
            continue;
        const MediaAsset &chosen = candidates[fitting.front()];
        // Two offline clips of one name would be proposed for each other and undo each other.
        if (proposed.count({ chosen.id(), source.id() }))
            continue;
        proposed.emplace(source.id(), chosen.id());
        MatchPair &proposal = proposals.emplace_back(source, chosen);
        for (size_t k = 1; k < fitting.size(); ++k)
            proposal.alternatives.push_back(candidates[fitting[k]].id());
    }
    return proposals;
}

} // namespace Quorvane

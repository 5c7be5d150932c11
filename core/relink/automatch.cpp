// Proposals for offline clips: the first event clip with the same name stem and a
// compatible frame rate.

#include "fcpxmldocument.h"
#include "stem.h"

#include <unordered_map>

namespace Quorvane {

std::vector<MatchPair> FCPXMLDocument::suggestMatches() const
{
    std::vector<MediaAsset> candidates = eventOnlyAssets();
    if (candidates.empty())
        candidates = m_assets;

    // Each stem maps to its candidates in list order, so the first match found is the
    // earliest one, as a walk through the whole list would find it.
    std::unordered_map<std::string, std::vector<size_t>> byStem;
    for (size_t i = 0; i < candidates.size(); ++i)
        byStem[fileNameStem(candidates[i].displayName())].push_back(i);

    std::vector<MatchPair> proposals;
    for (const MediaAsset &source : projectAssets()) {
        if (source.fileExists())
            continue;
        const std::string stem = fileNameStem(source.displayName());
        if (stem.empty())
            continue;
        const auto found = byStem.find(stem);
        if (found == byStem.end())
            continue;
        for (size_t i : found->second) {
            const MediaAsset &candidate = candidates[i];
            if (candidate.id() != source.id() && fpsCompatible(source, candidate)) {
                proposals.emplace_back(source, candidate);
                break;
            }
        }
    }
    return proposals;
}

} // namespace Quorvane

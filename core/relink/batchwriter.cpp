// The batch relink writer: points the timeline's clips at the replacement assets.

#include "exacttime.h"
#include "fcpxmldocument.h"

#include <unordered_map>

namespace Quorvane {

namespace {

std::optional<std::string> startOf(const XmlElement &element)
{
    if (auto start = element.attribute("start"))
        return std::string(*start);
    return std::nullopt;
}

} // namespace

int FCPXMLDocument::relinkInPlace(const std::vector<MatchPair> &pairs, bool repairTimecode)
{
    if (!m_xmlDoc || !m_sequence)
        throw FCPXMLError::parseError("No document or sequence loaded.");

    // One walk indexes the referring elements by their current `ref`; each pair then moves
    // its source's elements to its replacement, so a later pair sees the earlier ones' work.
    std::unordered_map<std::string, std::vector<XmlElement>> byRef;
    m_sequence.forEachDescendant([&byRef](const XmlElement &element) {
        if (!refersToAsset(element))
            return;
        if (auto ref = element.attribute("ref"))
            byRef[std::string(*ref)].push_back(element);
    });

    int count = 0;
    for (const MatchPair &pair : pairs) {
        const std::string &sourceID = pair.source.id();
        const std::string &replacementID = pair.replacement.id();

        // The media start difference, exactly; nullopt when a start is not finite.
        std::optional<ExactTime> delta;
        const auto sourceStart = parseExactTime(startOf(pair.source.xmlElement()));
        const auto replacementStart = parseExactTime(startOf(pair.replacement.xmlElement()));
        if (sourceStart && replacementStart)
            delta = replacementStart->minus(*sourceStart);
        const bool shiftStarts = repairTimecode && delta && !delta->isZero();

        auto found = byRef.find(sourceID);
        if (found == byRef.end() || found->second.empty())
            continue;
        std::vector<XmlElement> elements = std::move(found->second);
        found->second.clear();
        for (XmlElement &element : elements) {
            element.setAttribute("ref", replacementID);
            if (shiftStarts) {
                if (auto start = startOf(element)) {
                    // A start that is not finite, or a sum too large to hold, stays as it was.
                    if (const auto clipStart = parseExactTime(start)) {
                        if (const auto moved = clipStart->plus(*delta))
                            element.setAttribute("start", moved->toText());
                    }
                }
            }
            ++count;
        }
        auto &target = byRef[replacementID];
        target.insert(target.end(), elements.begin(), elements.end());
    }
    return count;
}

RelinkResult FCPXMLDocument::replaceBatch(const std::vector<MatchPair> &pairs, bool repairTimecode)
{
    RelinkResult result;
    result.count = relinkInPlace(pairs, repairTimecode);
    result.data = m_xmlDoc->serialise();
    result.filename = relinkedFilename();
    return result;
}

} // namespace Quorvane

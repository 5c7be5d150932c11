// The batch relink writer: points the timeline's clips at the replacement assets.

#include "exacttime.h"
#include "fcpxmldocument.h"
#include "timelineshift.h"

#include <unordered_map>

namespace Quorvane {

namespace {

std::optional<std::string> startOf(const XmlElement &element)
{
    if (auto start = element.attribute("start"))
        return std::string(*start);
    return std::nullopt;
}

RelinkChange describe(const AssetReference &reference, const XmlElement &media, const MatchPair &pair)
{
    RelinkChange change;
    change.element = std::string(reference.element.name());
    change.clipName = clipNameOf(reference.element);
    change.source = pair.source.id();
    change.replacement = pair.replacement.id();
    if (media) {
        change.container = mediaDisplayName(media);
    } else if (const auto position = timelinePosition(reference.element)) {
        change.timelinePosition = position->toText();
    }
    return change;
}

} // namespace

// Reads both starts from the assets' own elements and gives replacement minus source, for example
// 0s minus 3600s is -3600s; nullopt when either start is missing, the subtraction fails or the two
// are equal, so a zero shift never reaches shiftMedia.
std::optional<ExactTime> FCPXMLDocument::timecodeShift(const MediaAsset &source, const MediaAsset &replacement) const
{
    const auto sourceStart = parseExactTime(startOf(source.xmlElement()));
    const auto replacementStart = parseExactTime(startOf(replacement.xmlElement()));
    if (!sourceStart || !replacementStart)
        return std::nullopt;
    const auto delta = replacementStart->minus(*sourceStart);
    if (!delta || delta->isZero())
        return std::nullopt;
    return delta;
}

int FCPXMLDocument::relinkInPlace(const std::vector<MatchPair> &pairs, bool repairTimecode,
                                  std::vector<RelinkChange> *changes)
{
    if (!m_xmlDoc || !m_sequence)
        throw FCPXMLError::parseError("No document or sequence loaded.");

    // The timeline's references (through compound and multicam clips too) by their current
    // `ref`; each pair then moves its source's elements to its replacement, so a later pair
    // sees the earlier ones' work.
    // Only the pairs' assets are indexed, keyed by views of the pairs' own identifiers, which
    // outlive the call.
    std::unordered_map<std::string_view, std::vector<AssetReference>> byRef;
    // Both ids of every pair get a key first, so the scan below collects only references to assets
    // the batch touches; the replacement's key is what lets a chain A→B, B→C carry A's elements on
    // to C.
    for (const MatchPair &pair : pairs) {
        byRef.try_emplace(pair.source.id());
        byRef.try_emplace(pair.replacement.id());
    }
    for (const AssetReference &reference : m_reach.references()) {
        if (auto ref = reference.element.attribute("ref")) {
            if (auto found = byRef.find(*ref); found != byRef.end())
                found->second.push_back(reference);
        }
    }
    // Cleared because the loop below changes which asset id each element names.
    m_referencesByID.reset();

    int count = 0;
    for (const MatchPair &pair : pairs) {
        // A shift is worked out only when repairing timecode, and once per pair, whatever number
        // of elements it then moves.
        const std::optional<ExactTime> shift = repairTimecode ? timecodeShift(pair.source, pair.replacement) : std::nullopt;
        auto found = byRef.find(pair.source.id());
        // A source with no references, or whose elements an earlier pair already moved away, adds
        // nothing to the count.
        if (found == byRef.end() || found->second.empty())
            continue;
        // Moving the list out and clearing it means a second pair with the same source finds it
        // empty and skips, so no element is rewritten or counted twice.
        std::vector<AssetReference> references = std::move(found->second);
        found->second.clear();
        for (AssetReference &reference : references) {
            reference.element.setAttribute("ref", pair.replacement.id());
            std::optional<ShiftOutcome> outcome;
            if (shift)
                outcome = shiftMedia(reference.element, *shift);
            if (changes) {
                RelinkChange change = describe(reference, m_reach.mediaOf(reference), pair);
                if (outcome) {
                    change.startBefore = std::move(outcome->startBefore);
                    change.startAfter = std::move(outcome->startAfter);
                    change.moved = outcome->moved;
                }
                changes->push_back(std::move(change));
            }
            // The count is of rewritten elements, not of pairs: one pair whose source is used
            // three times adds 3.
            ++count;
        }
        // The key was made at the start; appending the moved elements here lets a later pair whose
        // source is this replacement move them again.
        auto &target = byRef[pair.replacement.id()];
        target.insert(target.end(), references.begin(), references.end());
    }
    return count;
}

RelinkResult FCPXMLDocument::replaceBatch(const std::vector<MatchPair> &pairs, bool repairTimecode)
{
    RelinkResult result;
    // The loaded tree itself is rewritten, so the document stays relinked after this returns; the
    // changes are always collected here.
    result.count = relinkInPlace(pairs, repairTimecode, &result.changes);
    result.data = m_xmlDoc->serialise();
    result.filename = relinkedFilename();
    return result;
}

} // namespace Quorvane

/*
 * Serves the replacement chooser for one target asset. open records a target id only when the
 * document has an asset with that id, close clears it, and each then calls the changed callback.
 * Every query looks the stored id up in the document again, so a target that has left the document
 * gives empty results. Candidates come from the stored Auto-Match choices when one names the
 * target, and otherwise from rankCandidates over the media files. The two frame queries turn the
 * target's first used time into seconds into a media file.
 */
#include "replacementchooser.h"

#include "alignment.h"
#include "contentjudge.h"
#include "namerules.h"
#include "pairchecks.h"

#include <algorithm>

namespace Quorvane {

ReplacementChooser::ReplacementChooser(const FCPXMLDocument &document, const MediaLibrary &media,
                                       const std::vector<TargetChoice> &choices, std::function<void()> changed)
    : m_document(document), m_media(media), m_choices(choices), m_changed(std::move(changed))
{
}

void ReplacementChooser::open(std::string targetID)
{
    // An unknown id leaves the chooser as it was and does not call changed.
    if (!m_document.assetWithID(targetID))
        return;
    m_target = std::move(targetID);
    m_changed();
}

void ReplacementChooser::close()
{
    m_target.reset();
    m_changed();
}

std::vector<RankedCandidate> ReplacementChooser::candidates() const
{
    if (!m_target)
        return {};
    // A stored choice wins: its list is returned as Auto-Match ranked it, without ranking again.
    for (const TargetChoice &choice : m_choices) {
        if (choice.target.id() == *m_target)
            return choice.candidates;
    }
    // The target may have left the document since open; in that case the list is empty.
    const MediaAsset *target = m_document.assetWithID(*m_target);
    return target ? rankCandidates(m_document, *target, m_media.mediaFiles()) : std::vector<RankedCandidate>();
}

std::vector<std::string> ReplacementChooser::leftOut() const
{
    std::vector<std::string> lines;
    const MediaAsset *target = m_target ? m_document.assetWithID(*m_target) : nullptr;
    if (!target)
        return lines;
    const std::string base = nameParts(target->displayName()).base;
    for (const MediaAsset &candidate : m_media.browserCandidates()) {
        // Skipped: the target itself; every clip when the target's base name is empty, so a
        // nameless target lists nothing; clips with another base name; and clips whose rate
        // fpsCompatible accepts, since those are offered rather than left out.
        if (candidate.id() == target->id() || base.empty() || nameParts(candidate.displayName()).base != base || fpsCompatible(*target, candidate))
            continue;
        lines.push_back("\u201C" + candidate.displayName() + "\u201D has the name, but its " + candidate.frameRateDisplay()
                        + " cannot take the place of " + target->frameRateDisplay() + ".");
    }
    return lines;
}

std::optional<FramePlace> ReplacementChooser::targetFrame() const
{
    const MediaAsset *target = m_target ? m_document.assetWithID(*m_target) : nullptr;
    if (!target || !target->hasVideo())
        return std::nullopt;
    const auto media = readableMediaOf(*target);
    const auto used = firstUsedTime(m_document, *target);
    const auto start = target->startTime();
    if (!media || !used || !start)
        return std::nullopt;
    // Seconds from the media's start to the first used time; a negative offset is clamped to 0.
    // Example: start 10 s, first use 12.5 s, so the frame lies 2.5 s into the file.
    const auto into = used->minus(*start);
    return into ? std::optional(FramePlace { *media, std::max(0.0, into->seconds()) }) : std::nullopt;
}

std::optional<FramePlace> ReplacementChooser::candidateFrame(const RankedCandidate &candidate) const
{
    const MediaAsset *target = m_target ? m_document.assetWithID(*m_target) : nullptr;
    if (!target || !candidate.asset.hasVideo())
        return std::nullopt;
    const auto media = readableMediaOf(candidate.asset);
    const auto used = firstUsedTime(m_document, *target);
    const auto targetStart = target->startTime();
    const auto candidateStart = candidate.asset.startTime();
    if (!media || !used || !targetStart || !candidateStart)
        return std::nullopt;
    // Where the clip's first frame lies in the candidate's own media time.
    std::optional<ExactTime> at = *used;
    // When content comparison found an offset between target and candidate, the moment is shifted
    // by it; otherwise the target's timecode is used unchanged.
    if (const auto delta = contentDelta(*target, candidate.evidence.content))
        at = used->plus(*delta);
    // Measured from the candidate's own start. Example: first use 12.5 s, delta +1 s, candidate
    // start 3 s, so the frame lies 10.5 s into the candidate.
    const auto into = at ? at->minus(*candidateStart) : std::nullopt;
    return into ? std::optional(FramePlace { *media, std::max(0.0, into->seconds()) }) : std::nullopt;
}

} // namespace Quorvane

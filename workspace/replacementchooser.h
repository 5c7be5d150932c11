#pragma once

#include "fcpxmldocument.h"
#include "frameplace.h"
#include "matching.h"
#include "medialibrary.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// The chooser of a replacement for one target: which target it is open for, its candidates best
// first (as Auto-Match ranked them where it left the target for a choice, else ranked now among
// the event's clips and the media files), the clips of the same name it does not offer and why,
// and where the target's and a candidate's first used frame lie. changed runs when it opens or
// closes.
class ReplacementChooser
{
public:
    ReplacementChooser(const FCPXMLDocument &document, const MediaLibrary &media, const std::vector<TargetChoice> &choices,
                       std::function<void()> changed);

    // The target whose candidates it lists; nullopt while it is closed.
    const std::optional<std::string> &target() const { return m_target; }
    // Opens for an asset of the document; nothing happens for an id it does not have.
    void open(std::string targetID);
    void close();

    std::vector<RankedCandidate> candidates() const;
    // One line each ("“A001C003.mxf” has the name, but its 23.98 fps cannot take the place of
    // 25.00 fps").
    std::vector<std::string> leftOut() const;
    // The target's first used frame in its own media, where that can be read.
    std::optional<FramePlace> targetFrame() const;
    // The same moment in a candidate: placed by content where that found the offset, else by
    // the media's timecode.
    std::optional<FramePlace> candidateFrame(const RankedCandidate &candidate) const;

private:
    const FCPXMLDocument &m_document;
    const MediaLibrary &m_media;
    const std::vector<TargetChoice> &m_choices;
    std::function<void()> m_changed;
    std::optional<std::string> m_target;
};

} // namespace Quorvane

#pragma once

#include "xmltree.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {

// One place where an asset is used: the project's timeline itself, or the contents of a
// compound clip or of a multicam clip's angle (a `media` of the resources).
struct AssetUse
{
    enum class Kind { timeline, compound, multicam };
    Kind kind = Kind::timeline;
    std::string name;  // the compound or multicam clip's name; empty on the timeline
    std::string angle; // the multicam angle's name; empty elsewhere

    bool operator==(const AssetUse &) const = default;
};

// One element in reach whose `ref` names an asset, with the `media` that holds it (by its place
// in TimelineReach::media(); noMedia on the project's own timeline).
struct AssetReference
{
    XmlElement element;
    uint32_t media;
};
inline constexpr uint32_t noMedia = UINT32_MAX;

// What a project's timeline plays: its `sequence`, and every `media` (compound or multicam
// clip) reached from it through the `ref` of a `ref-clip` or `mc-clip`, transitively, each once,
// so a cycle of media ends. Elements outside (the event's own clips) are not in reach.
class TimelineReach
{
public:
    TimelineReach() = default;
    TimelineReach(const XmlElement &sequence, const XmlElement &resources);

    // The elements referring to assets (`asset-clip`, `clip`, `video`, `audio`): the sequence's
    // in document order, then each media's in the order the media were reached.
    const std::vector<AssetReference> &references() const { return m_references; }
    // The media that holds a reference; null on the timeline.
    XmlElement mediaOf(const AssetReference &reference) const
    {
        return reference.media == noMedia ? XmlElement() : m_media[reference.media];
    }
    // Where each asset is used, by asset id, each place once, in the order first met.
    const std::unordered_map<std::string, std::vector<AssetUse>> &uses() const { return m_uses; }

private:
    std::vector<AssetReference> m_references;
    std::vector<XmlElement> m_media;
    std::unordered_map<std::string, std::vector<AssetUse>> m_uses;
};

// A place as the editor reads it: "timeline", "in compound “NAME”" or
// "multicam “NAME”, angle “A”".
std::string useLabel(const AssetUse &use);
// Every place, joined by "; ".
std::string useLabels(const std::vector<AssetUse> &uses);

// The text of a media's name for the editor: its `name`, or its `id` when it has none.
std::string mediaDisplayName(const XmlElement &media);

} // namespace Quorvane

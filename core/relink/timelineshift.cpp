// The timecode shift. An element's `start` is the origin of its own local timeline, and what is
// scheduled on it (anchored items, markers, keyframes, a split edit, muted ranges of its audio)
// is written in that local time, so moving the media under the element means moving all of them
// by the same delta.

#include "timelineshift.h"

#include <array>

namespace Quorvane {

namespace {

bool isOneOf(const XmlElement &element, const auto &names)
{
    for (std::string_view name : names) {
        if (element.hasName(name))
            return true;
    }
    return false;
}

constexpr std::array storyItems = { "asset-clip", "clip", "title", "gap", "spine", "audition", "ref-clip",
                                    "sync-clip", "mc-clip", "video", "audio", "caption", "live-drawing", "transition" };
constexpr std::array markerItems = { "marker", "chapter-marker", "keyword", "rating", "analysis-marker" };
constexpr std::array audioSources = { "audio-channel-source", "audio-role-source" };

void addIfWritten(std::vector<MovingValue> &values, const XmlElement &element, const char *attribute)
{
    if (element.hasAttribute(attribute))
        values.push_back({ element, attribute });
}

// The keyframes of the element's own effects: below it, but not inside a nested story item,
// which keeps its own timeline.
void addOwnKeyframes(std::vector<MovingValue> &values, const XmlElement &element)
{
    for (const XmlElement &child : element.children()) {
        if (isStoryItem(child))
            continue;
        if (child.hasName("keyframe"))
            addIfWritten(values, child, "time");
        addOwnKeyframes(values, child);
    }
}

} // namespace

bool isStoryItem(const XmlElement &element)
{
    return isOneOf(element, storyItems);
}

std::vector<MovingValue> valuesMovingWithMedia(const XmlElement &element)
{
    std::vector<MovingValue> values;
    if (const XmlElement timeMap = element.firstChild("timeMap")) {
        // A retimed element's `start` and children are in retimed time; only the media times move.
        for (const XmlElement &point : timeMap.children("timept"))
            addIfWritten(values, point, "value");
        return values;
    }
    values.push_back({ element, "start", !element.hasAttribute("start") });
    addIfWritten(values, element, "audioStart");
    for (const XmlElement &child : element.children()) {
        if (isStoryItem(child)) {
            addIfWritten(values, child, "offset");
        } else if (isOneOf(child, markerItems)) {
            addIfWritten(values, child, "start");
        } else if (isOneOf(child, audioSources)) {
            addIfWritten(values, child, "start");
            for (const XmlElement &mute : child.children("mute"))
                addIfWritten(values, mute, "start");
        }
    }
    addOwnKeyframes(values, element);
    return values;
}

} // namespace Quorvane

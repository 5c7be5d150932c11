// The timecode shift. An element's `start` is the origin of its own local timeline, and what is
// scheduled on it (anchored items, markers, keyframes, a split edit) is written in that local
// time, so moving the media under the element means moving all of them by the same delta.

#include "timelineshift.h"

#include <array>
#include <vector>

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

// One time value to move: the element, the attribute and its value after the move.
struct Move
{
    XmlElement element;
    const char *attribute;
    std::string newValue;
    bool isMissing = false; // a `start` that is not written yet
};

class ShiftPlan
{
public:
    explicit ShiftPlan(const ExactTime &delta) : m_delta(delta) { }

    // Plans the move of one attribute; a missing attribute is skipped unless it is to be written.
    void add(const XmlElement &element, const char *attribute, bool writeWhenMissing = false)
    {
        const bool isMissing = !element.hasAttribute(attribute);
        if (isMissing && !writeWhenMissing)
            return;
        const auto value = timeAttribute(element, attribute);
        const auto moved = value ? value->plus(m_delta) : std::nullopt;
        if (!moved) {
            m_isHeldExactly = false;
            return;
        }
        m_moves.push_back({ element, attribute, moved->toText(), isMissing });
    }

    bool isHeldExactly() const { return m_isHeldExactly; }

    void apply()
    {
        for (Move &move : m_moves) {
            if (move.isMissing) {
                // Final Cut Pro writes `start` before `duration`, in the quotes of the element's `ref`.
                move.element.insertAttribute(move.attribute, move.newValue, "duration", move.element.quoteOf("ref"));
            } else {
                move.element.setAttribute(move.attribute, move.newValue);
            }
        }
    }

    int size() const { return static_cast<int>(m_moves.size()); }

private:
    ExactTime m_delta;
    std::vector<Move> m_moves;
    bool m_isHeldExactly = true;
};

// The keyframes of the element's own effects: below it, but not inside a nested story item,
// which keeps its own timeline.
void addOwnKeyframes(ShiftPlan &plan, const XmlElement &element)
{
    for (const XmlElement &child : element.children()) {
        if (isStoryItem(child))
            continue;
        if (child.hasName("keyframe"))
            plan.add(child, "time");
        addOwnKeyframes(plan, child);
    }
}

} // namespace

bool isStoryItem(const XmlElement &element)
{
    return isOneOf(element, storyItems);
}

std::optional<ExactTime> timeAttribute(const XmlElement &element, std::string_view name)
{
    const auto text = element.attribute(name);
    return parseExactTime(text ? std::optional<std::string>(*text) : std::nullopt);
}

std::optional<ShiftOutcome> shiftMedia(XmlElement &element, const ExactTime &delta)
{
    ShiftPlan plan(delta);
    ShiftOutcome outcome;
    if (const XmlElement timeMap = element.firstChild("timeMap")) {
        // A retimed element's `start` and children are in retimed time; only the media times move.
        for (const XmlElement &point : timeMap.children("timept"))
            plan.add(point, "value");
        if (!plan.isHeldExactly())
            return std::nullopt;
        plan.apply();
        outcome.moved = plan.size();
        return outcome;
    }

    const auto start = element.attribute("start");
    outcome.startBefore = start ? std::string(*start) : "0s"; // what a missing `start` means
    plan.add(element, "start", true);
    plan.add(element, "audioStart");
    for (const XmlElement &child : element.children()) {
        if (isStoryItem(child))
            plan.add(child, "offset");
        else if (isOneOf(child, markerItems) || isOneOf(child, audioSources))
            plan.add(child, "start");
    }
    addOwnKeyframes(plan, element);
    if (!plan.isHeldExactly())
        return std::nullopt;
    plan.apply();
    outcome.startAfter = std::string(element.attribute("start").value_or(""));
    outcome.moved = plan.size() - 1;
    return outcome;
}

} // namespace Quorvane

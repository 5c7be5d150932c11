/*
 * Builds a TimelineReach by a breadth-first walk. It starts at the sequence and queues each media
 * named by a ref-clip or mc-clip once, so cycles end. Each root's walk stores every
 * asset-referring element as a compact place with the slot of its media, and gathers per ref its
 * distinct uses and its reference numbers. Maps are keyed by string_views into the tree during the
 * walk and become owned strings only at the end, one per distinct ref.
 */
#include "timelinereach.h"

#include "fcpxmldocument.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace Quorvane {

namespace {

// The multicam angle an element sits in: its nearest `mc-angle` below the media.
std::string angleOf(const XmlElement &element, const XmlElement &media)
{
    // The climb stops at the media, so an mc-angle outside it is never taken. The name falls back
    // to angleID, then to empty text.
    for (XmlElement e = element.parent(); e && !(e == media); e = e.parent()) {
        if (e.hasName("mc-angle"))
            return std::string(e.attribute("name").value_or(e.attribute("angleID").value_or("")));
    }
    return {};
}

} // namespace

std::string useLabel(const AssetUse &use)
{
    switch (use.kind) {
    case AssetUse::Kind::timeline: return "timeline";
    case AssetUse::Kind::compound: return "in compound \u201C" + use.name + "\u201D";
    case AssetUse::Kind::multicam: return "multicam \u201C" + use.name + "\u201D, angle \u201C" + use.angle + "\u201D";
    }
    return {};
}

std::string useLabels(const std::vector<AssetUse> &uses)
{
    std::string text;
    for (const AssetUse &use : uses)
        text += (text.empty() ? "" : "; ") + useLabel(use);
    return text;
}

std::string mediaDisplayName(const XmlElement &media)
{
    const auto name = media.attribute("name");
    if (name && !name->empty())
        return std::string(*name);
    // An empty name counts as missing; a media with neither a name nor an id gives empty text.
    return std::string(media.attribute("id").value_or(""));
}

TimelineReach::TimelineReach(const XmlElement &sequence, const XmlElement &resources) : m_tree(sequence.tree())
{
    std::unordered_map<std::string_view, XmlElement> mediaByID;
    for (const XmlElement &media : resources.children("media")) {
        if (auto id = media.attribute("id"))
            mediaByID.emplace(*id, media); // the first of an id, as a lookup by id finds it
    }

    // Ids of media already queued, so a media reached twice or through a cycle is walked only
    // once.
    std::unordered_set<std::string_view> reached;
    struct ByRef
    {
        std::vector<AssetUse> uses;
        std::vector<uint32_t> references;
    };
    std::unordered_map<std::string_view, ByRef> byRef;
    std::deque<XmlElement> pending = { sequence };
    while (!pending.empty()) {
        const XmlElement root = pending.front();
        pending.pop_front();
        // The sequence is the one root without a media; its references get noMedia.
        const XmlElement media = root == sequence ? XmlElement() : root;
        const uint32_t mediaSlot = media ? static_cast<uint32_t>(m_media.size()) : noMedia;
        if (media)
            m_media.push_back(media);
        // A media with a multicam child is a multicam; every other media reached counts as a
        // compound.
        const bool isMulticam = media && media.firstChild("multicam");
        // The place every reference of this root shares (the angle aside), made once.
        AssetUse place;
        if (media) {
            place.kind = isMulticam ? AssetUse::Kind::multicam : AssetUse::Kind::compound;
            place.name = mediaDisplayName(media);
        }
        std::string_view lastRef;
        ByRef *last = nullptr;
        size_t walked = 0;
        root.forEachDescendant([&](const XmlElement &element) {
            // A large timeline's mapped bytes are handed back behind the walk (XmlBytes).
            if (++walked % 8192 == 0)
                m_tree->releaseBytesBefore(element);
            const std::string_view name = element.name();
            if (name == "ref-clip" || name == "mc-clip") {
                const auto ref = element.attribute("ref");
                const auto found = ref ? mediaByID.find(*ref) : mediaByID.end();
                // A ref-clip or mc-clip is not itself recorded as a reference. Its media is queued
                // the first time, and a ref naming no media of the resources is ignored.
                if (found != mediaByID.end() && reached.insert(found->first).second)
                    pending.push_back(found->second);
                return;
            }
            if (!refersToAsset(element))
                return;
            const auto ref = element.attribute("ref");
            if (!ref)
                return;
            // Keyed by views into the tree while walking: one string per asset, not per use. A
            // clip's video and audio usually name the same asset one after the other.
            if (!last || *ref != lastRef) {
                lastRef = *ref;
                // The key view points into the tree, and a pointer to an unordered_map value stays
                // valid across later inserts, so last can be reused.
                last = &byRef[lastRef];
            }
            // A reference's number is its index in m_references, taken before the push.
            last->references.push_back(uint32_t(m_references.size()));
            m_references.push_back({ element.position(), mediaSlot });
            std::vector<AssetUse> *lastUses = &last->uses;
            if (isMulticam) {
                AssetUse use = place;
                use.angle = angleOf(element, media);
                // Each use is kept once per ref; within a multicam each distinct angle is a
                // separate use.
                if (std::find(lastUses->begin(), lastUses->end(), use) == lastUses->end())
                    lastUses->push_back(std::move(use));
            } else if (std::find(lastUses->begin(), lastUses->end(), place) == lastUses->end()) {
                lastUses->push_back(place);
            }
        });
    }
    m_references.shrink_to_fit(); // kept for the document's life
    // byRef's keys are views into the tree; owned strings are made here, once per distinct ref.
    m_uses.reserve(byRef.size());
    m_referencesByRef.reserve(byRef.size());
    for (auto &[ref, found] : byRef) {
        m_uses.emplace(std::string(ref), std::move(found.uses));
        found.references.shrink_to_fit();
        m_referencesByRef.emplace(std::string(ref), std::move(found.references));
    }
}

} // namespace Quorvane

#pragma once

#include "xmltree.h"

#include <cstddef>
#include <memory>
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

// A reference as a reach keeps it: the element's place in document order and the media's slot.
struct ReferencePlace
{
    uint32_t element;
    uint32_t media;
};

// References of a reach, made as they are read from the places it keeps (8 bytes a reference
// rather than an element handle each); all of them, or those an index picked by their places.
class AssetReferences
{
public:
    class Iterator
    {
    public:
        using value_type = AssetReference;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(XmlTree *tree, const ReferencePlace *places, const uint32_t *picked, size_t at)
            : m_tree(tree), m_places(places), m_picked(picked), m_at(at) { }
        AssetReference operator*() const
        {
            const ReferencePlace &place = m_places[m_picked ? m_picked[m_at] : m_at];
            return { m_tree->elementAt(place.element), place.media };
        }
        Iterator &operator++() { ++m_at; return *this; }
        Iterator operator++(int) { Iterator before = *this; ++m_at; return before; }
        bool operator==(const Iterator &other) const { return m_at == other.m_at; }

    private:
        XmlTree *m_tree = nullptr;
        const ReferencePlace *m_places = nullptr;
        const uint32_t *m_picked = nullptr;
        size_t m_at = 0;
    };

    AssetReferences() = default;
    AssetReferences(XmlTree *tree, const std::vector<ReferencePlace> &places, const std::vector<uint32_t> *picked = nullptr)
        : m_tree(tree), m_places(places.data()), m_picked(picked ? picked->data() : nullptr),
          m_size(picked ? picked->size() : places.size()) { }

    Iterator begin() const { return { m_tree, m_places, m_picked, 0 }; }
    Iterator end() const { return { m_tree, m_places, m_picked, m_size }; }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }

private:
    XmlTree *m_tree = nullptr;
    const ReferencePlace *m_places = nullptr;
    const uint32_t *m_picked = nullptr;
    size_t m_size = 0;
};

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
    AssetReferences references() const { return AssetReferences(m_tree.get(), m_references); }
    // The same, by place; a reference's number is its place in references().
    const std::vector<ReferencePlace> &places() const { return m_references; }
    XmlTree *tree() const { return m_tree.get(); }
    // The media that holds a reference; null on the timeline.
    XmlElement mediaOf(const AssetReference &reference) const
    {
        return reference.media == noMedia ? XmlElement() : m_media[reference.media];
    }
    // Where each asset is used, by asset id, each place once, in the order first met.
    const std::unordered_map<std::string, std::vector<AssetUse>> &uses() const { return m_uses; }
    // The references by the `ref` they had when the reach was made (each by its place in
    // references()), found in the same walk.
    const std::unordered_map<std::string, std::vector<uint32_t>> &referencesByRef() const { return m_referencesByRef; }

private:
    std::shared_ptr<XmlTree> m_tree;
    std::vector<ReferencePlace> m_references;
    std::vector<XmlElement> m_media;
    std::unordered_map<std::string, std::vector<AssetUse>> m_uses;
    std::unordered_map<std::string, std::vector<uint32_t>> m_referencesByRef;
};

// A place as the editor reads it: "timeline", "in compound “NAME”" or
// "multicam “NAME”, angle “A”".
std::string useLabel(const AssetUse &use);
// Every place, joined by "; ".
std::string useLabels(const std::vector<AssetUse> &uses);

// The text of a media's name for the editor: its `name`, or its `id` when it has none.
std::string mediaDisplayName(const XmlElement &media);

} // namespace Quorvane

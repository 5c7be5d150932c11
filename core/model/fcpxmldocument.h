#pragma once

#include "changereport.h"
#include "fcpxmlerror.h"
#include "matchpair.h"
#include "mediaasset.h"
#include "observable.h"
#include "timelinereach.h"
#include "xmltree.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quorvane {

// What a relink produced: the rewritten document's bytes, the number of timeline elements
// rewritten, the name proposed for the new file and what changed, element by element.
struct RelinkResult
{
    std::string data;
    int count = 0;
    std::string filename;
    std::vector<RelinkChange> changes;
};

// The published fields of FCPXMLDocument, named in change notifications.
enum class DocumentField { assets, version, projectName, usedAssetIDs, isEventXML, projects };

// One loaded FCPXML export: its tree, its project sequence and resources, and the asset
// records the rest of the application works with. Published fields notify subscribers
// whenever they are set. The relink operations are virtual so that tests can stand in.
class FCPXMLDocument
{
public:
    FCPXMLDocument();
    virtual ~FCPXMLDocument();
    FCPXMLDocument(const FCPXMLDocument &) = delete;
    FCPXMLDocument &operator=(const FCPXMLDocument &) = delete;

    // The tree and the two elements found in it; null until a load gets that far.
    const std::shared_ptr<XmlTree> &xmlDoc() const { return m_xmlDoc; }
    const XmlElement &sequence() const { return m_sequence; }
    const XmlElement &resources() const { return m_resources; }

    const std::vector<MediaAsset> &assets() const { return m_assets; }
    const std::string &version() const { return m_version; }
    const std::string &projectName() const { return m_projectName; }
    const std::unordered_set<std::string> &usedAssetIDs() const { return m_usedAssetIDs; }
    bool isEventXML() const { return m_isEventXML; }
    // The `name` of every `project`, in document order ("Untitled" for one without), and the
    // index of the one whose timeline the document works on (the first after a load).
    const std::vector<std::string> &projectNames() const { return m_projectNames; }
    size_t selectedProject() const { return m_selectedProject; }
    // Where a project asset is used: the timeline and/or the compound and multicam clips that
    // hold it; empty for an asset the timeline does not use.
    const std::vector<AssetUse> &usesOf(const std::string &assetID) const;
    // The elements in the timeline's reach whose `ref` names the asset now.
    const std::vector<XmlElement> &referencesTo(const std::string &assetID) const;

    [[nodiscard]] Subscription subscribe(std::function<void(const DocumentField &)> listener)
    {
        return m_changed.subscribe(std::move(listener));
    }

    // Assets used by the project's timeline (the relink targets), in resources order.
    std::vector<MediaAsset> projectAssets() const;
    // Every other asset (the candidate replacements), in resources order.
    std::vector<MediaAsset> eventOnlyAssets() const;
    // True when there are assets but the export carries no event clips.
    bool needsWorkflowGuide() const;

    // Loads a .fcpxml file, or the Info.fcpxml of a .fcpxmld/.fcpmld bundle. Throws
    // FileReadError when the file cannot be read, FCPXMLError when it is refused. The caller
    // resets first: a load never clears earlier state by itself.
    void load(const std::filesystem::path &path);
    // Loads the bytes of an FCPXML file; throws FCPXMLError.
    void loadData(std::string data);
    // Back to the empty state of a new document.
    void reset();
    // Works on another project of the loaded file: its assets and uses are derived again from
    // the bytes as loaded, so relinks made since are dropped. Throws FCPXMLError.noSequence
    // when that project has none.
    void selectProject(size_t index);

    // Whether replacement's frame rate may stand in for source's.
    virtual bool fpsCompatible(const MediaAsset &source, const MediaAsset &replacement) const;
    // Replacement's media start minus source's (asset `start`), in seconds.
    virtual double tcDelta(const MediaAsset &source, const MediaAsset &replacement) const;
    // Forwards to tcDelta.
    virtual double getTCDelta(const MediaAsset &source, const MediaAsset &replacement) const;
    // The preflight findings of a pair, in their fixed order, then how its uses lie in the
    // replacement's media with the timecode fix on or off.
    virtual std::vector<ReplaceWarning> warnings(const MediaAsset &source, const MediaAsset &replacement,
                                                 bool repairTimecode) const;
    // A pair's findings: the above, then for a proposal with alternatives that several clips
    // share its name.
    std::vector<ReplaceWarning> warnings(const MatchPair &pair, bool repairTimecode) const;
    // The same with the timecode fix on, as a new window starts.
    std::vector<ReplaceWarning> warnings(const MediaAsset &source, const MediaAsset &replacement) const
    {
        return warnings(source, replacement, true);
    }
    // One proposal per offline project asset whose name stem and frame rate match an event asset.
    virtual std::vector<MatchPair> suggestMatches() const;
    // Rewrites the timeline for the pairs, in order, and serialises the document. Throws
    // FCPXMLError("No document or sequence loaded.") when nothing is loaded.
    virtual RelinkResult replaceBatch(const std::vector<MatchPair> &pairs, bool repairTimecode);

    // The rewriting part of replaceBatch: returns the count and leaves the tree rewritten,
    // for callers that stream the bytes themselves (xmlDoc()->serialise(sink)). Appends what
    // changed to changes when given.
    int relinkInPlace(const std::vector<MatchPair> &pairs, bool repairTimecode,
                      std::vector<RelinkChange> *changes = nullptr);
    // The shift the timecode fix applies for a pair: the exact media start difference, or
    // nullopt when it is 0 or not finite (nothing moves then).
    std::optional<ExactTime> timecodeShift(const MediaAsset &source, const MediaAsset &replacement) const;
    // The name replaceBatch proposes for the new file.
    std::string relinkedFilename() const { return m_projectName + "-Relinked.fcpxml"; }

    // A timeline position (from the sequence's start, as the change report gives it) as the
    // editor reads it in the timeline: timecode from the sequence's `tcStart` at its format's
    // frame rate, drop-frame when its `tcFormat` says DF. nullopt when the rate is unknown.
    std::optional<std::string> sequenceTimecode(const std::string &position) const;

    // Whether some `format` element anywhere in the document has this `id`.
    bool hasFormat(std::string_view formatID) const;

private:
    void setAssets(std::vector<MediaAsset> assets);
    void setVersion(std::string version);
    void setProjectName(std::string name);
    void setUsedAssetIDs(std::unordered_set<std::string> ids);
    void setIsEventXML(bool isEventXML);
    void parse(std::string data);
    void useProject(size_t index);
    void extract();

    std::shared_ptr<XmlTree> m_xmlDoc;
    XmlElement m_sequence;
    XmlElement m_resources;
    std::vector<MediaAsset> m_assets;
    std::string m_version;
    std::string m_projectName;
    std::unordered_set<std::string> m_usedAssetIDs;
    bool m_isEventXML = false;
    std::vector<XmlElement> m_projects;
    std::vector<std::string> m_projectNames;
    size_t m_selectedProject = 0;
    bool m_hasEventClips = false;
    TimelineReach m_reach;
    // The reach's references by their current `ref`; made when first asked, dropped by a relink.
    mutable std::optional<std::unordered_map<std::string, std::vector<XmlElement>>> m_referencesByID;
    std::unordered_set<std::string> m_formatIDs; // every format/@id, for the format check
    Signal<DocumentField> m_changed;
};

// Whether a timeline element's `ref` names an asset: `asset-clip`, `clip`, and the `video` and
// `audio` elements on which Final Cut Pro writes a `clip`'s media. `mc-clip`, `ref-clip` and
// `sync-clip` refer to media, not assets.
bool refersToAsset(const XmlElement &element);

// Whether a version text names FCPXML 1.10 or later (major 1, minor at least 10).
bool isSupportedVersion(std::string_view version);

// Reads a whole file; throws FileReadError naming the file and the reason.
std::string readWholeFile(const std::filesystem::path &path);

} // namespace Quorvane

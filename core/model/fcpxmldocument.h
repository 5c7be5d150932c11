#pragma once

#include "fcpxmlerror.h"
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

// The published fields of FCPXMLDocument, named in change notifications.
enum class DocumentField { assets, version, projectName, usedAssetIDs, isEventXML, projects };

// One loaded FCPXML export: its tree, its projects, the selected project's sequence and the asset
// records the rest of the application works with, and where the timeline uses each. Published
// fields notify subscribers whenever they are set. Relinking is not its business: the engine
// (core/relink) reads it and rewrites its tree.
class FCPXMLDocument
{
public:
    FCPXMLDocument();
    ~FCPXMLDocument();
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
    // The elements in the timeline's reach whose `ref` names the asset now (the index follows the
    // tree's changes). Valid until the tree or the project changes.
    AssetReferences referencesTo(const std::string &assetID) const;
    // What the selected project's timeline plays: its references, with the media holding each.
    const TimelineReach &reach() const { return m_reach; }
    // The listed asset with this identifier (the first of an id); null when there is none.
    const MediaAsset *assetWithID(std::string_view id) const;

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

    // How load reads a file: copied into memory the document owns (the window, which keeps a
    // document open while files change on disk), or mapped (a run that reads the file once and
    // ends: no private copy of its bytes; XmlBytes says what that costs).
    enum class FileReading { copied, mapped };
    // Loads a .fcpxml file, or the Info.fcpxml of a .fcpxmld/.fcpmld bundle. Throws
    // FileReadError when the file cannot be read, FCPXMLError when it is refused. The caller
    // resets first: a load never clears earlier state by itself.
    void load(const std::filesystem::path &path, FileReading reading = FileReading::copied);
    // Loads the bytes of an FCPXML file; throws FCPXMLError.
    void loadData(std::string data);
    // Back to the empty state of a new document.
    void reset();
    // Takes over what another document loaded (so a file can be read before the open one is let
    // go); every published field notifies. other is left empty.
    void adopt(FCPXMLDocument &&other);
    // Works on another project of the loaded file: its assets and uses are derived again from
    // the bytes as loaded, so relinks made since are dropped. Throws FCPXMLError.noSequence
    // when that project has none, and then leaves the document as it was.
    void selectProject(size_t index);

    // Reads the assets' media sources again from the tree, after they were rewritten.
    void refreshSources();

    // A timeline position (from the sequence's start, as the change report gives it) as the
    // editor reads it in the timeline: timecode from the sequence's `tcStart` at its format's
    // frame rate, drop-frame when its `tcFormat` says DF. nullopt when the rate is unknown.
    std::optional<std::string> sequenceTimecode(const std::string &position) const;

    // A difference of times as the editor reads it in the timeline: "+10:00:00:00" or
    // "-00:00:05:00" at the sequence's frame rate (";" before the frames when drop-frame).
    // nullopt when the rate is unknown.
    std::optional<std::string> timecodeOffsetText(const ExactTime &offset) const;

    // Whether some `format` element anywhere in the document has this `id`.
    bool hasFormat(std::string_view formatID) const;
    // The `frameDuration` of the first `format` with this `id`; nullopt when there is none.
    std::optional<std::string> formatFrameDuration(std::string_view formatID) const;

private:
    void setAssets(std::vector<MediaAsset> assets);
    void setVersion(std::string version);
    void setProjectName(std::string name);
    void setUsedAssetIDs(std::unordered_set<std::string> ids);
    void setIsEventXML(bool isEventXML);
    void loadBytes(XmlBytes bytes);
    void parse(XmlBytes data);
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
    // The reach's references by their current `ref`; made when first asked, again after the tree
    // changed (its revision then differs).
    // Each by its place in the reach's references.
    mutable std::optional<std::unordered_map<std::string, std::vector<uint32_t>>> m_referencesByID;
    mutable uint64_t m_referencesRevision = 0;
    uint64_t m_reachRevision = 0; // the tree's revision when the reach was made
    std::unordered_map<std::string_view, size_t> m_assetIndex; // by id, into m_assets
    // Every format/@id, with its frameDuration, for the format check and conformed clips.
    std::unordered_map<std::string, std::optional<std::string>> m_formats;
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

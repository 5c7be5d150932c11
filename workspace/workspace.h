#pragma once

#include "fcpxmldocument.h"
#include "frameplace.h"
#include "folderremap.h"
#include "matching.h"
#include "mediadecoder.h"
#include "medialibrary.h"
#include "mediascan.h"
#include "observable.h"
#include "platformservices.h"
#include "relinkqueue.h"
#include "remapsession.h"
#include "replacementchooser.h"
#include "usedrange.h"
#include "workspacefield.h"
#include "sortkeys.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

namespace Quorvane {


// What the editor is about to do that would drop an unsaved relink result.
enum class GuardedAction { quit, closeDocument, openFile, switchProject };

// The question asked before such an action: "Save the relinked XML before quitting?"; or, for a
// queue of pairs not yet relinked, whether to quit without relinking them.
struct UnsavedQuestion
{
    GuardedAction action;
    std::string text;
    bool isAboutQueue = false; // answered by quitting (discard) or cancel; nothing to save
    std::string detail;        // for the queue: how many pairs, and how to relink them
};

// Several targets paired with one replacement, of which some are blocked: how many were queued
// and each blocked target with its reasons.
struct BlockedBatch
{
    std::string replacementName;
    size_t queued = 0;
    std::vector<std::pair<std::string, std::vector<ReplaceWarning>>> blocked; // target name, its hard findings
};

// Everything the main window remembers besides the document: selections, the current pair,
// the queue, the pending pair, the timecode option, the last result and the flags that open
// sheets and alerts; and the operations that change them. It holds the parts with lives of their
// own: the media library (folders, files, scans, reachability), the chooser and the folder-change
// session. The views read it and call its operations; they keep no state of their own. Every
// change of a field, also one of those parts', notifies subscribers.
class Workspace
{
public:
    // document: the window's one document; a new FCPXMLDocument when none is given.
    explicit Workspace(PlatformServices &services, std::unique_ptr<FCPXMLDocument> document = nullptr);
    // Stops a scan under way; work still running in the background finds the workspace gone.
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void(const WorkspaceField &)> listener)
    {
        return m_changed.subscribe(std::move(listener));
    }

    FCPXMLDocument &fcpDoc() { return *m_document; }
    const FCPXMLDocument &fcpDoc() const { return *m_document; }

    const std::optional<MediaAsset> &findAsset() const { return m_findAsset; }
    const std::optional<MediaAsset> &replaceAsset() const { return m_replaceAsset; }
    const std::set<std::string> &selectedProjectIDs() const { return m_selectedProjectIDs; }
    const std::set<std::string> &selectedBrowserIDs() const { return m_selectedBrowserIDs; }
    const std::vector<MatchPair> &queue() const { return m_queue; }
    const std::set<std::string> &successfullyRelinkedIDs() const { return m_successfullyRelinkedIDs; }
    bool showWarningsSheet() const { return m_showWarningsSheet; }
    const std::optional<MatchPair> &pendingPair() const { return m_pendingPair; }
    bool showAbout() const { return m_showAbout; }
    bool showSuccessAlert() const { return m_showSuccessAlert; }
    bool showTCHelp() const { return m_showTCHelp; }
    bool repairTimecode() const { return m_repairTimecode; }
    const std::optional<std::string> &resultData() const { return m_resultData; }
    const std::string &resultFilename() const { return m_resultFilename; }
    int replaceCount() const { return m_replaceCount; }
    // What "Relink Complete" says of the last execution: how many instances it updated, or that
    // nothing of the timeline used its targets.
    const std::string &resultMessage() const { return m_resultMessage; }
    const std::optional<std::string> &loadError() const { return m_loadError; }
    bool showProjectLevelWarning() const { return m_showProjectLevelWarning; }
    const std::vector<SortKey> &projectSortOrder() const { return m_projectSortOrder; }
    const std::vector<SortKey> &browserSortOrder() const { return m_browserSortOrder; }
    TimelineSortMode timelineMode() const { return m_timelineMode; }
    // The message of the "Save Error" alert: the file and the reason a save failed.
    const std::optional<std::string> &saveError() const { return m_saveError; }
    // What every relink since the file was opened changed, element by element: what "Save XML"
    // writes. The "Show Changes…" sheet lists it.
    const std::vector<RelinkChange> &relinkChanges() const { return m_relinkChanges; }
    bool showChanges() const { return m_showChanges; }
    // What the filter fields above the tables hold: rows whose names contain it are shown.
    const std::string &projectFilter() const { return m_projectFilter; }
    const std::string &browserFilter() const { return m_browserFilter; }
    // The targets the last Auto-Match could not decide, with their candidates best first; a
    // target leaves the list when it is queued.
    const std::vector<TargetChoice> &choices() const { return m_choices; }
    bool needsChoice(const std::string &targetID) const;
    // What Auto-Match has to say when it leaves targets for a choice or finds nothing: the
    // "Auto-Match" alert shows it.
    const std::optional<std::string> &autoMatchSummary() const { return m_autoMatchSummary; }
    // The file the document was read from; empty when none is open.
    const std::filesystem::path &documentPath() const { return m_documentPath; }
    // A relink result exists that was not saved since it was made: closing would lose it.
    bool hasUnsavedResult() const { return m_resultData.has_value() && !m_isResultSaved; }
    // The question asked before an action that would drop an unsaved result; nullopt while none.
    const std::optional<UnsavedQuestion> &unsavedQuestion() const { return m_unsavedQuestion; }
    // The review of "Add Pair" with several targets of which some are blocked.
    const std::optional<BlockedBatch> &blockedBatch() const { return m_blockedBatch; }
    void dismissBlockedBatch();
    // The chooser of a replacement for one target: its target, candidates, the clips it leaves
    // out and the frames it shows.
    const ReplacementChooser &chooser() const { return m_chooser; }

    // Media files on disk: the folders added, their files and scans, and whether each asset's
    // file is there.
    const MediaLibrary &media() const { return m_media; }
    MediaLibrary &media() { return m_media; }
    // Asks for a folder to add to the media, starting beside the XML.
    void chooseMediaFolder();
    // The part of the asset's file path that tells it apart from the other files of its kind (the
    // document's media, or the added media files: camera cards repeat names), relative to the
    // folder they share; empty for an asset without a file, or one in that shared folder itself.
    const std::string &folderLabel(const MediaAsset &asset) const;
    // The stretch of its media the timeline's clips of a target use, as timecode at its rate
    // ("10:00:01:00\u201310:00:09:12"); nullopt when no use reads or it has no rate to count in.
    std::optional<std::string> usedRangeText(const MediaAsset &target) const { return usedTimecodeRange(*m_document, target); }
    // "Compare Pictures and Sound": Auto-Match also compares content, on a worker thread, where
    // a target's media can be read. Remembered between runs through the platform's settings.
    bool compareContent() const { return m_compareContent; }
    void setCompareContent(bool compare);
    bool isComparingContent() const { return m_isComparingContent; }
    // What the last reviewed single pair became: queued, not relinked ("“A” → “B” is queued…");
    // cleared when the queue runs or is emptied.
    const std::optional<std::string> &queuedNotice() const { return m_queuedNotice; }
    // The file the last save wrote (the relinked XML or the change report), until the next
    // execution or document; "Show in Folder" opens its folder.
    const std::optional<std::filesystem::path> &savedFile() const { return m_savedFile; }
    void showSavedFileInFolder();
    // A frame, decoded on a worker the first time it is asked for and kept; nullptr until it has
    // arrived (WorkspaceField::frames is notified then) or when it cannot be decoded.
    const RGBImage *frameAt(const FramePlace &place) const;
    // Where a queued pair's first use will read its replacement after the relink (its shift
    // applied); nullopt without a replacement file to read or a picture to show.
    std::optional<FramePlace> pairFrame(const MatchPair &pair) const;

    // "Change Media Folder…": opened with the folder the project's offline media have in
    // common, answered with the folder they are in now; remap() holds the request and its
    // preview. applyRemap changes the sources as the preview says; the result is kept as a
    // relink's is.
    const RemapSession &remap() const { return m_remap; }
    RemapSession &remap() { return m_remap; }
    const std::optional<RemapRequest> &remapRequest() const { return m_remap.request(); }
    void openRemap();
    void applyRemap();

    // Fields the views bind to directly (selections, sort orders, the option, the flags).
    void setSelectedProjectIDs(std::set<std::string> ids);
    void setSelectedBrowserIDs(std::set<std::string> ids);
    void setShowWarningsSheet(bool show);
    void setShowAbout(bool show);
    void setShowSuccessAlert(bool show);
    void setShowTCHelp(bool show);
    void setRepairTimecode(bool on);
    void setLoadError(std::optional<std::string> message);
    void setShowProjectLevelWarning(bool show);
    void setProjectSortOrder(std::vector<SortKey> keys);
    void setBrowserSortOrder(std::vector<SortKey> keys);
    void setTimelineMode(TimelineSortMode mode);
    void setSaveError(std::optional<std::string> message);
    void setShowChanges(bool show);
    void dismissAutoMatchSummary();
    // Narrows a table to the names that contain text (case and accents aside). Rows that are
    // hidden leave the selection; the queue is never touched.
    void setProjectFilter(std::string text);
    void setBrowserFilter(std::string text);

    // The queue drawer's controls.
    void removeFromQueue(const Uuid &pairID);
    void clearQueue();
    // The editor's word on a queued pair's timecode: shift its clips by the media start
    // difference, or keep them where they are.
    void setPairShift(const Uuid &pairID, bool shift);
    // How the queue's plan handles a queued pair's timecode (keep when it is not queued).
    PlannedAlignment alignmentOf(const MatchPair &pair) const;

    bool isSelectionInProject() const { return !m_selectedProjectIDs.empty(); }
    bool isSelectionInBrowser() const { return !m_selectedBrowserIDs.empty(); }
    // The project table's rows: the mode's order, then the column sort (stable), narrowed by
    // the filter.
    std::vector<MediaAsset> sortedProjectAssets() const;
    // The event table's rows, by the column sort (stable), narrowed by the filter.
    std::vector<MediaAsset> sortedBrowserAssets() const;

    // What the controls may do now: the rules of the buttons, their menu items and shortcuts.
    bool canAddPair() const;
    bool canExecuteSinglePair() const;
    bool canExecuteQueue() const;
    bool canSaveResult() const { return m_resultData.has_value(); }
    // A target is selected whose candidates the chooser can list.
    bool canChooseReplacement() const;
    // The relink plan of the queue with the timecode fix as set now: what executing it would
    // write and each pair's findings. Made again when the queue, the option or the tree change.
    const RelinkPlan &queuePlan() const;
    // The first queued pair with a hard block, in queue order.
    std::optional<MatchPair> firstBlockedPair() const;
    // True when a queued pair has a hard block.
    bool queueHasHardBlock() const { return queuePlan().isBlocked(); }
    // A pair's findings with the timecode fix as set now: a queued pair's as the queue's plan has
    // them (judged with the pairs before it), any other's on its own.
    std::vector<ReplaceWarning> warningsOf(const MediaAsset &source, const MediaAsset &replacement) const;
    std::vector<ReplaceWarning> warningsOf(const MatchPair &pair) const;

    void tryAddToQueue(const MediaAsset &source, const MediaAsset &replacement);
    void tryAddSelectedToQueue();
    void resetState();
    void closeDocument();
    void setTargetFromSelection();
    void setReplacementFromSelection();
    void timelineModeChanged();
    // Auto-Match: queues the sure pairs of targets not queued yet, keeps the targets that need a
    // choice, and says so (or why nothing was found) in autoMatchSummary.
    void addSuggestedMatches();
    // The chooser: opened for a target (the first selected project row when none is named),
    // answered with a candidate, which joins the queue as a pair does, or closed.
    void openChooser(std::optional<std::string> targetID = std::nullopt);
    void chooseReplacement(const std::string &candidateID);
    void closeChooser() { m_chooser.close(); }
    void confirmPendingPair(const MatchPair &pair);
    // Sends a pair to the warnings sheet (a single-pair execution whose warnings need review).
    void reviewPair(MatchPair pair);
    // Relinks the current pair at once, or sends it to the warnings sheet when a warning needs
    // review (the timecode one is waived while the fix is on).
    void executeSinglePair();
    void cancelPendingPair();

    // Reads a dropped or opened file and, when it loads, puts it in place of the open one (the
    // workspace starts afresh). On failure the message goes to loadError, false is returned and
    // the open document stays as it was.
    bool openDocument(const std::filesystem::path &path);

    // Works on another project of the open file: like a reload, without reading the file again.
    void selectProject(size_t index);

    // Runs proceed at once when no unsaved result would be lost; otherwise asks first
    // (unsavedQuestion) and runs it once the editor has saved or chosen to discard.
    void whenResultIsSafe(GuardedAction action, std::function<void()> proceed);
    // Runs proceed at once when the relink queue is empty; otherwise asks whether to go on without
    // relinking its pairs (an unsavedQuestion with isAboutQueue).
    void whenQueueIsSafe(GuardedAction action, std::function<void()> proceed);
    // Dismisses the save error. A save asked for by a question (Save… before quitting) that
    // failed asks that question again; otherwise "Relink Complete" comes back to try again.
    void dismissSaveError();
    enum class UnsavedAnswer { save, discard, cancel };
    void answerUnsavedQuestion(UnsavedAnswer answer);
    // The guarded forms of the actions the window offers.
    void requestCloseDocument();
    void requestSelectProject(size_t index);

    // Relinks pairs in order and keeps the result; the whole queue empties the queue. Warnings
    // are asked again first: a pair with a hard block is sent to the warnings sheet instead.
    void executeQueue(const std::vector<MatchPair> &pairs);
    // Puts back what the last execution changed: the document as it was before it, the queue,
    // the result and the report. One level: the execution before that stays.
    bool canUndoRelink() const { return m_undo.has_value(); }
    void undoRelink();
    // Offers the result through the save panel; a failed write sets saveError. done, when given,
    // learns whether the result was written.
    void saveResult(std::function<void(bool saved)> done = nullptr);
    // Offers the change report through a save panel: JSON for a ".json" file, else CSV.
    void saveReport();
    // Opens a feedback message with the project's name and FCPXML version.
    void sendFeedback();
    // The mailto link sendFeedback opens.
    std::string feedbackURL() const;

private:
    template<typename T>
    void set(T &field, T value, WorkspaceField which)
    {
        field = std::move(value);
        if (which == WorkspaceField::queue || which == WorkspaceField::repairTimecode)
            m_queuePlan.reset();
        m_changed.notify(which);
    }
    // A target queued by any route no longer waits for a choice.
    void dropChoice(const std::string &targetID);
    RelinkOptions relinkOptions() const { return RelinkOptions::withSwitch(m_repairTimecode); }
    // Keeps a result (a relink's or a remap's) and what it changed.
    void keepResult(std::vector<RelinkChange> changes);

    PlatformServices &m_services;
    std::unique_ptr<FCPXMLDocument> m_document;
    std::optional<MediaAsset> m_findAsset;
    std::optional<MediaAsset> m_replaceAsset;
    std::set<std::string> m_selectedProjectIDs;
    std::set<std::string> m_selectedBrowserIDs;
    std::vector<MatchPair> m_queue;
    std::set<std::string> m_successfullyRelinkedIDs;
    bool m_showWarningsSheet = false;
    std::optional<MatchPair> m_pendingPair;
    bool m_showAbout = false;
    bool m_showSuccessAlert = false;
    bool m_showTCHelp = false;
    bool m_repairTimecode = true;
    std::optional<std::string> m_resultData;
    std::string m_resultFilename = "output.fcpxml";
    int m_replaceCount = 0;
    std::string m_resultMessage;
    std::optional<std::string> m_loadError;
    bool m_showProjectLevelWarning = false;
    std::vector<SortKey> m_projectSortOrder;
    std::vector<SortKey> m_browserSortOrder = { SortKey { AssetAttribute::displayName, true } };
    TimelineSortMode m_timelineMode = TimelineSortMode::chronological;
    std::optional<std::string> m_saveError;
    std::vector<RelinkChange> m_relinkChanges;
    // The state before the last execution that wrote something, for undoRelink.
    struct ExecutionUndo
    {
        std::string documentBytes;
        size_t project = 0;
        std::vector<MatchPair> queue;
        std::set<std::string> successfullyRelinkedIDs;
        std::optional<std::string> resultData;
        std::string resultFilename;
        std::vector<RelinkChange> relinkChanges;
        bool isResultSaved = false;
        int replaceCount = 0;
    };
    std::optional<ExecutionUndo> m_undo;
    bool m_showChanges = false;
    std::string m_projectFilter;
    std::string m_browserFilter;
    std::filesystem::path m_documentPath;
    bool m_isResultSaved = false;
    std::optional<std::filesystem::path> m_savedFile;
    std::optional<UnsavedQuestion> m_unsavedQuestion;
    std::function<void()> m_afterQuestion;
    // The question whose Save… failed, asked again once the save error is dismissed.
    std::optional<std::pair<GuardedAction, std::function<void()>>> m_questionAfterSaveError;
    std::optional<BlockedBatch> m_blockedBatch;
    std::vector<TargetChoice> m_choices;
    std::optional<std::string> m_autoMatchSummary;
    // The queue's plan, with the tree and revision it was made on.
    mutable std::optional<RelinkPlan> m_queuePlan;
    mutable const XmlTree *m_queuePlanTree = nullptr;
    mutable uint64_t m_queuePlanRevision = 0;
    // By asset id (a file's path): made when first asked, again after the assets or files changed.
    mutable std::optional<std::unordered_map<std::string, std::string>> m_folderLabels;
    bool m_compareContent = false;
    std::optional<std::string> m_queuedNotice;
    mutable std::map<std::string, std::optional<RGBImage>> m_frames; // by file and time; nullopt while on its way
    bool m_isComparingContent = false;
    std::shared_ptr<std::atomic<bool>> m_contentCancel;
    void applySuggestedMatches(const ContentJudge &judge);
    // Work handed back from a worker thread runs only while this lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Signal<WorkspaceField> m_changed;
    MediaLibrary m_media;
    ReplacementChooser m_chooser;
    RemapSession m_remap;
    Subscription m_documentChanges;
};

// Whether an asset's name passes a filter text (empty passes all), case and accents aside.
bool matchesFilter(const MediaAsset &asset, const std::string &filterKey);

} // namespace Quorvane

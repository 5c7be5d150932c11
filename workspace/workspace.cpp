/*
 * Holds the editor's state for one loaded document: selections, filters, sort orders, the relink
 * queue, Auto-Match results and choices, the replacement chooser, the media-folder change session,
 * and the flags of sheets and alerts. Setters store a value through set with a WorkspaceField, and
 * m_changed.notify reports that field so the interface redraws only that part. The media library,
 * chooser and remap session are built on the same document and report their changes through the
 * same notify. The queue's relink plan is cached and rebuilt when the document's XML tree or its
 * revision differs. Actions that would lose a relinked result or a queue first ask an
 * UnsavedQuestion and keep the action to run after the answer.
 */
#include "workspace.h"

#include "alignment.h"
#include "folderlabels.h"
#include "timelineposition.h"

#include "contentjudge.h"
#include "matching.h"
#include "pairchecks.h"
#include "unicodetext.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace Quorvane {

namespace {

// Returns a copy of the first asset, in the order of assets, whose id is selected; the set's own
// order plays no part.
std::optional<MediaAsset> firstSelected(const std::vector<MediaAsset> &assets, const std::set<std::string> &ids)
{
    for (const MediaAsset &asset : assets) {
        if (ids.count(asset.id()))
            return asset;
    }
    return std::nullopt;
}

} // namespace

// A null document is replaced by an empty one, so m_document always points to a document
// afterwards.
Workspace::Workspace(PlatformServices &services, std::unique_ptr<FCPXMLDocument> document)
    : m_services(services), m_document(document ? std::move(document) : std::make_unique<FCPXMLDocument>()),
      m_media(services, *m_document, [this](WorkspaceField field) {
          // A new set of media files changes the shared folders, so the cached folder labels are
          // dropped before the interface is told.
          if (field == WorkspaceField::mediaFiles)
              m_folderLabels.reset();
          m_changed.notify(field);
      }),
      m_chooser(*m_document, m_media, m_choices, [this] { m_changed.notify(WorkspaceField::chooserTarget); }),
      m_remap(services, *m_document, [this] { m_changed.notify(WorkspaceField::remapRequest); })
{
    // Whether each asset's file is there is looked for whenever the assets are made again.
    m_documentChanges = m_document->subscribe([this](const DocumentField &field) {
        // Only an assets change matters here: labels come from asset paths, and reachability is
        // kept per asset.
        if (field == DocumentField::assets) {
            m_folderLabels.reset();
            m_media.checkReachability();
        }
    });
    // Checked once at construction as well, because the subscription only reacts to later changes.
    m_media.checkReachability();
    // The content-comparison switch is restored from the saved setting; when none was saved it
    // starts off.
    m_compareContent = m_services.setting("compareContent").value_or(false);
}

// Each of these setters stores one value and reports it under the field of the same name; filters,
// which need follow-up work, have their own bodies below.
void Workspace::setSelectedProjectIDs(std::set<std::string> ids) { set(m_selectedProjectIDs, std::move(ids), WorkspaceField::selectedProjectIDs); }
void Workspace::setSelectedBrowserIDs(std::set<std::string> ids) { set(m_selectedBrowserIDs, std::move(ids), WorkspaceField::selectedBrowserIDs); }
void Workspace::setShowWarningsSheet(bool show) { set(m_showWarningsSheet, show, WorkspaceField::showWarningsSheet); }
void Workspace::setShowAbout(bool show) { set(m_showAbout, show, WorkspaceField::showAbout); }
void Workspace::setShowSuccessAlert(bool show) { set(m_showSuccessAlert, show, WorkspaceField::showSuccessAlert); }
void Workspace::setShowTCHelp(bool show) { set(m_showTCHelp, show, WorkspaceField::showTCHelp); }
void Workspace::setRepairTimecode(bool on) { set(m_repairTimecode, on, WorkspaceField::repairTimecode); }
void Workspace::setLoadError(std::optional<std::string> message) { set(m_loadError, std::move(message), WorkspaceField::loadError); }
void Workspace::setShowProjectLevelWarning(bool show) { set(m_showProjectLevelWarning, show, WorkspaceField::showProjectLevelWarning); }
void Workspace::setProjectSortOrder(std::vector<SortKey> keys) { set(m_projectSortOrder, std::move(keys), WorkspaceField::projectSortOrder); }
void Workspace::setBrowserSortOrder(std::vector<SortKey> keys) { set(m_browserSortOrder, std::move(keys), WorkspaceField::browserSortOrder); }
void Workspace::setTimelineMode(TimelineSortMode mode) { set(m_timelineMode, mode, WorkspaceField::timelineMode); }
void Workspace::setSaveError(std::optional<std::string> message) { set(m_saveError, std::move(message), WorkspaceField::saveError); }
void Workspace::setShowChanges(bool show) { set(m_showChanges, show, WorkspaceField::showChanges); }

namespace {

// The ids of a selection whose assets pass the filter: only the selected ones are matched,
// without making the table's rows again (the table does that once).
std::set<std::string> stillShown(const std::set<std::string> &selected, const std::vector<MediaAsset> &assets,
                                 const std::string &filter)
{
    // An empty selection returns at once, without computing the search key.
    std::set<std::string> kept;
    if (selected.empty())
        return kept;
    const std::string key = searchKey(filter);
    for (const MediaAsset &asset : assets) {
        // Ids not found among the document's assets drop out as well, since only listed assets can
        // be kept.
        if (selected.count(asset.id()) && matchesFilter(asset, key))
            kept.insert(asset.id());
    }
    return kept;
}

} // namespace

// A selected row that is no longer shown leaves the selection: no action reaches a row the
// editor cannot see.
void Workspace::setProjectFilter(std::string text)
{
    set(m_projectFilter, std::move(text), WorkspaceField::projectFilter);
    // The selection is set again only when some selected rows were filtered out, so an unchanged
    // selection raises no second notification.
    if (auto kept = stillShown(m_selectedProjectIDs, m_document->assets(), m_projectFilter); kept != m_selectedProjectIDs)
        setSelectedProjectIDs(std::move(kept));
}

void Workspace::setBrowserFilter(std::string text)
{
    set(m_browserFilter, std::move(text), WorkspaceField::browserFilter);
    // The same rule for the browser table, with the ids checked against the document's assets.
    if (auto kept = stillShown(m_selectedBrowserIDs, m_document->assets(), m_browserFilter); kept != m_selectedBrowserIDs)
        setSelectedBrowserIDs(std::move(kept));
}

bool matchesFilter(const MediaAsset &asset, const std::string &filterKey)
{
    // An empty key matches every asset; otherwise the display name's search key must contain the
    // key as a substring.
    return filterKey.empty() || searchKey(asset.displayName()).find(filterKey) != std::string::npos;
}

namespace {

void keepMatching(std::vector<MediaAsset> &assets, const std::string &filter)
{
    // The raw filter is tested for emptiness before searchKey, so an empty filter costs nothing.
    if (filter.empty())
        return;
    const std::string key = searchKey(filter);
    std::erase_if(assets, [&key](const MediaAsset &asset) { return !matchesFilter(asset, key); });
}

} // namespace

void Workspace::removeFromQueue(const Uuid &pairID)
{
    // The queue is edited on a copy and stored whole, so set receives the new queue as a single
    // value.
    auto queue = m_queue;
    std::erase_if(queue, [&](const MatchPair &pair) { return pair.id == pairID; });
    set(m_queue, std::move(queue), WorkspaceField::queue);
}

// The queued notice, which names a reviewed pair waiting in the queue, is cleared together with
// the queue.
void Workspace::clearQueue()
{
    set(m_queue, {}, WorkspaceField::queue);
    set(m_queuedNotice, std::optional<std::string>(), WorkspaceField::queuedNotice);
}

std::vector<MediaAsset> Workspace::sortedProjectAssets() const
{
    std::vector<MediaAsset> assets = m_document->projectAssets();
    // Filtered before ordering, so the sorts below work only on the rows that will show.
    keepMatching(assets, m_projectFilter);
    if (m_timelineMode == TimelineSortMode::status) {
        // Offline (0) before online (1), each group in resources order; a file not looked for
        // yet counts as offline.
        std::vector<int> status(assets.size());
        std::vector<size_t> order(assets.size());
        for (size_t i = 0; i < assets.size(); ++i)
            status[i] = m_media.isReachable(assets[i]).value_or(false) ? 1 : 0;
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (status[a] != status[b])
                return status[a] < status[b];
            // Within each group, rows follow resources order (originalIndex).
            return assets[a].originalIndex() < assets[b].originalIndex();
        });
        std::vector<MediaAsset> sorted;
        sorted.reserve(assets.size());
        for (size_t i : order)
            sorted.push_back(assets[i]);
        assets = std::move(sorted);
    } else {
        // Timeline Order is plain resources order.
        std::stable_sort(assets.begin(), assets.end(),
                         [](const MediaAsset &a, const MediaAsset &b) { return a.originalIndex() < b.originalIndex(); });
    }
    // Column keys are applied last and stably, so the base order survives among rows equal on
    // every key; with no keys, sortAssets leaves the base order as it is.
    sortAssets(assets, m_projectSortOrder);
    return assets;
}

const std::string &Workspace::folderLabel(const MediaAsset &asset) const
{
    // Labels are computed lazily and cached. The constructor's callbacks drop the cache when the
    // media files or the document's assets change.
    if (!m_folderLabels) {
        // The document's media and the added files each relative to their own shared folder:
        // proxies on /Volumes and cards copied elsewhere both read "Card A".
        std::vector<std::pair<std::string, std::filesystem::path>> assets;
        for (const MediaAsset &a : m_document->assets()) {
            // Assets without a source path get no label and fall through to the empty string.
            if (a.srcPath())
                assets.emplace_back(a.id(), *a.srcPath());
        }
        std::vector<std::pair<std::string, std::filesystem::path>> files;
        for (const MediaAsset &file : m_media.mediaFiles())
            files.emplace_back(file.id(), file.id());
        m_folderLabels = distinguishingFolders(assets);
        m_folderLabels->merge(distinguishingFolders(files));
    }
    // A static empty string lets an unlabelled asset still be returned by reference.
    static const std::string none;
    const auto found = m_folderLabels->find(asset.id());
    return found == m_folderLabels->end() ? none : found->second;
}

std::vector<MediaAsset> Workspace::sortedBrowserAssets() const
{
    std::vector<MediaAsset> assets = m_media.browserCandidates();
    keepMatching(assets, m_browserFilter);
    sortAssets(assets, m_browserSortOrder);
    return assets;
}

const RelinkPlan &Workspace::queuePlan() const
{
    const XmlTree *tree = m_document->xmlDoc().get();
    const uint64_t revision = tree ? tree->revision() : 0;
    // The cached plan is reused only while the same tree object at the same revision is loaded; a
    // null tree counts as revision 0.
    if (!m_queuePlan || m_queuePlanTree != tree || m_queuePlanRevision != revision) {
        m_queuePlan = planRelink(*m_document, m_queue, relinkOptions());
        m_queuePlanTree = tree;
        m_queuePlanRevision = revision;
    }
    return *m_queuePlan;
}

std::optional<MatchPair> Workspace::firstBlockedPair() const
{
    const RelinkPlan &plan = queuePlan();
    // firstBlockedPair gives an index into plan.pairs, not the pair itself.
    if (const auto blocked = plan.firstBlockedPair())
        return plan.pairs[*blocked];
    return std::nullopt;
}

std::vector<ReplaceWarning> Workspace::warningsOf(const MediaAsset &source, const MediaAsset &replacement) const
{
    // Judges a pair that may not be queued directly, without using the cached plan.
    return pairWarnings(*m_document, MatchPair(source, replacement), relinkOptions());
}

std::vector<ReplaceWarning> Workspace::warningsOf(const MatchPair &pair) const
{
    const RelinkPlan &plan = queuePlan();
    // A queued pair's warnings are read from the plan by id; a pair missing from the plan is
    // judged directly.
    for (size_t i = 0; i < plan.pairs.size(); ++i) {
        if (plan.pairs[i].id == pair.id)
            return plan.warnings[i];
    }
    return pairWarnings(*m_document, pair, relinkOptions());
}

bool Workspace::canAddPair() const
{
    // A listed target (used by the timeline) and a listed replacement (not used) are selected;
    // identifiers of assets no longer listed do not count.
    bool target = false;
    bool replacement = false;
    for (const MediaAsset &asset : m_document->assets()) {
        // An asset the timeline uses can only count as a target, and an unused one only as a
        // replacement, whichever table it was selected in.
        if (m_document->usedAssetIDs().count(asset.id()))
            target = target || m_selectedProjectIDs.count(asset.id());
        else
            replacement = replacement || m_selectedBrowserIDs.count(asset.id());
    }
    // A media file on disk is a listed replacement too.
    if (target && !replacement) {
        // Looked at only when a target is selected and no document asset served as the
        // replacement, so the scan of disk files runs only when it can change the answer.
        for (const MediaAsset &file : filesNotInDocument(*m_document, m_media.mediaFiles()))
            replacement = replacement || m_selectedBrowserIDs.count(file.id());
    }
    // A pair already chosen with the find and replace buttons enables adding as well.
    return (target && replacement) || (m_findAsset && m_replaceAsset);
}

bool Workspace::canExecuteSinglePair() const
{
    // The same rule as the queue's: a pair with any hard block does not run.
    return m_findAsset && m_replaceAsset && !hasHardBlock(warningsOf(*m_findAsset, *m_replaceAsset));
}

bool Workspace::canExecuteQueue() const
{
    return !m_queue.empty() && !queueHasHardBlock();
}

void Workspace::tryAddToQueue(const MediaAsset &source, const MediaAsset &replacement)
{
    // A pair already in the queue is ignored without any notification.
    if (isQueued(m_queue, source.id(), replacement.id()))
        return;
    MatchPair pair(source, replacement);
    // With no hard block the pair joins at once, the target's pending choice is dropped, and the
    // current pair is cleared.
    if (!hasHardBlock(warningsOf(source, replacement))) {
        auto queue = m_queue;
        queue.push_back(std::move(pair));
        set(m_queue, std::move(queue), WorkspaceField::queue);
        dropChoice(source.id());
        set(m_findAsset, std::optional<MediaAsset>(), WorkspaceField::findAsset);
        set(m_replaceAsset, std::optional<MediaAsset>(), WorkspaceField::replaceAsset);
    } else {
        // A blocked pair opens the warnings sheet, where confirmPendingPair can still queue it.
        reviewPair(std::move(pair));
    }
}

void Workspace::tryAddSelectedToQueue()
{
    std::vector<MediaAsset> targets;
    // Selections are read in table order among the listed assets, so ids of assets no longer
    // listed are ignored.
    for (const MediaAsset &asset : m_document->projectAssets()) {
        if (m_selectedProjectIDs.count(asset.id()))
            targets.push_back(asset);
    }
    std::vector<MediaAsset> replacements;
    for (const MediaAsset &asset : m_media.browserCandidates()) {
        if (m_selectedBrowserIDs.count(asset.id()))
            replacements.push_back(asset);
    }
    // Exactly one target and one replacement take the single-pair path, with its review sheet.
    if (targets.size() == 1 && replacements.size() == 1) {
        tryAddToQueue(targets.front(), replacements.front());
    } else if (!targets.empty() && replacements.size() == 1) {
        // Every pair judged first: the compatible ones join the queue, and the blocked ones are
        // named together, each with its reasons.
        const MediaAsset &replacement = replacements.front();
        auto queue = m_queue;
        BlockedBatch batch;
        batch.replacementName = replacement.displayName();
        for (const MediaAsset &target : targets) {
            // Checked against the growing copy, so pairs already queued are neither added again
            // nor counted.
            if (isQueued(queue, target.id(), replacement.id()))
                continue;
            std::vector<ReplaceWarning> hard;
            for (ReplaceWarning &warning : warningsOf(target, replacement)) {
                if (warning.isHard)
                    hard.push_back(std::move(warning));
            }
            if (hard.empty()) {
                queue.emplace_back(target, replacement);
                ++batch.queued;
            } else {
                batch.blocked.emplace_back(target.displayName(), std::move(hard));
            }
        }
        set(m_queue, std::move(queue), WorkspaceField::queue);
        // Every selected target's pending choice is dropped, including the blocked ones.
        for (const MediaAsset &target : targets)
            dropChoice(target.id());
        // The current pair is cleared only when something joined. Example: 3 targets with 1
        // blocked gives 2 queued, and the batch sheet names the one that was blocked.
        if (batch.queued > 0) {
            set(m_findAsset, std::optional<MediaAsset>(), WorkspaceField::findAsset);
            set(m_replaceAsset, std::optional<MediaAsset>(), WorkspaceField::replaceAsset);
        }
        // The batch sheet opens only when at least one target was blocked.
        if (!batch.blocked.empty())
            set(m_blockedBatch, std::optional<BlockedBatch>(std::move(batch)), WorkspaceField::blockedBatch);
    } else if (m_findAsset && m_replaceAsset) {
        // Copies: tryAddToQueue clears the current pair.
        const MediaAsset source = *m_findAsset;
        const MediaAsset replacement = *m_replaceAsset;
        tryAddToQueue(source, replacement);
    }
}

void Workspace::resetState()
{
    // Undo history and the cached plan refer to the old state, so both are dropped before the
    // fields are reset.
    m_undo.reset();
    m_queuePlan.reset();
    set(m_findAsset, std::optional<MediaAsset>(), WorkspaceField::findAsset);
    set(m_replaceAsset, std::optional<MediaAsset>(), WorkspaceField::replaceAsset);
    set(m_selectedProjectIDs, {}, WorkspaceField::selectedProjectIDs);
    set(m_selectedBrowserIDs, {}, WorkspaceField::selectedBrowserIDs);
    set(m_queue, {}, WorkspaceField::queue);
    set(m_successfullyRelinkedIDs, {}, WorkspaceField::successfullyRelinkedIDs);
    set(m_resultData, std::optional<std::string>(), WorkspaceField::resultData);
    set(m_projectFilter, std::string(), WorkspaceField::projectFilter);
    set(m_browserFilter, std::string(), WorkspaceField::browserFilter);
    set(m_choices, {}, WorkspaceField::choices);
    // close calls the chooser's callback, which notifies chooserTarget.
    m_chooser.close();
    set(m_relinkChanges, {}, WorkspaceField::relinkChanges);
    set(m_isResultSaved, false, WorkspaceField::isResultSaved);
    set(m_savedFile, std::optional<std::filesystem::path>(), WorkspaceField::savedFile);
    set(m_blockedBatch, std::optional<BlockedBatch>(), WorkspaceField::blockedBatch);
}

void Workspace::selectProject(size_t index)
{
    // The same project, or an index past the list, changes nothing and resets nothing.
    if (index == m_document->selectedProject() || index >= m_document->projectNames().size())
        return;
    // State is reset before switching; when the switch throws, the reset stays and the error is
    // shown.
    resetState();
    try {
        m_document->selectProject(index);
    } catch (const std::exception &error) {
        setLoadError(std::string(error.what()));
    }
}

void Workspace::closeDocument()
{
    resetState();
    // The document object itself is kept and only emptied, so the media library, chooser and remap
    // session keep their references to it.
    m_document->reset();
    set(m_documentPath, std::filesystem::path(), WorkspaceField::documentPath);
}

namespace {

std::string questionText(GuardedAction action)
{
    switch (action) {
    case GuardedAction::quit: return "Save the relinked XML before quitting?";
    case GuardedAction::closeDocument: return "Save the relinked XML before closing the document?";
    case GuardedAction::openFile: return "Save the relinked XML before opening another file?";
    case GuardedAction::switchProject: return "Save the relinked XML before switching projects?";
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace

void Workspace::whenResultIsSafe(GuardedAction action, std::function<void()> proceed)
{
    // With no unsaved result the action runs at once, and no question is asked.
    if (!hasUnsavedResult()) {
        proceed();
        return;
    }
    // proceed is held until answerUnsavedQuestion runs it or drops it.
    m_afterQuestion = std::move(proceed);
    set(m_unsavedQuestion, std::optional<UnsavedQuestion>(UnsavedQuestion { action, questionText(action), false, {} }),
        WorkspaceField::unsavedQuestion);
}

void Workspace::answerUnsavedQuestion(UnsavedAnswer answer)
{
    // The question and its continuation are taken out before the question is cleared, so the sheet
    // closes whichever answer came.
    const std::optional<UnsavedQuestion> question = m_unsavedQuestion;
    std::function<void()> proceed = std::move(m_afterQuestion);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    m_afterQuestion = nullptr;
    set(m_unsavedQuestion, std::optional<UnsavedQuestion>(), WorkspaceField::unsavedQuestion);
    switch (answer) {
    case UnsavedAnswer::cancel:
        return;
    case UnsavedAnswer::discard:
        if (proceed)
            proceed();
        return;
    case UnsavedAnswer::save:
        // Only a result that reached its file lets the action go on; one that could not be
        // written asks again once its error is read.
        saveResult([this, action = question ? question->action : GuardedAction::quit, proceed](bool saved) {
            if (saved && proceed)
                proceed();
            else if (m_saveError)
                m_questionAfterSaveError.emplace(action, proceed);
        });
        return;
    }
}

void Workspace::whenQueueIsSafe(GuardedAction action, std::function<void()> proceed)
{
    // An empty queue lets the action run at once.
    if (m_queue.empty()) {
        proceed();
        return;
    }
    const size_t count = m_queue.size();
    // Example: with 3 pairs the question reads "Quit without relinking the 3 queued pairs?" and
    // the detail says "3 pairs are in the relink queue … quitting loses them".
    UnsavedQuestion question { action, count == 1 ? "Quit without relinking the queued pair?"
                                                  : "Quit without relinking the " + std::to_string(count) + " queued pairs?",
                               true,
                               (count == 1 ? std::string("A pair is") : std::to_string(count) + " pairs are")
                                       + " in the relink queue and not relinked yet; quitting loses "
                                       + (count == 1 ? "it" : "them") + ". Execute Relink Queue relinks them." };
    m_afterQuestion = std::move(proceed);
    set(m_unsavedQuestion, std::optional<UnsavedQuestion>(std::move(question)), WorkspaceField::unsavedQuestion);
}

void Workspace::dismissSaveError()
{
    setSaveError(std::nullopt);
    if (m_questionAfterSaveError) {
        // The parked question is moved out and reset first, so whenResultIsSafe can park it again
        // if needed.
        auto [action, proceed] = std::move(*m_questionAfterSaveError);
        m_questionAfterSaveError.reset();
        // Asks again; if the result no longer counts as unsaved, the action runs at once.
        whenResultIsSafe(action, std::move(proceed));
        return;
    }
    // With no parked question, a result that can be saved shows the success alert unless the
    // changes sheet is open.
    if (canSaveResult() && !m_showChanges)
        setShowSuccessAlert(true);
}

void Workspace::requestCloseDocument()
{
    whenResultIsSafe(GuardedAction::closeDocument, [this] { closeDocument(); });
}

void Workspace::requestSelectProject(size_t index)
{
    // Selecting the current project asks nothing.
    if (index == m_document->selectedProject())
        return;
    whenResultIsSafe(GuardedAction::switchProject, [this, index] { selectProject(index); });
}

void Workspace::dismissBlockedBatch()
{
    set(m_blockedBatch, std::optional<BlockedBatch>(), WorkspaceField::blockedBatch);
}


void Workspace::setTargetFromSelection()
{
    set(m_findAsset, firstSelected(m_document->projectAssets(), m_selectedProjectIDs), WorkspaceField::findAsset);
}

void Workspace::setReplacementFromSelection()
{
    set(m_replaceAsset, firstSelected(m_media.browserCandidates(), m_selectedBrowserIDs), WorkspaceField::replaceAsset);
}

void Workspace::timelineModeChanged()
{
    // Changing the base order drops the column keys, so the new base order shows as it is.
    setProjectSortOrder({});
}

void Workspace::setCompareContent(bool compare)
{
    // The choice is saved as a setting, which the constructor reads back.
    m_services.setSetting("compareContent", compare);
    set(m_compareContent, compare, WorkspaceField::compareContent);
}

void Workspace::addSuggestedMatches()
{
    // Without content comparison, matching runs at once with an empty judge.
    if (!m_compareContent) {
        applySuggestedMatches({});
        return;
    }
    // A second request while a comparison is running is ignored.
    if (m_isComparingContent)
        return;
    // Pictures and sound are compared on a worker, from values only: where each offline target's
    // and each candidate's media may be is read from the tree here; whether it is there is asked
    // on the worker (a network share must not hold the window).
    struct Side
    {
        MediaAsset asset;
        std::vector<std::filesystem::path> places;
    };
    std::vector<Side> targets;
    for (const MediaAsset &asset : m_document->projectAssets()) {
        // Targets are project assets not known to be reachable: offline ones, and ones not looked
        // for yet.
        if (m_media.isReachable(asset) != true)
            targets.push_back({ asset, mediaPathsOf(asset) });
    }
    std::vector<Side> candidates;
    // Candidates are the event-only assets plus the media files on disk.
    std::vector<MediaAsset> all = m_document->eventOnlyAssets();
    all.insert(all.end(), m_media.mediaFiles().begin(), m_media.mediaFiles().end());
    for (const MediaAsset &candidate : all)
        candidates.push_back({ candidate, mediaPathsOf(candidate) });
    // A fresh cancel flag replaces the last one. A previous run's result no longer matches
    // m_contentCancel and is dropped when it arrives.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_contentCancel = cancel;
    set(m_isComparingContent, true, WorkspaceField::isComparingContent);
    Workspace *self = this;
    // The worker checks the weak pointer before it touches self, so a result arriving after the
    // workspace is gone does nothing.
    const std::weak_ptr<bool> alive = m_alive;
    m_services.runInBackground([self, alive, cancel, targets = std::move(targets),
                                candidates = std::move(candidates)](const PlatformServices::InterfacePost &post) {
        using Found = std::map<std::pair<std::string, std::string>, ContentEvidence>;
        auto found = std::make_shared<Found>();
        ContentCache cache(ContentCache::defaultLocation());
        // The raw flag pointer stays valid because the task holds cancel's shared_ptr for its
        // whole run.
        ContentComparer comparer(&cache, ProbeLimits { std::chrono::seconds(30), cancel.get() });
        std::vector<std::optional<std::filesystem::path>> candidateFiles;
        // Each candidate's first existing file is found once, not once per target.
        for (const Side &candidate : candidates)
            candidateFiles.push_back(firstFileOf(candidate.places));
        for (const Side &target : targets) {
            const auto targetFile = firstFileOf(target.places);
            // A target without a file is skipped, and its pairs get the "offline" evidence below.
            if (!targetFile)
                continue;
            // Once cancel is set, each inner loop stops at once, so the remaining targets pass
            // without comparing.
            for (size_t i = 0; i < candidates.size() && !cancel->load(); ++i) {
                const MediaAsset &candidate = candidates[i].asset;
                // Skipped: candidates with no file, the target itself, and pairs where only one
                // side has video.
                if (!candidateFiles[i] || candidate.id() == target.asset.id() || candidate.hasVideo() != target.asset.hasVideo())
                    continue;
                const MediaSide targetSide { *targetFile, target.asset.startTime().value_or(ExactTime()), target.asset.frameDurationTime(),
                                             target.asset.audioRate(), target.asset.hasVideo() };
                const MediaSide candidateSide { *candidateFiles[i], candidate.startTime().value_or(ExactTime()), candidate.frameDurationTime(),
                                                candidate.audioRate(), candidate.hasVideo() };
                (*found)[{ target.asset.id(), candidate.id() }] = comparer.compare(targetSide, candidateSide);
            }
        }
        post([self, alive, cancel, found] {
            // Dropped when the workspace is gone, a newer run has replaced this one, or the run
            // was cancelled.
            if (!alive.lock() || self->m_contentCancel != cancel || cancel->load())
                return;
            self->m_contentCancel.reset();
            self->set(self->m_isComparingContent, false, WorkspaceField::isComparingContent);
            self->applySuggestedMatches([found](const MediaAsset &target, const MediaAsset &candidate) {
                if (const auto hit = found->find({ target.id(), candidate.id() }); hit != found->end())
                    return hit->second;
                // A pair that was never compared reads as unreadable, with both reasons saying its
                // media is offline.
                ContentEvidence none;
                none.isTargetReadable = false;
                none.pictureReason = none.soundReason = "the clip's media is offline";
                return none;
            });
        });
    });
}

void Workspace::applySuggestedMatches(const ContentJudge &judge)
{
    MatchResult match = matchTargets(*m_document, m_media.mediaFiles(), judge);
    auto queue = m_queue;
    std::vector<MatchPair> sure;
    for (SurePair &pair : match.pairs)
        sure.push_back(std::move(pair.pair));
    const size_t before = queue.size();
    // Counted by the change in size, so proposals that appendProposals does not add are not
    // counted as queued.
    appendProposals(queue, std::move(sure));
    const size_t queued = queue.size() - before;
    // Choices for targets that now have a queued pair are dropped.
    std::erase_if(match.choices, [&queue](const TargetChoice &choice) { return isSourceQueued(queue, choice.target.id()); });
    set(m_queue, std::move(queue), WorkspaceField::queue);
    const size_t choices = match.choices.size();
    set(m_choices, std::move(match.choices), WorkspaceField::choices);

    // Offline targets that nothing was found for are named, so that none is taken for decided.
    std::vector<std::string> unmatched;
    for (const MediaAsset &target : m_document->projectAssets()) {
        // Whether its file is there as last looked for off the interface thread, not asked again here.
        if (m_media.isReachable(target) == true || isSourceQueued(m_queue, target.id()) || needsChoice(target.id()))
            continue;
        unmatched.push_back("\u201C" + target.displayName() + "\u201D");
    }
    std::string none;
    // Unmatched targets are named only when something else was found; otherwise the "No matches"
    // summary covers them.
    if (!unmatched.empty() && (choices > 0 || queued > 0)) {
        none = " " + std::to_string(unmatched.size()) + (unmatched.size() == 1 ? " target has" : " targets have") + " no candidate: ";
        // At most five names are listed. Example: 7 unmatched gives " 7 targets have no candidate:
        // " with five names and then ", …".
        for (size_t i = 0; i < unmatched.size() && i < 5; ++i)
            none += (i ? ", " : "") + unmatched[i];
        none += unmatched.size() > 5 ? ", \u2026" : ".";
    }
    std::optional<std::string> summary;
    if (choices > 0) {
        summary = "Auto-Match queued " + std::to_string(queued) + (queued == 1 ? " pair. " : " pairs. ") + std::to_string(choices)
                + (choices == 1 ? " target needs" : " targets need")
                + " a choice: several clips fit, or none surely. They are marked in the project table." + none;
    } else if (queued == 0 && match.pairs.empty()) {
        summary = std::string("No matches: no offline project clip shares a name stem and a compatible frame rate with an event clip")
                + (m_media.mediaFiles().empty() ? "" : " or a media file") + (judge ? ", nor pictures or sound with one." : ".");
    } else if (!none.empty()) {
        summary = "Auto-Match queued " + std::to_string(queued) + (queued == 1 ? " pair." : " pairs.") + none;
    }
    set(m_autoMatchSummary, std::move(summary), WorkspaceField::autoMatchSummary);
}

void Workspace::dismissAutoMatchSummary()
{
    set(m_autoMatchSummary, std::optional<std::string>(), WorkspaceField::autoMatchSummary);
}

bool Workspace::needsChoice(const std::string &targetID) const
{
    // True when any stored choice names this target.
    return std::any_of(m_choices.begin(), m_choices.end(), [&](const TargetChoice &choice) { return choice.target.id() == targetID; });
}

bool Workspace::canChooseReplacement() const
{
    // Enabled when at least one selected id is a listed project asset.
    return firstSelected(m_document->projectAssets(), m_selectedProjectIDs).has_value();
}

void Workspace::openChooser(std::optional<std::string> targetID)
{
    // Without an id, the first selected project asset in table order is used; with nothing
    // selected the chooser stays closed.
    if (!targetID) {
        const auto selected = firstSelected(m_document->projectAssets(), m_selectedProjectIDs);
        if (!selected)
            return;
        targetID = selected->id();
    }
    m_chooser.open(std::move(*targetID));
}

void Workspace::chooseReplacement(const std::string &candidateID)
{
    if (!m_chooser.target())
        return;
    // Looked up before close, because close clears the target id.
    const MediaAsset *target = m_document->assetWithID(*m_chooser.target());
    const MediaAsset *candidate = m_media.candidateWithID(candidateID);
    m_chooser.close();
    // The chooser closes even when the target or the candidate is gone.
    if (!target || !candidate)
        return;
    // Copied out of the document and the library before tryAddToQueue, which changes state and
    // sends notifications.
    const MediaAsset source = *target;
    const MediaAsset replacement = *candidate;
    tryAddToQueue(source, replacement);
}

void Workspace::dropChoice(const std::string &targetID)
{
    // A target with no pending choice raises no notification.
    if (!needsChoice(targetID))
        return;
    auto choices = m_choices;
    std::erase_if(choices, [&](const TargetChoice &choice) { return choice.target.id() == targetID; });
    set(m_choices, std::move(choices), WorkspaceField::choices);
}

void Workspace::setPairShift(const Uuid &pairID, bool shift)
{
    auto queue = m_queue;
    for (MatchPair &pair : queue) {
        // Every queued pair with this id gets the flag; other pairs are stored unchanged.
        if (pair.id == pairID)
            pair.shift = shift;
    }
    set(m_queue, std::move(queue), WorkspaceField::queue);
}

PlannedAlignment Workspace::alignmentOf(const MatchPair &pair) const
{
    const RelinkPlan &plan = queuePlan();
    for (size_t i = 0; i < plan.pairs.size(); ++i) {
        if (plan.pairs[i].id == pair.id)
            return plan.alignments[i];
    }
    // A pair not in the plan gets a default-constructed alignment.
    return {};
}

void Workspace::confirmPendingPair(const MatchPair &pair)
{
    const MatchPair confirmed = pair; // pair may be the pending pair itself
    // The sheet is closed before the queue changes.
    setShowWarningsSheet(false);
    auto queue = m_queue;
    queue.push_back(confirmed);
    set(m_queue, std::move(queue), WorkspaceField::queue);
    // The source's pending choice is dropped, so Auto-Match marks no longer show for it.
    dropChoice(confirmed.source.id());
    set(m_findAsset, std::optional<MediaAsset>(), WorkspaceField::findAsset);
    set(m_replaceAsset, std::optional<MediaAsset>(), WorkspaceField::replaceAsset);
    set(m_pendingPair, std::optional<MatchPair>(), WorkspaceField::pendingPair);
    // A reviewed single pair joins the queue rather than running: said, so that nobody takes it
    // for relinked.
    set(m_queuedNotice,
        std::optional<std::string>("\u201C" + confirmed.source.displayName() + "\u201D \u2192 \u201C" + confirmed.replacement.displayName()
                                   + "\u201D is queued, not relinked yet: Execute Relink Queue relinks it."),
        WorkspaceField::queuedNotice);
}

void Workspace::reviewPair(MatchPair pair)
{
    set(m_pendingPair, std::optional<MatchPair>(std::move(pair)), WorkspaceField::pendingPair);
    setShowWarningsSheet(true);
}

void Workspace::executeSinglePair()
{
    if (!m_findAsset || !m_replaceAsset)
        return;
    const MediaAsset source = *m_findAsset;
    const MediaAsset replacement = *m_replaceAsset;
    const auto warnings = warningsOf(source, replacement);
    // needsReview also depends on the timecode-repair switch. Any warning needing review opens the
    // sheet; otherwise the pair runs at once as a one-pair queue.
    const bool review = std::any_of(warnings.begin(), warnings.end(),
                                    [this](const ReplaceWarning &warning) { return needsReview(warning, m_repairTimecode); });
    if (!review)
        executeQueue({ MatchPair(source, replacement) });
    else
        reviewPair(MatchPair(source, replacement));
}

void Workspace::cancelPendingPair()
{
    // The pending pair is discarded and not queued.
    setShowWarningsSheet(false);
    set(m_pendingPair, std::optional<MatchPair>(), WorkspaceField::pendingPair);
}

bool Workspace::openDocument(const std::filesystem::path &path)
{
    // Read first: a file that does not load leaves the open one as it was.
    FCPXMLDocument loaded;
    // Any exception from load becomes the load error, and false is returned.
    try {
        loaded.load(path);
    } catch (const std::exception &error) {
        setLoadError(std::string(error.what()));
        return false;
    }
    // Reached only after a successful load. State is reset, and adopt fills the existing document
    // object, so the references held by the media library, chooser and remap session stay valid.
    resetState();
    m_document->adopt(std::move(loaded));
    set(m_documentPath, path, WorkspaceField::documentPath);
    return true;
}

} // namespace Quorvane

// Executing the queue, saving the result and the feedback link.

#include "asciitext.h"
#include "fileurl.h"
#include "links.h"
#include "workspace.h"

#include <algorithm>

namespace Quorvane {

void Workspace::executeQueue(const std::vector<MatchPair> &pairs)
{
    // An empty list returns before anything is cleared, so an earlier notice and saved file stay
    // as they were.
    if (pairs.empty())
        return;
    set(m_queuedNotice, std::optional<std::string>(), WorkspaceField::queuedNotice);
    set(m_savedFile, std::optional<std::filesystem::path>(), WorkspaceField::savedFile);
    // What undoRelink puts back, kept only if this run writes.
    ExecutionUndo before { m_document->xmlDoc() ? m_document->xmlDoc()->serialise() : std::string(), m_document->selectedProject(),
                           m_queue, m_successfullyRelinkedIDs, m_resultData, m_resultFilename, m_relinkChanges, m_isResultSaved,
                           m_replaceCount };
    // The plan is made again for exactly these pairs: one that is blocked now (the fix may have
    // been switched since it was queued) goes to the warnings sheet and nothing is written.
    RelinkRun run;
    try {
        // If runRelink throws, the error is shown as a load error and nothing else changes: the
        // queue, the results and the earlier undo all stay.
        run = runRelink(*m_document, pairs, relinkOptions());
    } catch (const std::exception &error) {
        setLoadError(std::string(error.what()));
        return;
    }
    // A run that neither wrote nor found everything already done has a blocked pair; the first one
    // is opened for review and the run stops there.
    if (!run.isWritten && !run.isUnchanged) {
        reviewPair(run.plan.pairs[*run.plan.firstBlockedPair()]);
        return;
    }
    // An unchanged run does not write, so it keeps the undo of the previous write.
    if (run.isWritten)
        m_undo = std::move(before);
    // Three outcomes. A write with count 3 gives "Successfully updated 3 instances." A count above
    // 0 with no write gives the already-replaced message. Count 0 names the sources instead.
    if (run.isWritten && run.count > 0) {
        keepResult(run.changes);
        m_resultMessage = "Successfully updated " + std::to_string(run.count) + " instances.";
    } else if (run.count > 0) {
        m_resultMessage = "Nothing was changed: these clips already use their replacements.";
    } else {
        // Nothing is kept as a result: there is nothing new to save.
        std::string names;
        // Quotes each source's display name, joined by commas: sources A and B give “A”, “B”.
        for (const MatchPair &pair : pairs)
            names += (names.empty() ? "\u201C" : ", \u201C") + pair.source.displayName() + "\u201D";
        m_resultMessage = "Nothing was changed: no clip of the timeline uses " + names + ".";
    }
    set(m_replaceCount, run.count, WorkspaceField::replaceCount);
    setShowSuccessAlert(true);

    // Each source in pairs is marked as relinked, even when nothing was written or the count is 0.
    auto relinked = m_successfullyRelinkedIDs;
    for (const MatchPair &pair : pairs)
        relinked.insert(pair.source.id());
    set(m_successfullyRelinkedIDs, std::move(relinked), WorkspaceField::successfullyRelinkedIDs);

    // The queue is cleared only when pairs holds the same ids in the same order and number; a
    // subset or a reordered list leaves it queued.
    const bool isWholeQueue = pairs.size() == m_queue.size()
            && std::equal(pairs.begin(), pairs.end(), m_queue.begin(),
                          [](const MatchPair &a, const MatchPair &b) { return a.id == b.id; });
    if (isWholeQueue)
        clearQueue();
}

void Workspace::undoRelink()
{
    // Only the latest write can be undone; without a snapshot this does nothing.
    if (!m_undo)
        return;
    ExecutionUndo undo = std::move(*m_undo);
    // The snapshot is released before loading, so a second undo does nothing, and a failed load
    // also loses it.
    m_undo.reset();
    try {
        m_document->loadData(std::move(undo.documentBytes));
        // A project of 0 is not reselected.
        if (undo.project != 0)
            m_document->selectProject(undo.project);
    } catch (const std::exception &error) {
        setLoadError(std::string(error.what()));
        return;
    }
    // Records made from the tree that was let go are made again from the restored one.
    auto rebind = [this](const MediaAsset &asset) {
        // Assets on disk are kept as they were. Others are looked up by id in the reloaded
        // document, and the old record is kept when none is found.
        const MediaAsset *found = asset.isOnDisk() ? nullptr : m_document->assetWithID(asset.id());
        return found ? *found : asset;
    };
    std::vector<MatchPair> queue;
    for (MatchPair pair : undo.queue) {
        pair.source = rebind(pair.source);
        pair.replacement = rebind(pair.replacement);
        queue.push_back(std::move(pair));
    }
    // The plan, the find and replace choices and the selections are cleared because they came from
    // the released tree.
    m_queuePlan.reset();
    set(m_findAsset, std::optional<MediaAsset>(), WorkspaceField::findAsset);
    set(m_replaceAsset, std::optional<MediaAsset>(), WorkspaceField::replaceAsset);
    set(m_selectedProjectIDs, {}, WorkspaceField::selectedProjectIDs);
    set(m_selectedBrowserIDs, {}, WorkspaceField::selectedBrowserIDs);
    set(m_queue, std::move(queue), WorkspaceField::queue);
    set(m_successfullyRelinkedIDs, std::move(undo.successfullyRelinkedIDs), WorkspaceField::successfullyRelinkedIDs);
    set(m_resultData, std::move(undo.resultData), WorkspaceField::resultData);
    set(m_resultFilename, std::move(undo.resultFilename), WorkspaceField::resultFilename);
    set(m_relinkChanges, std::move(undo.relinkChanges), WorkspaceField::relinkChanges);
    set(m_isResultSaved, undo.isResultSaved, WorkspaceField::isResultSaved);
    set(m_replaceCount, undo.replaceCount, WorkspaceField::replaceCount);
    set(m_savedFile, std::optional<std::filesystem::path>(), WorkspaceField::savedFile);
    setShowSuccessAlert(false);
    setShowChanges(false);
}

void Workspace::keepResult(std::vector<RelinkChange> changes)
{
    // The result is the document's current serialisation, with a file name made from the project
    // name, and it is marked unsaved.
    m_queuePlan.reset();
    set(m_resultData, std::optional<std::string>(m_document->xmlDoc()->serialise()), WorkspaceField::resultData);
    set(m_resultFilename, relinkedFileName(m_document->projectName()), WorkspaceField::resultFilename);
    // One report per result: it always describes the bytes "Save XML" writes.
    auto all = m_relinkChanges;
    // New changes are appended, so runs of 2 and then 3 changes give a report of 5 rows.
    all.insert(all.end(), std::make_move_iterator(changes.begin()), std::make_move_iterator(changes.end()));
    set(m_relinkChanges, std::move(all), WorkspaceField::relinkChanges);
    set(m_isResultSaved, false, WorkspaceField::isResultSaved);
}

void Workspace::saveResult(std::function<void(bool saved)> done)
{
    // The panel answers asynchronously. done gets true only when a path was chosen, result bytes
    // exist and writeFile returned no failure text. A cancel also calls done(false).
    m_services.showSavePanel(cleanFileName(m_resultFilename), m_documentPath.parent_path(), [this, done](std::optional<std::filesystem::path> chosen) {
        bool saved = false;
        if (chosen && m_resultData) {
            // writeFile returns a failure message, or an empty optional on success.
            if (auto failure = m_services.writeFile(*chosen, *m_resultData)) {
                setSaveError("The file \u201C" + chosen->filename().string() + "\u201D could not be saved: " + *failure);
            } else {
                saved = true;
                set(m_isResultSaved, true, WorkspaceField::isResultSaved);
                set(m_savedFile, chosen, WorkspaceField::savedFile);
            }
        }
        if (done)
            done(saved);
    });
}

void Workspace::saveReport()
{
    // A trailing ".fcpxml" is cut only when something comes before it, so "Cut.fcpxml" becomes
    // "Cut Changes.csv" while a bare ".fcpxml" is kept whole.
    const std::string stem = m_resultFilename.size() > 7 && m_resultFilename.ends_with(".fcpxml")
            ? m_resultFilename.substr(0, m_resultFilename.size() - 7) : m_resultFilename;
    m_services.showReportSavePanel(cleanFileName(stem + " Changes.csv"), m_documentPath.parent_path(), [this](std::optional<std::filesystem::path> chosen) {
        if (!chosen)
            return;
        // The extension is compared case-insensitively. ".JSON" writes JSON with the header; any
        // other extension writes CSV, which has no header.
        const bool isJson = asciiLower(chosen->extension().string()) == ".json";
        const ReportHeader header { m_documentPath.string(), m_document->projectName(), reportDateNow(),
                                    m_repairTimecode ? "auto" : "keep" };
        const std::string bytes = isJson ? changeReportJson(m_relinkChanges, header) : changeReportCsv(m_relinkChanges);
        if (auto failure = m_services.writeFile(*chosen, bytes))
            setSaveError("The file \u201C" + chosen->filename().string() + "\u201D could not be saved: " + *failure);
        else
            set(m_savedFile, chosen, WorkspaceField::savedFile);
    });
}

// Opens the folder of the last saved result or report; nothing happens before a save.
void Workspace::showSavedFileInFolder()
{
    if (m_savedFile)
        m_services.openURL(fileURL(m_savedFile->parent_path()));
}

std::string Workspace::feedbackURL() const
{
    // The newline is in neither kept set, so it is percent-encoded like the other characters of
    // the body.
    const std::string body = "Project: " + m_document->projectName() + "\nXML: " + m_document->version();
    // Only unreserved characters stay, so a name such as "Cut & cc=x@y" cannot add fields.
    return "mailto:" + std::string(Links::feedbackAddress) + "?subject="
            + percentEncode(Links::feedbackSubject, "-._~") + "&body=" + percentEncode(body, "-._~");
}

void Workspace::sendFeedback()
{
    m_services.openURL(feedbackURL());
}

} // namespace Quorvane

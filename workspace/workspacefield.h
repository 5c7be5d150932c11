/*
 * Names each workspace field so that set calls and change notifications can say which field
 * changed. Observers compare against these values to refresh only what a change touches.
 */
#pragma once

namespace Quorvane {

// The fields of the workspace, named in its change notifications.
enum class WorkspaceField {
    findAsset, replaceAsset, selectedProjectIDs, selectedBrowserIDs, queue, successfullyRelinkedIDs,
    showWarningsSheet, pendingPair, showAbout, showSuccessAlert, showTCHelp, repairTimecode, resultData,
    resultFilename, replaceCount, loadError, showProjectLevelWarning, projectSortOrder, browserSortOrder,
    timelineMode, saveError, relinkChanges, showChanges, projectFilter, browserFilter,
    choices, autoMatchSummary, chooserTarget, documentPath, isResultSaved, unsavedQuestion, blockedBatch,
    mediaFiles, mediaScan, mediaNotice, reachability, remapRequest, compareContent, isComparingContent, frames,
    queuedNotice, savedFile,
};

} // namespace Quorvane

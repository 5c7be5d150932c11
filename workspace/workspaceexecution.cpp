// Executing the queue, saving the result and the feedback link.

#include "asciitext.h"
#include "fileurl.h"
#include "links.h"
#include "workspace.h"

#include <algorithm>

namespace Quorvane {

void Workspace::executeQueue(const std::vector<MatchPair> &pairs)
{
    if (pairs.empty())
        return;
    // The fix may have been switched since the pairs were queued: a use that now falls wholly
    // outside its replacement's media is not written.
    if (m_document->xmlDoc()) {
        if (auto blocked = firstBlockedPair(pairs)) {
            reviewPair(std::move(*blocked));
            return;
        }
    }
    RelinkResult result;
    try {
        result = m_document->replaceBatch(pairs, m_repairTimecode);
    } catch (const std::exception &error) {
        setLoadError(std::string(error.what()));
        return;
    }
    set(m_resultData, std::optional<std::string>(std::move(result.data)), WorkspaceField::resultData);
    set(m_replaceCount, result.count, WorkspaceField::replaceCount);
    set(m_resultFilename, std::move(result.filename), WorkspaceField::resultFilename);
    set(m_relinkChanges, std::move(result.changes), WorkspaceField::relinkChanges);
    setShowSuccessAlert(true);

    auto relinked = m_successfullyRelinkedIDs;
    for (const MatchPair &pair : pairs)
        relinked.insert(pair.source.id());
    set(m_successfullyRelinkedIDs, std::move(relinked), WorkspaceField::successfullyRelinkedIDs);

    const bool isWholeQueue = pairs.size() == m_queue.size()
            && std::equal(pairs.begin(), pairs.end(), m_queue.begin(),
                          [](const MatchPair &a, const MatchPair &b) { return a.id == b.id; });
    if (isWholeQueue)
        clearQueue();
}

std::string proposedSaveName(const std::string &filename)
{
    std::string name = filename;
    for (char &c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            c = '-';
    }
    if (name.find_first_not_of('.') == std::string::npos)
        name = "-";
    return name;
}

void Workspace::saveResult()
{
    m_services.showSavePanel(proposedSaveName(m_resultFilename), [this](std::optional<std::filesystem::path> chosen) {
        if (!chosen || !m_resultData)
            return;
        if (auto failure = m_services.writeFile(*chosen, *m_resultData))
            setSaveError("The file \u201C" + chosen->filename().string() + "\u201D could not be saved: " + *failure);
    });
}

void Workspace::saveReport()
{
    const std::string stem = m_resultFilename.size() > 7 && m_resultFilename.ends_with(".fcpxml")
            ? m_resultFilename.substr(0, m_resultFilename.size() - 7) : m_resultFilename;
    m_services.showReportSavePanel(proposedSaveName(stem + " Changes.csv"), [this](std::optional<std::filesystem::path> chosen) {
        if (!chosen)
            return;
        const bool isJson = asciiLower(chosen->extension().string()) == ".json";
        const std::string bytes = isJson ? changeReportJson(m_relinkChanges) : changeReportCsv(m_relinkChanges);
        if (auto failure = m_services.writeFile(*chosen, bytes))
            setSaveError("The file \u201C" + chosen->filename().string() + "\u201D could not be saved: " + *failure);
    });
}

std::string Workspace::feedbackURL() const
{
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

/*
 * Holds one optional folder-remap request edited on the interface thread: open starts it, the
 * setters edit it through change, and a change to either folder drops the preview and calls
 * lookAtNewPlace. That plans the remap on the interface thread; a worker then checks which new
 * paths exist and posts a preview, then reads each file found and posts the results to judgeFiles,
 * which records misfits. Each look raises m_round and replaces m_cancel, so posts from older looks
 * are ignored. apply takes the request, closes the session, and writes the remap only when
 * canApply holds.
 */
#include "remapsession.h"

#include "mediascan.h"
#include "remapfit.h"

#include <chrono>
#include <unordered_map>

namespace Quorvane {

RemapSession::RemapSession(PlatformServices &services, FCPXMLDocument &document, std::function<void()> changed)
    : m_services(services), m_document(document), m_changed(std::move(changed))
{
}

RemapSession::~RemapSession()
{
    // Stops the worker's checks and reads; its posted tasks are dropped through m_alive.
    if (m_cancel)
        *m_cancel = true;
}

void RemapSession::open(std::string from)
{
    RemapRequest request;
    request.from = std::move(from);
    // Replaces any earlier request; no look starts, because lookAtNewPlace needs both folders set.
    m_request = std::move(request);
    m_changed();
}

void RemapSession::change(const std::function<void(RemapRequest &)> &edit, bool foldersChanged)
{
    if (!m_request)
        return;
    edit(*m_request);
    if (foldersChanged)
        m_request->preview.reset();
    m_changed();
    if (foldersChanged)
        lookAtNewPlace();
}

void RemapSession::setFrom(std::string folder)
{
    change([&folder](RemapRequest &request) { request.from = std::move(folder); }, true);
}

void RemapSession::setTo(std::string folder)
{
    change([&folder](RemapRequest &request) { request.to = std::move(folder); }, true);
}

void RemapSession::setAllowMissing(bool allow)
{
    change([allow](RemapRequest &request) { request.allowMissing = allow; }, false);
}

void RemapSession::setAccepted(size_t index, bool accepted)
{
    change([index, accepted](RemapRequest &request) {
        // Without a preview, or with an index out of range, nothing is edited, but changed still
        // runs.
        if (request.preview && index < request.preview->sources.size())
            request.preview->sources[index].isAccepted = accepted;
    }, false);
}

void RemapSession::chooseFolder(bool from)
{
    if (!m_request)
        return;
    const std::string start = from ? m_request->from : m_request->to;
    m_services.showFolderPanel(from ? "The Folder the Media Was In" : "The Folder the Media Is In Now", start,
                               [this, from, alive = std::weak_ptr<bool>(m_alive)](std::optional<std::filesystem::path> folder) {
                                   if (!alive.lock() || !folder)
                                       return;
                                   // Going through the setters restarts the look for the new
                                   // folder.
                                   from ? setFrom(folder->string()) : setTo(folder->string());
                               });
}

void RemapSession::lookAtNewPlace()
{
    const uint64_t round = ++m_round;
    // The round and the flag move on before the folders are checked, so emptying a folder still
    // stops the earlier look.
    if (m_cancel)
        *m_cancel = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    if (!m_request || m_request->from.empty() || m_request->to.empty())
        return;
    // The sources are found here, on the interface thread (the tree is not shared); the worker
    // looks for the new files, then reads those it found.
    auto plan = std::make_shared<RemapPlan>(
            planRemap(m_document, { { m_request->from, m_request->to } }, [](const std::string &) { return false; }));
    std::vector<std::string> paths;
    for (const RemappedSource &source : plan->sources)
        paths.push_back(source.newPath);
    RemapSession *self = this;
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    m_services.runInBackground([self, alive, round, cancel, plan, paths = std::move(paths)](const PlatformServices::InterfacePost &post) {
        std::vector<bool> there;
        for (const std::string &path : paths)
            there.push_back(!*cancel && fileIsThere(path));
        if (*cancel)
            return;
        // The first post shows the preview with the exists flags; the read results follow in a
        // second post.
        post([self, alive, round, plan, there] {
            if (!alive.lock() || self->m_round != round || !self->m_request)
                return;
            for (size_t i = 0; i < plan->sources.size(); ++i)
                plan->sources[i].exists = there[i];
            self->m_request->preview = std::move(*plan);
            self->m_changed();
        });
        // Each file once, also when an original and its proxy or two assets share it.
        auto probes = std::make_shared<std::vector<std::optional<ProbeResult>>>(paths.size());
        std::unordered_map<std::string, size_t> read;
        for (size_t i = 0; i < paths.size(); ++i) {
            if (*cancel)
                return;
            if (!there[i])
                continue;
            if (const auto earlier = read.find(paths[i]); earlier != read.end()) {
                (*probes)[i] = (*probes)[earlier->second];
                continue;
            }
            (*probes)[i] = probeMediaFile(paths[i], ProbeLimits { std::chrono::seconds(10), cancel.get() });
            read.emplace(paths[i], i);
        }
        post([self, alive, round, probes] {
            if (alive.lock() && self->m_round == round && self->m_request && self->m_request->preview)
                self->judgeFiles(*probes);
        });
    });
}

void RemapSession::judgeFiles(const std::vector<std::optional<ProbeResult>> &probes)
{
    std::vector<RemappedSource> &sources = m_request->preview->sources;
    // probes[i] belongs to sources[i], since paths were built from plan->sources in the same
    // order.
    for (size_t i = 0; i < sources.size() && i < probes.size(); ++i) {
        const auto &result = probes[i];
        // Missing files, files not read and cancelled reads keep their misfits unchanged.
        if (!sources[i].exists || !result || result->isCancelled)
            continue;
        if (!result->probe) {
            const std::string reason = result->failure ? result->failure->reason : "it could not be read";
            sources[i].misfits = std::vector<std::string> { "cannot be read as media: " + reason };
            continue;
        }
        const MediaAsset *asset = m_document.assetWithID(sources[i].assetID);
        // A source whose asset is no longer in the document gets no misfits.
        sources[i].misfits = asset ? remapMisfits(m_document, *asset, fileCandidate(*result->probe), sources[i].isProxy)
                                   : std::vector<std::string>();
    }
    m_changed();
}

bool RemapSession::canApply() const
{
    // Any source the preview counts as unchecked blocks applying.
    if (!m_request || !m_request->preview || m_request->preview->uncheckedCount() > 0)
        return false;
    const auto &sources = m_request->preview->sources;
    // At least one source must change under the current allowMissing setting.
    return std::any_of(sources.begin(), sources.end(),
                       [this](const RemappedSource &source) { return source.isChanged(m_request->allowMissing); });
}

std::vector<RelinkChange> RemapSession::apply()
{
    if (!canApply())
        return {};
    // Moved out before close, which resets m_request.
    const RemapRequest request = std::move(*m_request);
    close();
    return writeRemap(*request.preview, request.allowMissing);
}

void RemapSession::close()
{
    // Raising the round and setting the flag make every later post from the look under way find no
    // match.
    ++m_round;
    if (m_cancel)
        *m_cancel = true;
    m_request.reset();
    m_changed();
}

} // namespace Quorvane

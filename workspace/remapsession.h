#pragma once

#include "fcpxmldocument.h"
#include "folderremap.h"
#include "mediaprobe.h"
#include "platformservices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

// The "Change Media Folder…" sheet's request: the folder the media was in, the one it is in now,
// whether a source is changed where its file is not there, and what the change would do: one
// source a row, with whether its new file is there and, once the probe has read it, whether it
// still fits what its clips need (nullopt while the files are looked for, or a folder is missing).
struct RemapRequest
{
    std::string from;
    std::string to;
    bool allowMissing = false;
    std::optional<RemapPlan> preview;
};

// A folder change under way: the request, looked at again on a worker thread whenever a folder
// changes (whether each new file is there, then what each found file is), the editor's word on
// files that do not fit, and the change itself. changed runs on the interface thread after every
// change of the request.
class RemapSession
{
public:
    RemapSession(PlatformServices &services, FCPXMLDocument &document, std::function<void()> changed);
    ~RemapSession();
    RemapSession(const RemapSession &) = delete;
    RemapSession &operator=(const RemapSession &) = delete;

    const std::optional<RemapRequest> &request() const { return m_request; }
    void open(std::string from);
    void setFrom(std::string folder);
    void setTo(std::string folder);
    void setAllowMissing(bool allow);
    // Changes the source at index (of the preview's) although its file does not fit, or not.
    void setAccepted(size_t index, bool accepted);
    // Asks for the old (from) or the new folder with the folder panel.
    void chooseFolder(bool from);
    // Every found file was checked and something would change.
    bool canApply() const;
    // Rewrites the sources as the preview says and closes; what changed, as the change report's rows.
    std::vector<RelinkChange> apply();
    void close();

private:
    void change(const std::function<void(RemapRequest &)> &edit, bool foldersChanged);
    void lookAtNewPlace();
    // Whether each found file fits its source, from what the probe read of it.
    void judgeFiles(const std::vector<std::optional<ProbeResult>> &probes);

    PlatformServices &m_services;
    FCPXMLDocument &m_document;
    std::function<void()> m_changed;
    std::optional<RemapRequest> m_request;
    uint64_t m_round = 0;
    // Stops the worker's probes once the folders changed again.
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quorvane

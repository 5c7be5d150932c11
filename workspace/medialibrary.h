#pragma once

#include "fcpxmldocument.h"
#include "mediascan.h"
#include "platformservices.h"
#include "workspacefield.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {

// A media folder being scanned: how many of its files are read.
struct MediaScanProgress
{
    std::filesystem::path folder;
    size_t done = 0;
    size_t total = 0;
};

// The media on disk the window knows of: the folders added and their files, read on a worker
// thread one folder after another, what a scan had to say, and whether each asset's file of the
// document is there. changed runs on the interface thread with the field that changed
// (mediaFiles, mediaScan, mediaNotice or reachability).
class MediaLibrary
{
public:
    MediaLibrary(PlatformServices &services, const FCPXMLDocument &document, std::function<void(WorkspaceField)> changed);
    // Stops a scan under way; work still running in the background finds the library gone.
    ~MediaLibrary();
    MediaLibrary(const MediaLibrary &) = delete;
    MediaLibrary &operator=(const MediaLibrary &) = delete;

    // The files of the folders added, as candidates beside the event's clips.
    const std::vector<MediaAsset> &mediaFiles() const { return m_files; }
    const std::vector<std::filesystem::path> &mediaFolders() const { return m_folders; }
    // The scan under way; nullopt when none is.
    const std::optional<MediaScanProgress> &mediaScan() const { return m_scan; }
    // What a scan has to say: a folder without media, files that could not be read.
    const std::optional<std::string> &mediaNotice() const { return m_notice; }
    void dismissMediaNotice();
    // Asks for a folder ("Add Media Folder…"), starting in the last folder added (else in
    // start), then scans it.
    void chooseMediaFolder(const std::filesystem::path &start);
    // Scans a folder on a worker thread (one after another when several are added); its files
    // join the candidates when it is done. A folder already added is scanned again.
    void addMediaFolder(const std::filesystem::path &folder);
    // Stops the scan under way and keeps nothing of it; folders waiting are dropped too.
    void cancelMediaScan();
    // The event table's assets and the files on disk no asset stands for.
    std::vector<MediaAsset> browserCandidates() const;
    // A candidate by its id: an asset of the document, else a file's path.
    const MediaAsset *candidateWithID(const std::string &id) const;
    // Whether an asset's file is there, as last looked for off the interface thread; nullopt
    // until it was. A file found by a scan is there.
    std::optional<bool> isReachable(const MediaAsset &asset) const;
    // Looks for every asset's file again, on a worker thread; the answers land in reachability.
    // Done after a load and a folder change, and by the window when it becomes active again
    // (a drive may have been mounted meanwhile).
    void checkReachability();

private:
    template<typename T>
    void keep(T &field, T value, WorkspaceField which)
    {
        field = std::move(value);
        m_changed(which);
    }
    void startNextScan();
    void finishScan(const std::filesystem::path &folder, MediaScan scan, bool cancelled);

    PlatformServices &m_services;
    const FCPXMLDocument &m_document;
    std::function<void(WorkspaceField)> m_changed;
    std::vector<MediaAsset> m_files;
    std::vector<std::filesystem::path> m_folders;
    std::vector<std::filesystem::path> m_waitingFolders;
    std::optional<MediaScanProgress> m_scan;
    std::optional<std::string> m_notice;
    std::shared_ptr<std::atomic<bool>> m_scanCancel;
    std::unordered_map<std::string, bool> m_reachable;
    // The round of looks for files under way; shared with the worker, which stops when it moves on.
    std::shared_ptr<std::atomic<uint64_t>> m_reachabilityRound = std::make_shared<std::atomic<uint64_t>>(0);
    // Work handed back from a worker thread runs only while this lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quorvane

// Media files on disk: folders scanned off the interface thread, their files as candidates, and
// whether each asset's file is there.

#include "medialibrary.h"

#include "fileurl.h"
#include "folderremap.h"
#include "matching.h"
#include "unicodetext.h"

#include <algorithm>
#include <unordered_set>

namespace Quorvane {

namespace {

std::string quoted(const std::string &text)
{
    // Wraps the text in typographic double quotes for the notice sentences.
    return "\u201C" + text + "\u201D";
}

} // namespace

MediaLibrary::MediaLibrary(PlatformServices &services, const FCPXMLDocument &document, std::function<void(WorkspaceField)> changed)
    : m_services(services), m_document(document), m_changed(std::move(changed))
{
}

MediaLibrary::~MediaLibrary()
{
    // The scan under way reads this flag and stops; its posted results are dropped because m_alive
    // ends with the library.
    if (m_scanCancel)
        *m_scanCancel = true;
}

void MediaLibrary::dismissMediaNotice()
{
    keep(m_notice, std::optional<std::string>(), WorkspaceField::mediaNotice);
}

void MediaLibrary::chooseMediaFolder(const std::filesystem::path &start)
{
    // The weak pointer makes an answer that arrives after the library is gone do nothing.
    m_services.showFolderPanel("Add Media Folder", m_folders.empty() ? start : m_folders.back(), [this, alive = std::weak_ptr<bool>(m_alive)](std::optional<std::filesystem::path> folder) {
        if (alive.lock() && folder)
            addMediaFolder(*folder);
    });
}

void MediaLibrary::addMediaFolder(const std::filesystem::path &folder)
{
    m_waitingFolders.push_back(folder);
    // Only one scan runs at a time; the rest wait in order, and finishScan starts the next.
    if (!m_scan)
        startNextScan();
}

void MediaLibrary::startNextScan()
{
    if (m_waitingFolders.empty())
        return;
    const std::filesystem::path folder = m_waitingFolders.front();
    m_waitingFolders.erase(m_waitingFolders.begin());
    // Each scan gets its own flag, and finishScan accepts a result only while m_scanCancel is
    // still this same pointer.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_scanCancel = cancel;
    keep(m_scan, std::optional(MediaScanProgress { folder, 0, 0 }), WorkspaceField::mediaScan);

    // The raw pointer goes to the worker but is used only inside posted tasks on the interface
    // thread, after the alive check.
    MediaLibrary *self = this;
    const std::weak_ptr<bool> alive = m_alive;
    m_services.runInBackground([self, alive, folder, cancel](const PlatformServices::InterfacePost &post) {
        // On the worker: only the folder, the files and the flag are touched here.
        auto scan = std::make_shared<MediaScan>(scanMediaFolders({ folder }, [&post, self, alive, cancel](size_t done, size_t total) {
            post([self, alive, cancel, done, total] {
                // Progress posted after a cancel or after the scan finished (m_scan empty) is
                // ignored.
                if (alive.lock() && !*cancel && self->m_scan)
                    self->keep(self->m_scan, std::optional(MediaScanProgress { self->m_scan->folder, done, total }),
                              WorkspaceField::mediaScan);
            });
        }, *cancel));
        post([self, alive, cancel, folder, scan] {
            // After cancelMediaScan resets m_scanCancel, the pointer no longer matches, so a late
            // result is dropped instead of listed.
            if (alive.lock() && self->m_scanCancel == cancel)
                self->finishScan(folder, std::move(*scan), *cancel);
        });
    });
}

void MediaLibrary::finishScan(const std::filesystem::path &folder, MediaScan scan, bool cancelled)
{
    // The scan state is cleared first, so even a cancelled result leaves no scan shown.
    m_scanCancel.reset();
    keep(m_scan, std::optional<MediaScanProgress>(), WorkspaceField::mediaScan);
    if (cancelled)
        return;
    // A folder scanned again replaces what it gave before, and so does a folder that holds one
    // scanned before: files are named by their folder's real path, so each is listed once.
    std::error_code error;
    // Resolving the real path lets a folder reached by another route replace its earlier files;
    // when that fails, the lexically normal path is used.
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
    auto files = m_files;
    const std::string prefix = (error ? folder.lexically_normal() : real).string();
    std::erase_if(files, [&prefix](const MediaAsset &file) {
        // The character after the prefix must be '/': with prefix /Media/Day1,
        // /Media/Day1/C0001.MP4 and /Media/Day1/A/C0002.MP4 go, but /Media/Day10/C0003.MP4 stays.
        return file.id().compare(0, prefix.size(), prefix) == 0 && file.id().size() > prefix.size() && file.id()[prefix.size()] == '/';
    });
    std::unordered_set<std::string> listed;
    for (const MediaAsset &file : files)
        listed.insert(file.id());
    for (const MediaProbe &probe : scan.files) {
        MediaAsset file = fileCandidate(probe);
        // A probe whose id is already listed is skipped, so each id appears once.
        if (listed.insert(file.id()).second)
            files.push_back(std::move(file));
    }
    // Folders are compared as given, not by real path, so the same folder reached another way is
    // listed again.
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
    keep(m_files, std::move(files), WorkspaceField::mediaFiles);

    std::optional<std::string> notice;
    // A root or a path ending in a separator has an empty filename, so the whole path names the
    // folder.
    const std::string name = quoted(folder.filename().empty() ? folder.string() : folder.filename().string());
    // Nothing found and nothing failed gives the empty-folder notice; any failure gives a summary,
    // such as "3 files of “Card A” can be paired. 2 files could not be read, such as “x.mov”:
    // reason."; a clean scan sets no notice and leaves the previous one.
    if (scan.files.empty() && scan.failures.empty() && scan.unreadableFolders.empty()) {
        notice = name + " holds no media files. Add the folder your camera cards or renders are in.";
    } else if (!scan.failures.empty() || !scan.unreadableFolders.empty()) {
        std::string text = std::to_string(scan.files.size()) + (scan.files.size() == 1 ? " file" : " files") + " of " + name + " can be paired.";
        if (const size_t count = scan.failures.size()) {
            const ProbeFailure &first = scan.failures.front();
            text += " " + std::to_string(count) + (count == 1 ? " file" : " files") + " could not be read, such as "
                    + quoted(readableText(first.path.filename().string())) + ": " + first.reason + ".";
        }
        if (const size_t count = scan.unreadableFolders.size()) {
            const ProbeFailure &first = scan.unreadableFolders.front();
            text += " " + std::to_string(count) + (count == 1 ? " folder" : " folders") + " could not be read, such as "
                    + quoted(readableText(first.path.string())) + ": " + first.reason + ".";
        }
        notice = std::move(text);
    }
    if (notice)
        keep(m_notice, std::move(notice), WorkspaceField::mediaNotice);
    // Moves on to the next waiting folder, if any.
    startNextScan();
}

void MediaLibrary::cancelMediaScan()
{
    // The queue is emptied even when no scan is running.
    m_waitingFolders.clear();
    if (!m_scanCancel)
        return;
    *m_scanCancel = true;
    // Reset so the result posted later fails the pointer check in the scan's final task.
    m_scanCancel.reset();
    keep(m_scan, std::optional<MediaScanProgress>(), WorkspaceField::mediaScan);
}

std::optional<bool> MediaLibrary::isReachable(const MediaAsset &asset) const
{
    // A file found by a scan answers true without a look; document assets use the last round's
    // answer.
    if (asset.isOnDisk())
        return true;
    const auto found = m_reachable.find(asset.id());
    return found == m_reachable.end() ? std::nullopt : std::optional(found->second);
}

void MediaLibrary::checkReachability()
{
    // A newer round makes the one under way stop between two files: its answers would be
    // dropped anyway, and each look can wait on a slow share.
    const uint64_t round = ++*m_reachabilityRound;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    for (const MediaAsset &asset : m_document.assets())
        files.emplace_back(asset.id(), asset.srcPath());
    // The last answers stay until the new ones come (no flicker when the window is activated).
    if (files.empty()) {
        // With no assets, the answers are cleared at once rather than waiting on a worker.
        keep(m_reachable, {}, WorkspaceField::reachability);
        return;
    }
    MediaLibrary *self = this;
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<std::atomic<uint64_t>> current = m_reachabilityRound;
    m_services.runInBackground([self, alive, round, current, files = std::move(files)](const PlatformServices::InterfacePost &post) {
        auto found = std::make_shared<std::unordered_map<std::string, bool>>();
        for (const auto &[id, path] : files) {
            // A newer round has raised the counter; this round stops and posts nothing, not even
            // partial answers.
            if (*current != round)
                return;
            // An asset without a source path counts as not there; for a repeated id, try_emplace
            // keeps the first answer.
            found->try_emplace(id, path && fileIsThere(*path));
        }
        post([self, alive, round, current, found] {
            // Answers from a round that a newer one replaced are dropped.
            if (alive.lock() && *current == round)
                self->keep(self->m_reachable, std::move(*found), WorkspaceField::reachability);
        });
    });
}

std::vector<MediaAsset> MediaLibrary::browserCandidates() const
{
    // Event assets come first, then the scanned files returned by filesNotInDocument.
    std::vector<MediaAsset> assets = m_document.eventOnlyAssets();
    std::vector<MediaAsset> files = filesNotInDocument(m_document, m_files);
    assets.insert(assets.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    return assets;
}

const MediaAsset *MediaLibrary::candidateWithID(const std::string &id) const
{
    // A document asset wins over a scanned file with the same id; the files are searched one by
    // one.
    if (const MediaAsset *asset = m_document.assetWithID(id))
        return asset;
    const auto found = std::find_if(m_files.begin(), m_files.end(), [&id](const MediaAsset &file) { return file.id() == id; });
    return found == m_files.end() ? nullptr : &*found;
}

} // namespace Quorvane

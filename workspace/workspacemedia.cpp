// Media files on disk: scanning folders off the interface thread, the files as candidates, whether
// each asset's file is there, and moving media folders.

#include "fileurl.h"
#include "contentjudge.h"
#include "mediascan.h"
#include "unicodetext.h"
#include "workspace.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Quorvane {

namespace {

std::string quoted(const std::string &text)
{
    return "\u201C" + text + "\u201D";
}

// The deepest folder that holds every path; empty when they share none but the root.
std::string commonFolder(const std::vector<std::string> &paths)
{
    std::optional<std::filesystem::path> common;
    for (const std::string &text : paths) {
        const std::filesystem::path folder = std::filesystem::path(text).parent_path();
        if (!common) {
            common = folder;
            continue;
        }
        std::filesystem::path shared;
        for (auto a = common->begin(), b = folder.begin(); a != common->end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return common && common->has_relative_path() ? common->string() : std::string();
}

} // namespace

Workspace::~Workspace()
{
    if (m_scanCancel)
        *m_scanCancel = true;
    if (m_contentCancel)
        *m_contentCancel = true;
}

std::vector<MediaAsset> Workspace::browserCandidates() const
{
    std::vector<MediaAsset> assets = m_document->eventOnlyAssets();
    std::vector<MediaAsset> files = filesNotInDocument(*m_document, m_mediaFiles);
    assets.insert(assets.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    return assets;
}

const MediaAsset *Workspace::candidateWithID(const std::string &id) const
{
    if (const MediaAsset *asset = m_document->assetWithID(id))
        return asset;
    const auto found = std::find_if(m_mediaFiles.begin(), m_mediaFiles.end(), [&id](const MediaAsset &file) { return file.id() == id; });
    return found == m_mediaFiles.end() ? nullptr : &*found;
}

void Workspace::dismissMediaNotice()
{
    set(m_mediaNotice, std::optional<std::string>(), WorkspaceField::mediaNotice);
}

void Workspace::chooseMediaFolder()
{
    const std::filesystem::path start = m_mediaFolders.empty() ? m_documentPath.parent_path() : m_mediaFolders.back();
    m_services.showFolderPanel("Add Media Folder", start, [this, alive = std::weak_ptr<bool>(m_alive)](std::optional<std::filesystem::path> folder) {
        if (alive.lock() && folder)
            addMediaFolder(*folder);
    });
}

void Workspace::addMediaFolder(const std::filesystem::path &folder)
{
    m_waitingFolders.push_back(folder);
    if (!m_mediaScan)
        startNextScan();
}

void Workspace::startNextScan()
{
    if (m_waitingFolders.empty())
        return;
    const std::filesystem::path folder = m_waitingFolders.front();
    m_waitingFolders.erase(m_waitingFolders.begin());
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_scanCancel = cancel;
    set(m_mediaScan, std::optional(MediaScanProgress { folder, 0, 0 }), WorkspaceField::mediaScan);

    Workspace *self = this;
    const std::weak_ptr<bool> alive = m_alive;
    m_services.runInBackground([self, alive, folder, cancel](const PlatformServices::InterfacePost &post) {
        // On the worker: only the folder, the files and the flag are touched here.
        auto scan = std::make_shared<MediaScan>(scanMediaFolders({ folder }, [&post, self, alive, cancel](size_t done, size_t total) {
            post([self, alive, cancel, done, total] {
                if (alive.lock() && !*cancel && self->m_mediaScan)
                    self->set(self->m_mediaScan, std::optional(MediaScanProgress { self->m_mediaScan->folder, done, total }),
                              WorkspaceField::mediaScan);
            });
        }, *cancel));
        post([self, alive, cancel, folder, scan] {
            if (alive.lock() && self->m_scanCancel == cancel)
                self->finishScan(folder, std::move(*scan), *cancel);
        });
    });
}

void Workspace::finishScan(const std::filesystem::path &folder, MediaScan scan, bool cancelled)
{
    m_scanCancel.reset();
    set(m_mediaScan, std::optional<MediaScanProgress>(), WorkspaceField::mediaScan);
    if (cancelled)
        return;
    // A folder scanned again replaces what it gave before, and so does a folder that holds one
    // scanned before: files are named by their folder's real path, so each is listed once.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
    auto files = m_mediaFiles;
    const std::string prefix = (error ? folder.lexically_normal() : real).string();
    std::erase_if(files, [&prefix](const MediaAsset &file) {
        return file.id().compare(0, prefix.size(), prefix) == 0 && file.id().size() > prefix.size() && file.id()[prefix.size()] == '/';
    });
    std::unordered_set<std::string> listed;
    for (const MediaAsset &file : files)
        listed.insert(file.id());
    for (const MediaProbe &probe : scan.files) {
        MediaAsset file = fileCandidate(probe);
        if (listed.insert(file.id()).second)
            files.push_back(std::move(file));
    }
    if (std::find(m_mediaFolders.begin(), m_mediaFolders.end(), folder) == m_mediaFolders.end())
        m_mediaFolders.push_back(folder);
    m_folderLabels.reset();
    set(m_mediaFiles, std::move(files), WorkspaceField::mediaFiles);

    std::optional<std::string> notice;
    const std::string name = quoted(folder.filename().empty() ? folder.string() : folder.filename().string());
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
        set(m_mediaNotice, std::move(notice), WorkspaceField::mediaNotice);
    startNextScan();
}

void Workspace::cancelMediaScan()
{
    m_waitingFolders.clear();
    if (!m_scanCancel)
        return;
    *m_scanCancel = true;
    m_scanCancel.reset();
    set(m_mediaScan, std::optional<MediaScanProgress>(), WorkspaceField::mediaScan);
}

std::optional<bool> Workspace::isReachable(const MediaAsset &asset) const
{
    if (asset.isOnDisk())
        return true;
    const auto found = m_reachable.find(asset.id());
    return found == m_reachable.end() ? std::nullopt : std::optional(found->second);
}

void Workspace::checkReachability()
{
    // A newer round makes the one under way stop between two files: its answers would be
    // dropped anyway, and each look can wait on a slow share.
    const uint64_t round = ++*m_reachabilityRound;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    for (const MediaAsset &asset : m_document->assets())
        files.emplace_back(asset.id(), asset.srcPath());
    // The last answers stay until the new ones come (no flicker when the window is activated).
    if (files.empty()) {
        set(m_reachable, {}, WorkspaceField::reachability);
        return;
    }
    Workspace *self = this;
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<std::atomic<uint64_t>> current = m_reachabilityRound;
    m_services.runInBackground([self, alive, round, current, files = std::move(files)](const PlatformServices::InterfacePost &post) {
        auto found = std::make_shared<std::unordered_map<std::string, bool>>();
        for (const auto &[id, path] : files) {
            if (*current != round)
                return;
            found->try_emplace(id, path && fileIsThere(*path));
        }
        post([self, alive, round, current, found] {
            if (alive.lock() && *current == round)
                self->set(self->m_reachable, std::move(*found), WorkspaceField::reachability);
        });
    });
}

void Workspace::openRemap()
{
    std::vector<std::string> offline;
    for (const MediaAsset &asset : m_document->projectAssets()) {
        if (asset.srcPath() && isReachable(asset) != std::optional(true))
            offline.push_back(*asset.srcPath());
    }
    m_remap.open(commonFolder(offline));
}

void Workspace::applyRemap()
{
    std::vector<RelinkChange> changes = m_remap.apply();
    if (changes.empty())
        return;
    const size_t count = changes.size();
    m_document->refreshSources(); // its new assets are looked for again (checkReachability)
    keepResult(std::move(changes));
    m_resultMessage = "Changed the folder of " + std::to_string(count) + (count == 1 ? " media file." : " media files.");
    set(m_replaceCount, static_cast<int>(count), WorkspaceField::replaceCount);
    setShowSuccessAlert(true);
}

const RGBImage *Workspace::frameAt(const FramePlace &place) const
{
    const std::string key = place.file.string() + "@" + std::to_string(std::lround(place.seconds * 1000));
    if (const auto found = m_frames.find(key); found != m_frames.end())
        return found->second ? &*found->second : nullptr;
    m_frames.emplace(key, std::nullopt);
    auto *self = const_cast<Workspace *>(this);
    const std::weak_ptr<bool> alive = m_alive;
    m_services.runInBackground([self, alive, key, place](const PlatformServices::InterfacePost &post) {
        std::string problem;
        std::optional<RGBImage> image;
        if (auto decoder = MediaDecoder::open(place.file, ProbeLimits { std::chrono::seconds(10) }, problem))
            image = decoder->frameAt(place.seconds, 192);
        if (!image)
            return;
        post([self, alive, key, image = std::move(*image)]() mutable {
            if (!alive.lock())
                return;
            self->m_frames[key] = std::move(image);
            self->m_changed.notify(WorkspaceField::frames);
        });
    });
    // A platform that runs work at once (a test's) has it already.
    const auto found = m_frames.find(key);
    return found != m_frames.end() && found->second ? &*found->second : nullptr;
}

namespace {

// The media time of the first frame a target's uses read.
std::optional<ExactTime> firstUsedTime(const FCPXMLDocument &document, const MediaAsset &target)
{
    std::optional<ExactTime> first;
    for (const MediaRange &range : useRanges(document, target.id())) {
        if (!first || range.first < *first)
            first = range.first;
    }
    return first;
}

} // namespace

std::optional<FramePlace> Workspace::chooserTargetFrame() const
{
    const MediaAsset *target = m_chooserTarget ? m_document->assetWithID(*m_chooserTarget) : nullptr;
    if (!target || !target->hasVideo())
        return std::nullopt;
    const auto media = readableMediaOf(*target);
    const auto used = firstUsedTime(*m_document, *target);
    const auto start = target->startTime();
    if (!media || !used || !start)
        return std::nullopt;
    const auto into = used->minus(*start);
    return into ? std::optional(FramePlace { *media, std::max(0.0, into->seconds()) }) : std::nullopt;
}

std::optional<FramePlace> Workspace::chooserCandidateFrame(const RankedCandidate &candidate) const
{
    const MediaAsset *target = m_chooserTarget ? m_document->assetWithID(*m_chooserTarget) : nullptr;
    if (!target || !candidate.asset.hasVideo())
        return std::nullopt;
    const auto media = readableMediaOf(candidate.asset);
    const auto used = firstUsedTime(*m_document, *target);
    const auto targetStart = target->startTime();
    const auto candidateStart = candidate.asset.startTime();
    if (!media || !used || !targetStart || !candidateStart)
        return std::nullopt;
    // Where the clip's first frame lies in the candidate's own media time.
    std::optional<ExactTime> at = *used;
    if (const auto delta = contentDelta(*target, candidate.evidence.content))
        at = used->plus(*delta);
    const auto into = at ? at->minus(*candidateStart) : std::nullopt;
    return into ? std::optional(FramePlace { *media, std::max(0.0, into->seconds()) }) : std::nullopt;
}

std::optional<FramePlace> Workspace::pairFrame(const MatchPair &pair) const
{
    if (!pair.replacement.hasVideo())
        return std::nullopt;
    const auto media = readableMediaOf(pair.replacement);
    const auto used = firstUsedTime(*m_document, pair.source);
    const auto start = pair.replacement.startTime();
    if (!media || !used || !start)
        return std::nullopt;
    const PlannedAlignment alignment = alignmentOf(pair);
    const auto moved = alignment.isShifted && alignment.delta ? used->plus(*alignment.delta) : used;
    const auto into = moved ? moved->minus(*start) : std::nullopt;
    return into ? std::optional(FramePlace { *media, std::max(0.0, into->seconds()) }) : std::nullopt;
}

} // namespace Quorvane

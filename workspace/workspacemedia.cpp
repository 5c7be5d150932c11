// The media files as candidates beside the event's clips, the folder change, and the frames the
// chooser and the queue show.

#include "fileurl.h"
#include "contentjudge.h"
#include "mediascan.h"
#include "workspace.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {

namespace {

// The deepest folder that holds every path; empty when they share none but the root.
std::string commonFolder(const std::vector<std::string> &paths)
{
    // common is empty until the first path. Each later path cuts it to the leading components both
    // share: /a/b/x.mov and /a/c/y.mov give /a.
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
    // Root-only or no paths give an empty string, since "/" has no relative path.
    return common && common->has_relative_path() ? common->string() : std::string();
}

} // namespace

void Workspace::chooseMediaFolder()
{
    m_media.chooseMediaFolder(m_documentPath.parent_path());
}

Workspace::~Workspace()
{
    // Tells a running content comparison to stop, through the flag it shares.
    if (m_contentCancel)
        *m_contentCancel = true;
}

void Workspace::openRemap()
{
    std::vector<std::string> offline;
    for (const MediaAsset &asset : m_document->projectAssets()) {
        // An asset counts as offline when its reachability is false or still unknown; assets
        // without a source path are skipped.
        if (asset.srcPath() && m_media.isReachable(asset) != std::optional(true))
            offline.push_back(*asset.srcPath());
    }
    m_remap.open(commonFolder(offline));
}

void Workspace::applyRemap()
{
    std::vector<RelinkChange> changes = m_remap.apply();
    // With no changes, the result, message and alert are left as they were.
    if (changes.empty())
        return;
    // The count is read before the changes are moved into keepResult.
    const size_t count = changes.size();
    m_document->refreshSources(); // its new assets are looked for again (checkReachability)
    keepResult(std::move(changes));
    m_resultMessage = "Changed the folder of " + std::to_string(count) + (count == 1 ? " media file." : " media files.");
    set(m_replaceCount, static_cast<int>(count), WorkspaceField::replaceCount);
    setShowSuccessAlert(true);
}

const RGBImage *Workspace::frameAt(const FramePlace &place) const
{
    // Seconds are rounded to milliseconds, so x.mov at 1.2345 s has the key "x.mov@1235".
    const std::string key = place.file.string() + "@" + std::to_string(std::lround(place.seconds * 1000));
    if (const auto found = m_frames.find(key); found != m_frames.end())
        return found->second ? &*found->second : nullptr;
    // An empty entry marks the frame as requested. Later calls return nullptr without decoding
    // again, and a failed decode leaves it empty for good.
    m_frames.emplace(key, std::nullopt);
    auto *self = const_cast<Workspace *>(this);
    // The weak pointer lets the posted step see that the workspace has been destroyed and drop the
    // image.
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
    // Usually nullptr at first; the frame arrives later with a frames notification.
    return found != m_frames.end() && found->second ? &*found->second : nullptr;
}


std::optional<FramePlace> Workspace::pairFrame(const MatchPair &pair) const
{
    // A replacement without video, or a missing media file, first use or start time, gives no
    // frame.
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
    // The place is the source's first use, moved by the alignment delta when shifted, minus the
    // replacement's start, and never below 0. Used at 10 s with a delta of 2 s and a start of 4 s
    // gives 8 s.
    return into ? std::optional(FramePlace { *media, std::max(0.0, into->seconds()) }) : std::nullopt;
}

} // namespace Quorvane

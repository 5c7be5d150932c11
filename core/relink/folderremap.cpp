// Moving media folders: a path prefix swapped in every media representation's `src`, keeping the
// subfolders below it.

#include "folderremap.h"

#include "fileurl.h"
#include "unicodetext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <set>

namespace Quorvane {

namespace {

// The part of path below folder, when folder holds it (whole components, compared in NFC: a Mac
// writes names decomposed, people type them composed); nullopt otherwise.
std::optional<std::filesystem::path> below(const std::filesystem::path &path, const std::filesystem::path &folder)
{
    // Walks both paths in step, for example /Volumes/A/Shoot/day1/x.mov below /Volumes/A/Shoot
    // gives day1/x.mov, and a path equal to the folder gives an empty rest.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        // A normalised folder written with a trailing slash iterates with an empty last element;
        // stopping at it lets /Volumes/A/ match as /Volumes/A does.
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing "/" names the folder too
        // Components are compared whole, so /Volumes/A/Shoot2 is not below /Volumes/A/Shoot; the
        // byte test comes first and NFC is only worked out when the bytes differ.
        if (p == path.end() || (*p != *f && composedText(p->string()) != composedText(f->string())))
            return std::nullopt;
    }
    std::filesystem::path rest;
    for (; p != path.end(); ++p)
        rest /= *p;
    return rest;
}

// Levenshtein's distance in bytes: how far a typed folder is from one that exists.
size_t editDistance(std::string_view a, std::string_view b)
{
    // One row is kept: row[j] is the distance from a's first i bytes to b's first j, and diagonal
    // holds the last row's value at j-1; Shot against Shoot gives 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

// The three counts read the same sources; a source whose file is missing counts only here, since
// the other two require exists.
size_t RemapPlan::missingCount() const
{
    return static_cast<size_t>(std::count_if(sources.begin(), sources.end(), [](const RemappedSource &s) { return !s.exists; }));
}

size_t RemapPlan::misfitCount() const
{
    return static_cast<size_t>(std::count_if(sources.begin(), sources.end(), [](const RemappedSource &s) { return s.exists && !s.fits(); }));
}

size_t RemapPlan::uncheckedCount() const
{
    return static_cast<size_t>(std::count_if(sources.begin(), sources.end(), [](const RemappedSource &s) { return s.exists && !s.misfits; }));
}

bool fileIsThere(const std::string &path)
{
    std::error_code error;
    // The error_code overload reports false for a path it cannot check instead of throwing.
    return std::filesystem::exists(std::filesystem::path(path), error);
}

RemapPlan planRemap(const FCPXMLDocument &document, const std::vector<FolderRemap> &remaps, const FileCheck &exists)
{
    RemapPlan plan;
    // No resources or no remaps give an empty plan.
    if (!document.resources() || remaps.empty())
        return plan;
    // The longest prefix decides, so a remap of a subfolder wins over one of its parent.
    struct Folder
    {
        std::filesystem::path from;
        std::filesystem::path to;
        size_t index;
    };
    std::vector<Folder> folders;
    // Paths are normalised so that a/./b and a/b/ compare alike, and each keeps its index, since
    // the sort below reorders them and remapIndex must name the caller's entry.
    for (size_t i = 0; i < remaps.size(); ++i)
        folders.push_back({ std::filesystem::path(remaps[i].from).lexically_normal(), std::filesystem::path(remaps[i].to).lexically_normal(), i });
    // Longest first by byte length; the stable sort keeps equal lengths in the caller's order.
    // With /Media and /Media/Audio, /Media/Audio/a.wav meets /Media/Audio first.
    std::stable_sort(folders.begin(), folders.end(), [](const Folder &a, const Folder &b) {
        return a.from.string().size() > b.from.string().size();
    });

    auto consider = [&](const XmlElement &asset, const XmlElement &carrier) {
        const auto source = carrier.attribute("src");
        const auto path = source ? mediaPathFromSource(*source) : std::nullopt;
        // A src that mediaPathFromSource gives no path for is left out of the plan.
        if (!path)
            return;
        const std::filesystem::path old = std::filesystem::path(*path).lexically_normal();
        for (const auto &[from, to, index] : folders) {
            const auto rest = below(old, from);
            if (!rest)
                continue;
            RemappedSource remapped;
            remapped.remapIndex = index;
            remapped.mediaRep = carrier;
            remapped.assetID = std::string(asset.attribute("id").value_or(""));
            remapped.assetName = std::string(asset.attribute("name").value_or(""));
            remapped.oldPath = old.string();
            // An empty rest means the path was the folder itself, and the new path is the target
            // folder with no trailing separator.
            remapped.newPath = rest->empty() ? to.string() : (to / *rest).string();
            remapped.newSource = fileURL(remapped.newPath);
            remapped.isProxy = carrier.attribute("kind") == std::optional<std::string_view>("proxy-media");
            // Noted because writeRemap removes the bookmark when it rewrites src.
            remapped.hasBookmark = static_cast<bool>(carrier.firstChild("bookmark"));
            // The check is the caller's FileCheck, so a plan can be built without touching the
            // disk.
            remapped.exists = exists(remapped.newPath);
            plan.sources.push_back(std::move(remapped));
            // Only the first, longest matching folder is used, so each carrier appears in the plan
            // at most once.
            return;
        }
    };
    for (const XmlElement &asset : document.resources().children("asset")) {
        const std::vector<XmlElement> reps = asset.children("media-rep");
        // An asset's own src is considered only when it has no media-rep children; with them, each
        // media-rep is a carrier of its own.
        if (reps.empty() && asset.hasAttribute("src"))
            consider(asset, asset);
        for (const XmlElement &rep : reps)
            consider(asset, rep);
    }
    return plan;
}

std::optional<std::string> nearestMediaFolder(const FCPXMLDocument &document, const std::string &folder)
{
    if (!document.resources())
        return std::nullopt;
    // Every folder that holds a media file, each once.
    std::set<std::string> holders;
    auto addFoldersOf = [&holders](std::string_view source) {
        const auto path = mediaPathFromSource(source);
        if (!path)
            return;
        // Adds the file's folder and each folder above it, for /V/A/b/x.mov that is /V/A/b, /V/A
        // and /V; it stops at the root or at the first one already held, whose parents were added
        // with it.
        for (std::filesystem::path parent = std::filesystem::path(*path).lexically_normal().parent_path();
             parent.has_relative_path() && holders.insert(parent.string()).second; parent = parent.parent_path()) {
        }
    };
    for (const XmlElement &asset : document.resources().children("asset")) {
        if (const auto source = asset.attribute("src"))
            addFoldersOf(*source);
        for (const XmlElement &rep : asset.children("media-rep")) {
            if (const auto source = rep.attribute("src"))
                addFoldersOf(*source);
        }
    }
    // Both sides are compared in NFC so a decomposed name from the disk matches a typed composed
    // one.
    const std::string wanted = composedText(std::filesystem::path(folder).lexically_normal().string());
    std::optional<std::string> nearest;
    size_t best = SIZE_MAX;
    for (const std::string &holder : holders) {
        const size_t distance = editDistance(composedText(holder), wanted);
        // SIZE_MAX makes the first holder the first choice; on equal distance the shorter folder
        // wins, and among equal lengths the first in the set's sorted order stays; no holders give
        // nullopt.
        if (distance < best || (distance == best && nearest && holder.size() < nearest->size())) {
            best = distance;
            nearest = holder;
        }
    }
    return nearest;
}

std::vector<RelinkChange> writeRemap(const RemapPlan &plan, bool allowMissing)
{
    std::vector<RelinkChange> changes;
    for (const RemappedSource &source : plan.sources) {
        // isChanged decides, with allowMissing, whether a source whose file is missing is written.
        if (!source.isChanged(allowMissing))
            continue;
        XmlElement carrier = source.mediaRep;
        // When setting src fails, no change is recorded and the bookmark stays.
        if (!carrier.setAttribute("src", source.newSource))
            continue;
        // The bookmark goes with the old src, so the carrier keeps none of the path it had.
        if (XmlElement bookmark = carrier.firstChild("bookmark"))
            bookmark.remove();
        RelinkChange change;
        change.element = std::string(carrier.name());
        change.clipName = source.assetName;
        change.source = source.assetID;
        // The asset stays the same, so source and replacement are one id; only the path changes,
        // and the time fields stay unset.
        change.replacement = source.assetID;
        change.sourceName = source.assetName;
        change.replacementName = source.assetName;
        change.sourcePath = source.oldPath;
        change.replacementPath = source.newPath;
        changes.push_back(std::move(change));
    }
    return changes;
}

} // namespace Quorvane

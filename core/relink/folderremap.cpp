// Moving media folders: a path prefix swapped in every media representation's `src`, keeping the
// subfolders below it.

#include "folderremap.h"

#include "fileurl.h"

#include <algorithm>
#include <filesystem>

namespace Quorvane {

namespace {

// The part of path below folder, when folder holds it (whole components); nullopt otherwise.
std::optional<std::filesystem::path> below(const std::filesystem::path &path, const std::filesystem::path &folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing "/" names the folder too
        if (p == path.end() || *p != *f)
            return std::nullopt;
    }
    std::filesystem::path rest;
    for (; p != path.end(); ++p)
        rest /= *p;
    return rest;
}

} // namespace

size_t RemapPlan::missingCount() const
{
    return static_cast<size_t>(std::count_if(sources.begin(), sources.end(), [](const RemappedSource &s) { return !s.exists; }));
}

bool fileIsThere(const std::string &path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

RemapPlan planRemap(const FCPXMLDocument &document, const std::vector<FolderRemap> &remaps, const FileCheck &exists)
{
    RemapPlan plan;
    if (!document.resources() || remaps.empty())
        return plan;
    // The longest prefix decides, so a remap of a subfolder wins over one of its parent.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> folders;
    for (const FolderRemap &remap : remaps)
        folders.emplace_back(std::filesystem::path(remap.from).lexically_normal(), std::filesystem::path(remap.to).lexically_normal());
    std::stable_sort(folders.begin(), folders.end(), [](const auto &a, const auto &b) {
        return a.first.string().size() > b.first.string().size();
    });

    auto consider = [&](const XmlElement &asset, const XmlElement &carrier) {
        const auto source = carrier.attribute("src");
        const auto path = source ? mediaPathFromSource(*source) : std::nullopt;
        if (!path)
            return;
        const std::filesystem::path old = std::filesystem::path(*path).lexically_normal();
        for (const auto &[from, to] : folders) {
            const auto rest = below(old, from);
            if (!rest)
                continue;
            RemappedSource remapped;
            remapped.mediaRep = carrier;
            remapped.assetID = std::string(asset.attribute("id").value_or(""));
            remapped.assetName = std::string(asset.attribute("name").value_or(""));
            remapped.oldPath = old.string();
            remapped.newPath = rest->empty() ? to.string() : (to / *rest).string();
            remapped.newSource = fileURL(remapped.newPath);
            remapped.isProxy = carrier.attribute("kind") == std::optional<std::string_view>("proxy-media");
            remapped.hasBookmark = static_cast<bool>(carrier.firstChild("bookmark"));
            remapped.exists = exists(remapped.newPath);
            plan.sources.push_back(std::move(remapped));
            return;
        }
    };
    for (const XmlElement &asset : document.resources().children("asset")) {
        const std::vector<XmlElement> reps = asset.children("media-rep");
        if (reps.empty() && asset.hasAttribute("src"))
            consider(asset, asset);
        for (const XmlElement &rep : reps)
            consider(asset, rep);
    }
    return plan;
}

std::vector<RelinkChange> writeRemap(const RemapPlan &plan, bool allowMissing)
{
    std::vector<RelinkChange> changes;
    for (const RemappedSource &source : plan.sources) {
        if (!source.exists && !allowMissing)
            continue;
        XmlElement carrier = source.mediaRep;
        if (!carrier.setAttribute("src", source.newSource))
            continue;
        if (XmlElement bookmark = carrier.firstChild("bookmark"))
            bookmark.remove();
        RelinkChange change;
        change.element = std::string(carrier.name());
        change.clipName = source.assetName;
        change.source = source.assetID;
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

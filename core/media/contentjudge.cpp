/*
 * Works out which file holds an asset's media and builds a judge that compares two assets through
 * a ContentComparer. mediaPathsOf lists the possible paths, firstFileOf picks the first that
 * exists now, and the judge stops early with reasons when either side has no readable file.
 */
#include "contentjudge.h"

#include "fileurl.h"

namespace Quorvane {

namespace {

bool isFile(const std::filesystem::path &path)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return std::filesystem::is_regular_file(path, error);
}

MediaSide sideOf(const MediaAsset &asset, const std::filesystem::path &file)
{
    // An asset with no start time is placed at a default ExactTime.
    return { file, asset.startTime().value_or(ExactTime()), asset.frameDurationTime(), asset.audioRate(), asset.hasVideo() };
}

} // namespace

std::vector<std::filesystem::path> mediaPathsOf(const MediaAsset &asset)
{
    // An asset on disk uses its id as its path, and its representations are not read.
    if (asset.isOnDisk())
        return { asset.id() };
    std::vector<std::filesystem::path> paths;
    if (const XmlElement element = asset.element()) {
        for (const XmlElement &rep : element.children("media-rep")) {
            const auto source = rep.attribute("src");
            // A rep with no src, or whose src gives no path, is skipped.
            if (const auto path = source ? mediaPathFromSource(*source) : std::nullopt)
                paths.emplace_back(*path);
        }
    }
    // srcPath is added after every rep, so it is tried last.
    if (asset.srcPath())
        paths.emplace_back(*asset.srcPath());
    return paths;
}

std::optional<std::filesystem::path> firstFileOf(const std::vector<std::filesystem::path> &paths)
{
    for (const std::filesystem::path &path : paths) {
        if (isFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> readableMediaOf(const MediaAsset &asset)
{
    return firstFileOf(mediaPathsOf(asset));
}

ContentJudge contentJudge(ContentComparer &comparer)
{
    return [&comparer](const MediaAsset &target, const MediaAsset &candidate) {
        ContentEvidence evidence;
        const auto targetFile = readableMediaOf(target);
        if (!targetFile) {
            // Only an unreadable target sets this flag; an offline candidate leaves it as it is.
            evidence.isTargetReadable = false;
            evidence.pictureReason = evidence.soundReason = "the clip's media is offline";
            return evidence;
        }
        const auto candidateFile = readableMediaOf(candidate);
        if (!candidateFile) {
            evidence.pictureReason = evidence.soundReason = "the candidate's media is offline";
            return evidence;
        }
        return comparer.compare(sideOf(target, *targetFile), sideOf(candidate, *candidateFile));
    };
}

} // namespace Quorvane

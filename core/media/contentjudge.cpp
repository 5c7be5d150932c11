#include "contentjudge.h"

#include "fileurl.h"

namespace Quorvane {

namespace {

bool isFile(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

MediaSide sideOf(const MediaAsset &asset, const std::filesystem::path &file)
{
    return { file, asset.startTime().value_or(ExactTime()), asset.frameDurationTime(), asset.audioRate(), asset.hasVideo() };
}

} // namespace

std::optional<std::filesystem::path> readableMediaOf(const MediaAsset &asset)
{
    if (asset.isOnDisk())
        return isFile(asset.id()) ? std::optional<std::filesystem::path>(asset.id()) : std::nullopt;
    if (const XmlElement element = asset.element()) {
        for (const XmlElement &rep : element.children("media-rep")) {
            const auto source = rep.attribute("src");
            const auto path = source ? mediaPathFromSource(*source) : std::nullopt;
            if (path && isFile(*path))
                return std::filesystem::path(*path);
        }
    }
    if (asset.srcPath() && isFile(*asset.srcPath()))
        return std::filesystem::path(*asset.srcPath());
    return std::nullopt;
}

ContentJudge contentJudge(ContentComparer &comparer)
{
    return [&comparer](const MediaAsset &target, const MediaAsset &candidate) {
        ContentEvidence evidence;
        const auto targetFile = readableMediaOf(target);
        if (!targetFile) {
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

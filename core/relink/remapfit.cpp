// Whether a moved file is still the media its clips were cut from: Final Cut Pro refuses to
// relink a clip to a file of another rate, size or length, and so does a remap unless told.

#include "remapfit.h"

#include "alignment.h"
#include "usedrange.h"

#include <cmath>
#include <cstdio>

namespace Quorvane {

namespace {

std::string fpsText(const ExactTime &frameDuration)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f fps", 1.0 / frameDuration.seconds());
    return text;
}

// Rates equal to three decimals: 29.97 written as 1001/30000s or as 100/2997s.
bool sameRate(const ExactTime &a, const ExactTime &b)
{
    return a == b || std::round(1000 / a.seconds()) == std::round(1000 / b.seconds());
}

std::string sizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + "\u00D7" + std::to_string(height);
}

} // namespace

std::vector<std::string> remapMisfits(const FCPXMLDocument &document, const MediaAsset &asset, const MediaAsset &file,
                                      bool isProxy)
{
    std::vector<std::string> misfits;
    const auto needed = asset.frameDurationTime();
    const bool needsVideo = asset.hasVideo() && !asset.isStill() && needed && ExactTime() < *needed;
    if (needsVideo) {
        const auto rate = file.frameDurationTime();
        if (!file.hasVideo() || !rate || !(ExactTime() < *rate))
            misfits.push_back("has no video, its clips need " + fpsText(*needed));
        else if (!sameRate(*rate, *needed))
            misfits.push_back("runs at " + fpsText(*rate) + ", its clips need " + fpsText(*needed));
    }
    if (needsVideo && !isProxy && asset.width() && asset.height() && file.width() && file.height()
        && (*asset.width() != *file.width() || *asset.height() != *file.height()))
        misfits.push_back("is " + sizeText(*file.width(), *file.height()) + ", its clips need "
                          + sizeText(*asset.width(), *asset.height()));

    const std::vector<MediaRange> ranges = useRanges(document, asset.id());
    const auto span = usedSpanOf(document, asset, ranges);
    const auto extent = mediaExtentOf(file);
    if (span && extent) {
        const UseCoverage coverage = coverageOf(ranges, *extent, ExactTime());
        if (coverage.outside > 0) {
            const auto holds = timecodeRangeText({ extent->first, extent->end }, span->frameDuration, span->isDropFrame);
            const auto uses = timecodeRangeText(span->range, span->frameDuration, span->isDropFrame);
            std::string reason = file.fields().hasTimecode == std::optional(false) ? "has no timecode and holds " : "holds ";
            reason += holds.value_or("other media");
            reason += ", its clips use " + uses.value_or("more");
            misfits.push_back(std::move(reason));
        }
    }
    return misfits;
}

} // namespace Quorvane

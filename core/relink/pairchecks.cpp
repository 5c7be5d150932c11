// Frame-rate compatibility, the media start difference and the findings of a pair that need no
// look at its uses.

#include "pairchecks.h"

#include <cmath>
#include <cstdio>

namespace Quorvane {

namespace {

// Frames per second of a frame duration, rounded to three decimals; 0 when it is not a positive
// time.
double framesPerSecond(const MediaAsset &asset)
{
    const auto frame = asset.frameDurationTime();
    if (!frame || !(ExactTime() < *frame))
        return 0;
    return std::round(1.0 / frame->seconds() * 1000) / 1000;
}

// 48000 as "48 kHz", 44100 as "44.1 kHz".
std::string kilohertz(int64_t rate)
{
    std::string text = std::to_string(rate / 1000);
    if (const int64_t rest = rate % 1000) {
        std::string fraction = std::to_string(rest);
        fraction.insert(0, 3 - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text + " kHz";
}

bool isPair(double a, double b, double x, double y)
{
    return (a == x && b == y) || (a == y && b == x);
}

} // namespace

bool fpsCompatible(const MediaAsset &source, const MediaAsset &replacement)
{
    if (source.frameDuration() == replacement.frameDuration())
        return true;
    const double a = framesPerSecond(source);
    const double b = framesPerSecond(replacement);
    if (a == b && a > 0)
        return true;
    // The only rate families: PAL and its double, 30 and its double.
    return isPair(a, b, 25, 50) || isPair(a, b, 30, 60);
}

std::optional<ExactTime> startDifference(const MediaAsset &source, const MediaAsset &replacement)
{
    const auto sourceStart = source.startTime();
    const auto replacementStart = replacement.startTime();
    return sourceStart && replacementStart ? replacementStart->minus(*sourceStart) : std::nullopt;
}

std::vector<ReplaceWarning> pairChecks(const FCPXMLDocument &document, const MediaAsset &source,
                                       const MediaAsset &replacement)
{
    std::vector<ReplaceWarning> found;
    if (!fpsCompatible(source, replacement)) {
        found.emplace_back(WarningKind::frameRate, "Frame rates differ and are incompatible. Hard block.", true);
        // The rates the check compared; a side without one (sound alone, a format that is not
        // there) is said to have none.
        auto rateOf = [](const MediaAsset &asset, const char *verb) {
            const auto frame = asset.frameDurationTime();
            if (!frame || !(ExactTime() < *frame))
                return "\u201C" + asset.displayName() + "\u201D has no frame rate";
            char fps[32];
            std::snprintf(fps, sizeof fps, "%.2f fps", 1.0 / frame->seconds());
            return "\u201C" + asset.displayName() + "\u201D" + verb + fps;
        };
        found.back().detail = rateOf(source, " runs at ") + ", " + rateOf(replacement, " at ") + ".";
    }

    // A file on disk gets its format when its asset is written.
    if (replacement.isOnDisk() && !replacement.fileExists()) {
        found.emplace_back(WarningKind::file,
                           "\u201C" + replacement.displayName() + "\u201D is no longer at " + replacement.id()
                                   + " \u2014 nothing is written; add its folder again.",
                           true);
    }
    if (replacement.isOnDisk()) {
        // Its format is written with its asset, from what the file says.
        const bool sameFormat = source.frameDurationTime() == replacement.frameDurationTime() && source.width() == replacement.width()
                && source.height() == replacement.height() && source.fieldOrder() == replacement.fieldOrder()
                && source.colorSpace() == replacement.colorSpace();
        if (!sameFormat)
            found.emplace_back(WarningKind::format, "Format metadata differs but is defined in XML — safe to proceed.", false);
    } else if (source.formatID() != replacement.formatID()) {
        // The replacement's format is looked up by exact identifier anywhere in the document.
        const bool defined = document.xmlDoc() && document.hasFormat(replacement.formatID().value_or(""));
        if (defined)
            found.emplace_back(WarningKind::format, "Format metadata differs but is defined in XML \u2014 safe to proceed.", false);
        else
            found.emplace_back(WarningKind::format,
                               "Replacement format is NOT defined in resources \u2014 FCP will reject import.", true);
    }

    const auto delta = startDifference(source, replacement);
    if (!delta || !delta->isZero())
        found.emplace_back(WarningKind::timecode, "Timecode offset detected \u2014 enable Resolve TC fix if roundtripping.", false);

    const auto s = source.durationTime();
    const auto r = replacement.durationTime();
    if (s && r && ExactTime() < *s && ExactTime() < *r && *r < *s)
        found.emplace_back(WarningKind::length, "Replacement is shorter than source \u2014 trailing frames will be empty.", false);

    if (source.hasAudio() && replacement.hasAudio()) {
        const auto had = source.audioChannels();
        const auto has = replacement.audioChannels();
        if (had && has && *has < *had) {
            found.emplace_back(WarningKind::audio,
                               "The replacement has " + std::to_string(*has) + " audio channel" + (*has == 1 ? "" : "s")
                                       + ", the clip's media has " + std::to_string(*had)
                                       + " \u2014 Final Cut Pro may refuse the relink.",
                               false);
        }
        const auto was = source.audioRate();
        const auto is = replacement.audioRate();
        if (was && is && *was != *is) {
            found.emplace_back(WarningKind::audio,
                               "The replacement's audio runs at " + kilohertz(*is) + ", the clip's media at " + kilohertz(*was)
                                       + " \u2014 Final Cut Pro will resample it; listen to these clips.",
                               false);
        }
    }
    return found;
}



} // namespace Quorvane

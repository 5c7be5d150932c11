// Frame-rate compatibility, the media start difference and the findings of a pair that need no
// look at its uses.

#include "pairchecks.h"

#include <cmath>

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
    if (!fpsCompatible(source, replacement))
        found.emplace_back(WarningKind::frameRate, "Frame rates differ and are incompatible. Hard block.", true);

    if (source.formatID() != replacement.formatID()) {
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
    return found;
}

void appendAmbiguityWarning(std::vector<ReplaceWarning> &warnings, const MatchPair &pair)
{
    if (pair.alternatives.empty())
        return;
    warnings.emplace_back(WarningKind::ambiguity,
                          std::to_string(pair.alternatives.size() + 1)
                                  + " event clips share this name \u2014 check that this is the right take.",
                          false);
}

} // namespace Quorvane

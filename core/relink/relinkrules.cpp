// Frame-rate compatibility, the timecode delta and the preflight warnings of a pair.

#include "fcpxmldocument.h"
#include "fcpxmltime.h"
#include "usecoverage.h"

#include <cmath>

namespace Quorvane {

namespace {

// Frames per second of a frameDuration text, rounded to three decimals; 0 when unreadable.
double framesPerSecond(const std::optional<std::string> &frameDuration)
{
    if (!frameDuration)
        return 0;
    // Only a text that splits into exactly two pieces is read; the remainder is not looked at.
    std::string rest;
    const auto pieces = splitTimeText(*frameDuration, rest);
    if (pieces.size() != 2)
        return 0;
    const auto numerator = parseStrictNumber(pieces[0]);
    const auto denominator = parseStrictNumber(pieces[1]);
    // A zero, negative or unreadable numerator returns 0 rather than dividing by it.
    if (!numerator || !denominator || !(*numerator > 0))
        return 0;
    // The rate is the inverse ratio, rounded: 1001/30000 gives 30000/1001 × 1000 ≈ 29970.03,
    // rounded to 29970, so 29.97.
    return std::round(*denominator / *numerator * 1000) / 1000;
}

// A missing `start` passes nullopt on to parseTime.
double assetStart(const MediaAsset &asset)
{
    const auto start = asset.xmlElement().attribute("start");
    return parseTime(start ? std::optional<std::string>(*start) : std::nullopt);
}

// Order-blind: (50, 25) matches the pair (25, 50) as well.
bool isPair(double a, double b, double x, double y)
{
    return (a == x && b == y) || (a == y && b == x);
}

} // namespace

bool FCPXMLDocument::fpsCompatible(const MediaAsset &source, const MediaAsset &replacement) const
{
    // Identical texts, including both being absent, pass without parsing.
    if (source.frameDuration() == replacement.frameDuration())
        return true;
    const double a = framesPerSecond(source.frameDuration());
    const double b = framesPerSecond(replacement.frameDuration());
    // Different spellings of one rate pass ("100/2500s" and "1/25s" both read 25); two unreadable
    // rates (both 0) do not.
    if (a == b && a > 0)
        return true;
    // The only rate families: PAL and its double, 30 and its double.
    return isPair(a, b, 25, 50) || isPair(a, b, 30, 60);
}

double FCPXMLDocument::tcDelta(const MediaAsset &source, const MediaAsset &replacement) const
{
    // Positive when the replacement starts later: a source at 3600s and a replacement at 3610s
    // give 10.
    return assetStart(replacement) - assetStart(source);
}

double FCPXMLDocument::getTCDelta(const MediaAsset &source, const MediaAsset &replacement) const
{
    return tcDelta(source, replacement);
}

std::vector<ReplaceWarning> FCPXMLDocument::warnings(const MediaAsset &source, const MediaAsset &replacement,
                                                     bool repairTimecode) const
{
    std::vector<ReplaceWarning> found;
    // The flag marks the warning as a hard block.
    if (!fpsCompatible(source, replacement))
        found.emplace_back("Frame rates differ and are incompatible. Hard block.", true);

    // The identifiers are compared as optionals, so one side lacking a format counts as a
    // difference.
    if (source.formatID() != replacement.formatID()) {
        // The replacement's format is looked up by exact identifier anywhere in the document.
        const bool defined = m_xmlDoc && hasFormat(replacement.formatID().value_or(""));
        if (defined)
            found.emplace_back("Format metadata differs but is defined in XML \u2014 safe to proceed.", false);
        else
            found.emplace_back("Replacement format is NOT defined in resources \u2014 FCP will reject import.", true);
    }

    // Any nonzero delta warns, even a fraction of a frame; it is a soft warning only.
    if (tcDelta(source, replacement) != 0)
        found.emplace_back("Timecode offset detected \u2014 enable Resolve TC fix if roundtripping.", false);

    const double s = source.durationSeconds();
    const double r = replacement.durationSeconds();
    // Lengths are compared only when both are known and positive.
    if (s > 0 && r > 0 && r < s)
        found.emplace_back("Replacement is shorter than source \u2014 trailing frames will be empty.", false);

    // Every use, after the shift the writer would apply, against the replacement's media.
    if (m_xmlDoc) {
        // Without the repair the uses are judged at their current times, unshifted.
        const auto shift = repairTimecode ? timecodeShift(source, replacement) : std::nullopt;
        appendCoverageWarnings(found, coverageOf(referencesTo(source.id()), replacement.xmlElement(), shift));
    }
    return found;
}

} // namespace Quorvane

namespace Quorvane {

std::vector<ReplaceWarning> FCPXMLDocument::warnings(const MatchPair &pair, bool repairTimecode) const
{
    std::vector<ReplaceWarning> found = warnings(pair.source, pair.replacement, repairTimecode);
    if (!pair.alternatives.empty()) {
        // The alternatives plus the chosen clip: two alternatives give "3 event clips".
        found.emplace_back(std::to_string(pair.alternatives.size() + 1)
                                   + " event clips share this name \u2014 check that this is the right take.",
                           false);
    }
    return found;
}

} // namespace Quorvane

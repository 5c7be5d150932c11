// Evidence-ranked matching: for each offline target, the candidates whose names fit, judged by
// timecode, length and format, and a decision: sure, a choice for the editor, or nothing.

#include "matching.h"

#include "pairchecks.h"
#include "unicodetext.h"
#include "usecoverage.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace Quorvane {

namespace {

// Media without timecode has none to compare: its clips' times say nothing of where they lie in
// another file's timecode.
TimecodeFit timecodeFit(const MediaAsset &target, const std::vector<MediaRange> &ranges, const MediaAsset &candidate)
{
    if (!target.timecodeStart() || !candidate.timecodeStart())
        return TimecodeFit::unknown;
    const auto extent = mediaExtentOf(candidate);
    if (ranges.empty() || !extent)
        return TimecodeFit::unknown;
    const UseCoverage fit = coverageOf(ranges, *extent, ExactTime());
    if (fit.evaluated == 0)
        return TimecodeFit::unknown;
    if (fit.outside == 0)
        return TimecodeFit::within;
    return fit.anyOverlaps ? TimecodeFit::overlaps : TimecodeFit::misses;
}

template<typename T>
Comparison compare(const std::optional<T> &target, const std::optional<T> &candidate)
{
    if (!target || !candidate)
        return Comparison::unknown;
    if (*candidate == *target)
        return Comparison::equal;
    return *candidate < *target ? Comparison::fewer : Comparison::more;
}

FormatEvidence formatEvidence(const MediaAsset &target, const MediaAsset &candidate)
{
    FormatEvidence format;
    format.frameRate = fpsCompatible(target, candidate);
    if (target.width() && target.height() && candidate.width() && candidate.height()) {
        const int64_t t = *target.width() * *target.height();
        const int64_t c = *candidate.width() * *candidate.height();
        format.frameSize = *target.width() == *candidate.width() && *target.height() == *candidate.height()
                ? Comparison::equal : (c < t ? Comparison::fewer : Comparison::more);
    }
    if (target.hasAudio() && candidate.hasAudio()) {
        format.audioChannels = compare(target.audioChannels(), candidate.audioChannels());
        format.audioRate = compare(target.audioRate(), candidate.audioRate());
    }
    format.sameVideoPresence = target.hasVideo() == candidate.hasVideo();
    format.sameAudioPresence = target.hasAudio() == candidate.hasAudio();
    return format;
}

struct NameFit
{
    NameMatch match = NameMatch::none;
    NameRule rule = NameRule::none;
};

bool keepsOwnName(const NameParts &parts)
{
    return parts.rule != NameRule::embeddedExtension && parts.rule != NameRule::numberedSegment;
}

NameFit nameFit(const NameParts &target, const NameParts &candidate)
{
    // Two parts of one long transcode are different media.
    if (target.segment && candidate.segment && *target.segment != *candidate.segment)
        return {};
    if (target.stem == candidate.stem && target.extension == candidate.extension)
        return { NameMatch::sameNameSameExtension, NameRule::none };
    if (target.stem == candidate.stem && keepsOwnName(target) && keepsOwnName(candidate))
        return { NameMatch::sameNameOtherExtension, NameRule::none };
    if (!target.base.empty() && target.base == candidate.base)
        return { NameMatch::derived, candidate.rule != NameRule::none ? candidate.rule : target.rule };
    return {};
}

std::string reasonFor(const Evidence &evidence, const NameParts &target, const NameParts &candidate)
{
    std::vector<std::string> parts;
    std::string name;
    switch (evidence.name) {
    case NameMatch::sameNameSameExtension: name = "same name"; break;
    case NameMatch::sameNameOtherExtension:
        name = "same name, other file type (" + (candidate.extension.empty() ? std::string("none") : "." + unicodeUppercase(candidate.extension)) + ")";
        break;
    case NameMatch::derived: {
        const NameParts &derived = candidate.rule != NameRule::none ? candidate : target;
        name = "name matches as a " + nameRuleText(evidence.rule);
        if (evidence.rule == NameRule::numberedSegment && derived.segment) {
            const std::string number = std::to_string(*derived.segment);
            name += " (" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number + ")";
        }
        break;
    }
    case NameMatch::none: name = "other name"; break;
    }
    if (evidence.isCameraCounter)
        name += " (a camera counter, repeated on every card)";
    parts.push_back(name);
    switch (evidence.timecode) {
    case TimecodeFit::within: parts.push_back("same timecode"); break;
    case TimecodeFit::overlaps: parts.push_back("timecode overlaps in part"); break;
    case TimecodeFit::misses: parts.push_back("other timecode"); break;
    case TimecodeFit::unknown: parts.push_back("timecode unknown"); break;
    }
    switch (evidence.length) {
    case LengthFit::equal: parts.push_back("same length"); break;
    case LengthFit::longer: parts.push_back("longer"); break;
    case LengthFit::shorter: parts.push_back("shorter"); break;
    case LengthFit::unknown: parts.push_back("length unknown"); break;
    }
    const FormatEvidence &format = evidence.format;
    if (!format.frameRate)
        parts.push_back("incompatible frame rate");
    if (format.frameSize == Comparison::fewer || format.frameSize == Comparison::more)
        parts.push_back("other frame size");
    if (format.audioChannels == Comparison::fewer)
        parts.push_back("fewer audio channels");
    if (format.audioRate == Comparison::fewer || format.audioRate == Comparison::more)
        parts.push_back("other audio rate");
    if (!format.sameVideoPresence)
        parts.push_back("video differs");
    if (!format.sameAudioPresence)
        parts.push_back("audio differs");
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : "; ") + part;
    if (!text.empty())
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

Evidence evidence(const MediaAsset &target, const NameParts &targetName, const MediaAsset &candidate,
                  const NameParts &candidateName, const std::vector<MediaRange> &targetRanges)
{
    Evidence found;
    const NameFit fit = nameFit(targetName, candidateName);
    found.name = fit.match;
    found.rule = fit.rule;
    found.isCameraCounter = fit.match != NameMatch::none && (targetName.isCameraCounter || candidateName.isCameraCounter);
    found.timecode = timecodeFit(target, targetRanges, candidate);
    found.length = lengthFit(target, candidate);
    found.format = formatEvidence(target, candidate);
    found.reason = reasonFor(found, targetName, candidateName);
    return found;
}

int rank(TimecodeFit fit)
{
    switch (fit) {
    case TimecodeFit::within: return 3;
    case TimecodeFit::overlaps: return 2;
    case TimecodeFit::unknown: return 1;
    case TimecodeFit::misses: return 0;
    }
    return 0;
}

int rank(NameMatch match)
{
    switch (match) {
    case NameMatch::sameNameSameExtension: return 3;
    case NameMatch::sameNameOtherExtension: return 2;
    case NameMatch::derived: return 1;
    case NameMatch::none: return 0;
    }
    return 0;
}

int rank(LengthFit fit)
{
    switch (fit) {
    case LengthFit::equal: return 3;
    case LengthFit::longer: return 2;
    case LengthFit::unknown: return 1;
    case LengthFit::shorter: return 0;
    }
    return 0;
}

int formatRank(const FormatEvidence &format)
{
    return (format.frameSize == Comparison::equal ? 1 : 0) + (format.audioChannels != Comparison::fewer ? 1 : 0)
            + (format.sameVideoPresence ? 1 : 0) + (format.sameAudioPresence ? 1 : 0);
}

// The order of candidates: timecode first (the only thing a repeated name cannot fake), then
// name, length and format.
auto score(const Evidence &evidence)
{
    return std::make_tuple(rank(evidence.timecode), rank(evidence.name), rank(evidence.length), formatRank(evidence.format));
}

void sortBest(std::vector<RankedCandidate> &candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), [](const RankedCandidate &a, const RankedCandidate &b) {
        return score(a.evidence) > score(b.evidence);
    });
}

bool isSure(const std::vector<RankedCandidate> &ranked)
{
    if (ranked.empty())
        return false;
    const Evidence &best = ranked.front().evidence;
    if (ranked.size() > 1 && score(ranked[1].evidence) == score(best))
        return false;
    if (best.timecode == TimecodeFit::within)
        return true;
    // Evidence against vetoes: a fitting name on media whose timecode lies elsewhere is another
    // take of a counter name (a re-used card, another camera's 00001).
    if (best.timecode == TimecodeFit::misses || best.timecode == TimecodeFit::overlaps)
        return false;
    if (best.rule == NameRule::numberedSegment)
        return false; // where a segment lies in the whole only its timecode tells
    const bool coversIt = best.length == LengthFit::equal || best.length == LengthFit::longer;
    if (!best.isCameraCounter && ranked.size() == 1 && coversIt)
        return true;
    const auto equalLength = std::count_if(ranked.begin(), ranked.end(),
                                           [](const RankedCandidate &c) { return c.evidence.length == LengthFit::equal; });
    return best.length == LengthFit::equal && equalLength == 1;
}

// A target's name as a candidate is compared with it: a file on disk by the target's own file name
// when the target's name has no extension (an asset is named by its file's stem), so that
// "A001C003" and "A001C003.mov" are the same name of the same kind of file.
struct TargetNames
{
    explicit TargetNames(const MediaAsset &target) : asNamed(nameParts(target.displayName()))
    {
        if (asNamed.extension.empty() && target.srcPath())
            asFile = nameParts(lastPathComponent(*target.srcPath()));
    }
    const NameParts &against(const MediaAsset &candidate) const
    {
        return candidate.isOnDisk() && asFile && asFile->base == asNamed.base ? *asFile : asNamed;
    }

    NameParts asNamed;
    std::optional<NameParts> asFile;
};

// What probes of the document's own media files said of their timecode. Final Cut Pro writes
// `start="0s"` for media without timecode, so an asset's 0s is a timecode only when the probe of
// its file found one.
class ProbedTimecode
{
public:
    explicit ProbedTimecode(const std::vector<MediaAsset> &files)
    {
        for (const MediaAsset &file : files) {
            if (file.fields().hasTimecode)
                m_byPath.emplace(std::filesystem::path(file.id()).lexically_normal().string(), *file.fields().hasTimecode);
        }
    }

    MediaAsset applied(const MediaAsset &asset) const
    {
        if (m_byPath.empty() || asset.isOnDisk() || asset.fields().hasTimecode || !asset.srcPath())
            return asset;
        const auto found = m_byPath.find(std::filesystem::path(*asset.srcPath()).lexically_normal().string());
        if (found == m_byPath.end())
            return asset;
        MediaAssetFields fields = asset.fields();
        fields.hasTimecode = found->second;
        return MediaAsset(std::move(fields));
    }

    std::vector<MediaAsset> applied(std::vector<MediaAsset> assets) const
    {
        if (!m_byPath.empty()) {
            for (MediaAsset &asset : assets)
                asset = applied(asset);
        }
        return assets;
    }

private:
    std::unordered_map<std::string, bool> m_byPath;
};

// The event's clips (every clip when the export has none besides the timeline's), then the media
// files on disk that no asset of the document stands for already.
std::vector<MediaAsset> candidatesOf(const FCPXMLDocument &document, const std::vector<MediaAsset> &files)
{
    const ProbedTimecode probed(files);
    std::vector<MediaAsset> candidates = probed.applied(document.eventOnlyAssets());
    if (candidates.empty())
        candidates = probed.applied(document.assets());
    std::vector<MediaAsset> newFiles = filesNotInDocument(document, files);
    candidates.insert(candidates.end(), std::make_move_iterator(newFiles.begin()), std::make_move_iterator(newFiles.end()));
    return candidates;
}

} // namespace

std::vector<MediaAsset> filesNotInDocument(const FCPXMLDocument &document, const std::vector<MediaAsset> &files)
{
    if (files.empty())
        return {};
    std::unordered_set<std::string> known;
    for (const MediaAsset &asset : document.assets()) {
        if (asset.srcPath())
            known.insert(std::filesystem::path(*asset.srcPath()).lexically_normal().string());
    }
    std::vector<MediaAsset> result;
    for (const MediaAsset &file : files) {
        if (!known.contains(std::filesystem::path(file.id()).lexically_normal().string()))
            result.push_back(file);
    }
    return result;
}

Evidence evidenceFor(const FCPXMLDocument &document, const MediaAsset &target, const MediaAsset &candidate,
                     const std::vector<MediaAsset> &files)
{
    const ProbedTimecode probed(files);
    const MediaAsset source = probed.applied(target);
    const MediaAsset other = probed.applied(candidate);
    return evidence(source, TargetNames(source).against(other), other, nameParts(other.displayName()),
                    useRanges(document, source.id()));
}

std::vector<RankedCandidate> rankCandidates(const FCPXMLDocument &document, const MediaAsset &givenTarget,
                                            const std::vector<MediaAsset> &files)
{
    const MediaAsset target = ProbedTimecode(files).applied(givenTarget);
    const TargetNames targetNames(target);
    std::vector<RankedCandidate> ranked;
    std::optional<std::vector<MediaRange>> ranges;
    for (const MediaAsset &candidate : candidatesOf(document, files)) {
        if (candidate.id() == target.id() || !fpsCompatible(target, candidate))
            continue;
        const NameParts &targetName = targetNames.against(candidate);
        const NameParts candidateName = nameParts(candidate.displayName());
        if (nameFit(targetName, candidateName).match == NameMatch::none)
            continue;
        if (!ranges)
            ranges = useRanges(document, target.id());
        ranked.push_back({ candidate, evidence(target, targetName, candidate, candidateName, *ranges) });
    }
    sortBest(ranked);
    return ranked;
}

MatchResult matchTargets(const FCPXMLDocument &document, const std::vector<MediaAsset> &files)
{
    const std::vector<MediaAsset> candidates = candidatesOf(document, files);
    // Candidates by the stem their names come back to, each name taken apart once.
    std::vector<NameParts> names;
    names.reserve(candidates.size());
    std::unordered_map<std::string, std::vector<size_t>> byBase;
    for (size_t i = 0; i < candidates.size(); ++i) {
        names.push_back(nameParts(candidates[i].displayName()));
        if (!names.back().base.empty())
            byBase[names.back().base].push_back(i);
    }

    MatchResult result;
    std::set<std::pair<std::string, std::string>> proposed;
    for (const MediaAsset &target : ProbedTimecode(files).applied(document.projectAssets())) {
        if (target.fileExists())
            continue;
        const TargetNames targetNames(target);
        const auto found = byBase.find(targetNames.asNamed.base);
        if (targetNames.asNamed.base.empty() || found == byBase.end())
            continue;
        std::vector<RankedCandidate> ranked;
        std::optional<std::vector<MediaRange>> ranges;
        for (size_t i : found->second) {
            const MediaAsset &candidate = candidates[i];
            const NameParts &targetName = targetNames.against(candidate);
            if (candidate.id() == target.id() || !fpsCompatible(target, candidate)
                || nameFit(targetName, names[i]).match == NameMatch::none)
                continue;
            if (!ranges)
                ranges = useRanges(document, target.id());
            ranked.push_back({ candidate, evidence(target, targetName, candidate, names[i], *ranges) });
        }
        if (ranked.empty())
            continue;
        sortBest(ranked);
        const MediaAsset &best = ranked.front().asset;
        // Two offline clips of one name would be proposed for each other and undo each other.
        if (proposed.count({ best.id(), target.id() }))
            continue;
        if (!isSure(ranked)) {
            result.choices.push_back({ target, std::move(ranked) });
            continue;
        }
        proposed.emplace(target.id(), best.id());
        SurePair sure { MatchPair(target, best), ranked.front().evidence, alignmentOf(document, target, best) };
        sure.pair.reason = sure.evidence.reason;
        for (size_t k = 1; k < ranked.size(); ++k)
            sure.pair.alternatives.push_back(ranked[k].asset.id());
        result.pairs.push_back(std::move(sure));
    }
    return result;
}

std::vector<MatchPair> suggestMatches(const FCPXMLDocument &document, const std::vector<MediaAsset> &files)
{
    std::vector<MatchPair> pairs;
    for (SurePair &sure : matchTargets(document, files).pairs)
        pairs.push_back(std::move(sure.pair));
    return pairs;
}

std::string nameMatchKey(NameMatch match)
{
    switch (match) {
    case NameMatch::none: return "none";
    case NameMatch::sameNameSameExtension: return "sameNameSameExtension";
    case NameMatch::sameNameOtherExtension: return "sameNameOtherExtension";
    case NameMatch::derived: return "derived";
    }
    return "";
}

std::string timecodeFitKey(TimecodeFit fit)
{
    switch (fit) {
    case TimecodeFit::within: return "within";
    case TimecodeFit::overlaps: return "overlaps";
    case TimecodeFit::misses: return "misses";
    case TimecodeFit::unknown: return "unknown";
    }
    return "";
}

std::string lengthFitKey(LengthFit fit)
{
    switch (fit) {
    case LengthFit::equal: return "equal";
    case LengthFit::longer: return "longer";
    case LengthFit::shorter: return "shorter";
    case LengthFit::unknown: return "unknown";
    }
    return "";
}

std::string comparisonKey(Comparison comparison)
{
    switch (comparison) {
    case Comparison::equal: return "equal";
    case Comparison::fewer: return "fewer";
    case Comparison::more: return "more";
    case Comparison::unknown: return "unknown";
    }
    return "";
}

} // namespace Quorvane

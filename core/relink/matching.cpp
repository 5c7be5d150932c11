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
    // Both target and candidate need a timecode start. Without one, the clips' times cannot be
    // placed in the other file's timecode, so the answer is unknown.
    if (!target.timecodeStart() || !candidate.timecodeStart())
        return TimecodeFit::unknown;
    // mediaExtentOf gives the candidate's span in its own timecode. When the target has no use
    // ranges, or the candidate has no span, there is nothing to place.
    const auto extent = mediaExtentOf(candidate);
    if (ranges.empty() || !extent)
        return TimecodeFit::unknown;
    // coverageOf measures each use range against the candidate's extent with exact times.
    // evaluated counts the ranges it could judge, and outside counts those not wholly inside.
    const UseCoverage fit = coverageOf(ranges, *extent, ExactTime());
    if (fit.evaluated == 0)
        return TimecodeFit::unknown;
    // The fit is within only when every judged range lies inside. Otherwise it is overlaps if some
    // range touches the extent in part, and misses when none does.
    if (fit.outside == 0)
        return TimecodeFit::within;
    return fit.anyOverlaps ? TimecodeFit::overlaps : TimecodeFit::misses;
}

// This is a three-way comparison from the candidate's side: unknown when either value is missing,
// else equal, fewer or more. For example, a target at 48000 and a candidate at 44100 give fewer.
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
    // Frame size is compared only when all four dimensions are known. Equal needs both width and
    // height to match; otherwise pixel areas decide, so a 1920x1080 target against a 3840x2160
    // candidate gives more.
    if (target.width() && target.height() && candidate.width() && candidate.height()) {
        const int64_t t = *target.width() * *target.height();
        const int64_t c = *candidate.width() * *candidate.height();
        format.frameSize = *target.width() == *candidate.width() && *target.height() == *candidate.height()
                ? Comparison::equal : (c < t ? Comparison::fewer : Comparison::more);
    }
    // Channels and rate are compared only when both sides have audio. Otherwise they stay unknown,
    // and the presence flags below carry the difference.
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

// A stem that came from an embedded extension or a numbered segment does not count as the name
// itself. Such names can match only through their base, as derived.
bool keepsOwnName(const NameParts &parts)
{
    return parts.rule != NameRule::embeddedExtension && parts.rule != NameRule::numberedSegment;
}

// The tests run strongest first: same stem and extension, then same stem with another extension,
// then a shared non-empty base. Two names with empty bases never fit.
NameFit nameFit(const NameParts &target, const NameParts &candidate)
{
    // Two parts of one long transcode are different media.
    if (target.segment && candidate.segment && *target.segment != *candidate.segment)
        return {};
    if (target.stem == candidate.stem && target.extension == candidate.extension)
        return { NameMatch::sameNameSameExtension, NameRule::none };
    if (target.stem == candidate.stem && keepsOwnName(target) && keepsOwnName(candidate))
        return { NameMatch::sameNameOtherExtension, NameRule::none };
    // For a derived match, the rule reported is the candidate's when it has one, else the
    // target's. reasonFor picks the side for the segment number the same way.
    if (!target.base.empty() && target.base == candidate.base)
        return { NameMatch::derived, candidate.rule != NameRule::none ? candidate.rule : target.rule };
    return {};
}

// Content first, as it decides first: "same pictures", "other sound", "pictures unknown (the
// pictures hardly change)".
void contentReason(std::vector<std::string> &parts, const ContentEvidence &content)
{
    // When the target's media could not be read, one part gives the picture reason and nothing
    // more of content is said.
    if (!content.isTargetReadable) {
        parts.push_back("pictures and sound not compared (" + content.pictureReason + ")");
        return;
    }
    // said turns a verdict into "same pictures", "other sound" or "pictures unknown (why)".
    const auto said = [&parts](ContentVerdict verdict, const char *what, const std::string &why) {
        switch (verdict) {
        case ContentVerdict::same: parts.push_back(std::string("same ") + what); break;
        case ContentVerdict::different: parts.push_back(std::string("other ") + what); break;
        case ContentVerdict::unknown: parts.push_back(std::string(what) + " unknown (" + why + ")"); break;
        }
    };
    said(content.picture, "pictures", content.pictureReason);
    // Sound is left out only when pictures are the same and sound is unknown. For example, a
    // silent clip with matching pictures gives just "same pictures".
    if (content.sound != ContentVerdict::unknown || content.picture != ContentVerdict::same)
        said(content.sound, "sound", content.soundReason);
}

std::string reasonFor(const Evidence &evidence, const NameParts &target, const NameParts &candidate)
{
    std::vector<std::string> parts;
    if (evidence.content)
        contentReason(parts, *evidence.content);
    std::string name;
    switch (evidence.name) {
    case NameMatch::sameNameSameExtension: name = "same name"; break;
    case NameMatch::sameNameOtherExtension:
        // The extension is shown uppercased with a dot, or "none" when the candidate has none. For
        // example, a candidate "A001.mov" reads "same name, other file type (.MOV)".
        name = "same name, other file type (" + (candidate.extension.empty() ? std::string("none") : "." + unicodeUppercase(candidate.extension)) + ")";
        break;
    case NameMatch::derived: {
        const NameParts &derived = candidate.rule != NameRule::none ? candidate : target;
        name = "name matches as a " + nameRuleText(evidence.rule);
        if (evidence.rule == NameRule::numberedSegment && derived.segment) {
            const std::string number = std::to_string(*derived.segment);
            // This pads the segment number to at least three digits. 7 becomes "(007)" and 12
            // becomes "(012)", while 1234 stays "(1234)" because min caps the padding at zero.
            name += " (" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number + ")";
        }
        break;
    }
    case NameMatch::none: name = "other name"; break;
    }
    if (evidence.isCameraCounter)
        name += " (a camera counter, repeated on every card)";
    // When content was compared, a name that fits nothing reads "another name" instead of "other
    // name". This replaces the text set just above.
    if (evidence.name == NameMatch::none && evidence.content)
        name = "another name";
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
    // Only differences are listed; equal or unknown values add nothing. For audio channels, only
    // fewer is listed and more is not.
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
    // The parts are joined with "; ", an ASCII lowercase first letter is capitalized, and a period
    // is added. For example: "Same name; same timecode; same length."
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

// This fills every field of Evidence from the two assets and their name parts. The reason comes
// last because reasonFor reads all the other fields. isCameraCounter is set only when the names
// fit.
Evidence evidence(const MediaAsset &target, const NameParts &targetName, const MediaAsset &candidate,
                  const NameParts &candidateName, const std::vector<MediaRange> &targetRanges,
                  std::optional<ContentEvidence> content = std::nullopt)
{
    Evidence found;
    found.content = std::move(content);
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

// Higher ranks are better. unknown sits above misses and below overlaps, so a missing timecode
// counts less against a candidate than a timecode found elsewhere.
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

// equal ranks highest and shorter lowest, with longer above unknown.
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

// This counts from 0 to 4 agreements. Frame rate is not counted: candidates ranked in
// judgedCandidates have already passed fpsCompatible.
int formatRank(const FormatEvidence &format)
{
    return (format.frameSize == Comparison::equal ? 1 : 0) + (format.audioChannels != Comparison::fewer ? 1 : 0)
            + (format.sameVideoPresence ? 1 : 0) + (format.sameAudioPresence ? 1 : 0);
}

// A candidate whose content was not compared ranks the same as one with an unknown verdict,
// between same and different.
int rank(const std::optional<ContentEvidence> &content)
{
    if (!content)
        return 1;
    return content->isSame() ? 2 : content->isDifferent() ? 0 : 1;
}

// The order of candidates: content first (pictures and sound are the shot itself), then timecode
// (the only thing a repeated name cannot fake), then name, length and format.
auto score(const Evidence &evidence)
{
    // Tuples compare lexicographically, so a later rank only breaks ties in all earlier ones. For
    // example, content same (2) with timecode misses beats content unknown (1) with timecode
    // within.
    return std::make_tuple(rank(evidence.content), rank(evidence.timecode), rank(evidence.name), rank(evidence.length),
                           formatRank(evidence.format));
}

void sortBest(std::vector<RankedCandidate> &candidates)
{
    // stable_sort with > puts the best first and keeps equal scores in candidate order: event
    // clips first, then new files.
    std::stable_sort(candidates.begin(), candidates.end(), [](const RankedCandidate &a, const RankedCandidate &b) {
        return score(a.evidence) > score(b.evidence);
    });
}

bool isSure(const std::vector<RankedCandidate> &ranked)
{
    if (ranked.empty())
        return false;
    const Evidence &best = ranked.front().evidence;
    // A tie in the whole score with the runner-up always leaves the pick to the editor, even when
    // content is the same.
    if (ranked.size() > 1 && score(ranked[1].evidence) == score(best))
        return false;
    // Content decides: the same pictures or sound make a pair sure whatever the names say; other
    // ones never.
    if (best.content && best.content->isSame())
        return true;
    if (best.content && best.content->isDifferent())
        return false;
    if (best.timecode == TimecodeFit::within)
        return true;
    // Evidence against vetoes: a fitting name on media whose timecode lies elsewhere is another
    // take of a counter name (a re-used card, another camera's 00001).
    if (best.timecode == TimecodeFit::misses || best.timecode == TimecodeFit::overlaps)
        return false;
    if (best.rule == NameRule::numberedSegment)
        return false; // where a segment lies in the whole only its timecode tells
    // Without timecode, a single non-counter candidate that is as long or longer is sure.
    // Otherwise the best must be the only candidate of equal length. For example, with one equal
    // and one longer candidate, the equal one ranks first, is the only equal one, and is sure.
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
    // asNamed parses the display name. asFile is set only when that name has no extension and the
    // asset has a source path.
    explicit TargetNames(const MediaAsset &target) : asNamed(nameParts(target.displayName()))
    {
        if (asNamed.extension.empty() && target.srcPath())
            asFile = nameParts(lastPathComponent(*target.srcPath()));
    }
    const NameParts &against(const MediaAsset &candidate) const
    {
        // The file-name form is used only against files on disk, and only when it shares the
        // display name's base. A file name with another base never replaces the asset's own name.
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
    // Keys are normalized paths of probed files (a file's id serves as its path), and values say
    // whether the probe found timecode. Files whose probe said nothing are left out.
    explicit ProbedTimecode(const std::vector<MediaAsset> &files)
    {
        for (const MediaAsset &file : files) {
            if (file.fields().hasTimecode)
                m_byPath.emplace(std::filesystem::path(file.id()).lexically_normal().string(), *file.fields().hasTimecode);
        }
    }

    MediaAsset applied(const MediaAsset &asset) const
    {
        // The asset is returned unchanged when nothing was probed, when it is itself a file on
        // disk, when it already knows its timecode, or when it has no source path.
        if (m_byPath.empty() || asset.isOnDisk() || asset.fields().hasTimecode || !asset.srcPath())
            return asset;
        const auto found = m_byPath.find(std::filesystem::path(*asset.srcPath()).lexically_normal().string());
        if (found == m_byPath.end())
            return asset;
        // The result is a copy with only hasTimecode replaced; the asset passed in is not
        // modified.
        MediaAssetFields fields = asset.fields();
        fields.hasTimecode = found->second;
        return MediaAsset(std::move(fields));
    }

    // The vector is taken by value and each element is replaced in place.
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
    // Event-only assets come first; all assets are used only when there are none. Both get probed
    // timecode, and files are appended after.
    const ProbedTimecode probed(files);
    std::vector<MediaAsset> candidates = probed.applied(document.eventOnlyAssets());
    if (candidates.empty())
        candidates = probed.applied(document.assets());
    // New files go last, so in a tie the stable sort keeps the document's clips ahead of them.
    std::vector<MediaAsset> newFiles = filesNotInDocument(document, files);
    candidates.insert(candidates.end(), std::make_move_iterator(newFiles.begin()), std::make_move_iterator(newFiles.end()));
    return candidates;
}

} // namespace

std::vector<MediaAsset> filesNotInDocument(const FCPXMLDocument &document, const std::vector<MediaAsset> &files)
{
    // Paths are compared after lexically_normal, so "/a/./b.mov" and "/a/b.mov" are one file. The
    // file system is not consulted.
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
    // Both assets get probed timecode first. An asset with a 0s start then counts as having
    // timecode only when its file's probe found one.
    const ProbedTimecode probed(files);
    const MediaAsset source = probed.applied(target);
    const MediaAsset other = probed.applied(candidate);
    // Unlike judgedCandidates, this judges any two assets without the name or frame-rate filter
    // and without content.
    return evidence(source, TargetNames(source).against(other), other, nameParts(other.displayName()),
                    useRanges(document, source.id()));
}

namespace {

// A target's candidates judged: those whose names fit, each with its content when a judge is
// given, and with one those of its kind whose names fit nothing but whose content is the same.
std::vector<RankedCandidate> judgedCandidates(const FCPXMLDocument &document, const MediaAsset &target,
                                              const std::vector<MediaAsset> &candidates, const std::vector<NameParts> &names,
                                              const std::vector<size_t> &nameFits, const ContentJudge &judge)
{
    // ranges is computed on the first add, so a target that gets no candidates never calls
    // useRanges.
    const TargetNames targetNames(target);
    std::vector<RankedCandidate> ranked;
    std::optional<std::vector<MediaRange>> ranges;
    auto add = [&](size_t i, std::optional<ContentEvidence> content) {
        if (!ranges)
            ranges = useRanges(document, target.id());
        const MediaAsset &candidate = candidates[i];
        ranked.push_back({ candidate, evidence(target, targetNames.against(candidate), candidate, names[i], *ranges, std::move(content)) });
    };
    // isTaken marks candidates added by name, so the content pass below skips them.
    std::vector<bool> isTaken(candidates.size(), false);
    // isReadable starts as whether a judge exists. It turns false once any judged candidate
    // reports the target unreadable, and that skips the content-only pass.
    bool isReadable = static_cast<bool>(judge);
    for (size_t i : nameFits) {
        const MediaAsset &candidate = candidates[i];
        // A name candidate is skipped when it is the target itself, when its frame rate cannot
        // take the target's place, or when the full nameFit says none. That last case covers a
        // shared base with different segments.
        if (candidate.id() == target.id() || !fpsCompatible(target, candidate)
            || nameFit(targetNames.against(candidate), names[i]).match == NameMatch::none)
            continue;
        isTaken[i] = true;
        std::optional<ContentEvidence> content;
        if (judge) {
            content = judge(target, candidate);
            isReadable = isReadable && content->isTargetReadable;
        }
        add(i, std::move(content));
    }
    // A renamed proxy, a phone's clip under another counter: the candidates of the same kind whose
    // names fit nothing, kept only when their content is the same.
    if (isReadable) {
        // In the content-only pass, each untaken candidate with the same video presence, the same
        // still-ness and a compatible frame rate is judged once. It is added only when its content
        // is the same.
        for (size_t i = 0; i < candidates.size(); ++i) {
            const MediaAsset &candidate = candidates[i];
            if (isTaken[i] || candidate.id() == target.id() || candidate.hasVideo() != target.hasVideo()
                || candidate.isStill() != target.isStill() || !fpsCompatible(target, candidate))
                continue;
            ContentEvidence content = judge(target, candidate);
            // The first report that the target cannot be read ends the pass; no later candidate is
            // judged.
            if (!content.isTargetReadable)
                break;
            if (content.isSame())
                add(i, std::move(content));
        }
    }
    sortBest(ranked);
    return ranked;
}

} // namespace

std::vector<RankedCandidate> rankCandidates(const FCPXMLDocument &document, const MediaAsset &givenTarget,
                                            const std::vector<MediaAsset> &files, const ContentJudge &judge)
{
    // The target gets probed timecode, the same as the candidates.
    const MediaAsset target = ProbedTimecode(files).applied(givenTarget);
    const std::vector<MediaAsset> candidates = candidatesOf(document, files);
    std::vector<NameParts> names;
    // Every candidate index is offered as a name fit. judgedCandidates keeps only those whose
    // names fit, plus content-only ones.
    std::vector<size_t> all;
    for (size_t i = 0; i < candidates.size(); ++i) {
        names.push_back(nameParts(candidates[i].displayName()));
        all.push_back(i);
    }
    return judgedCandidates(document, target, candidates, names, all, judge);
}

MatchResult matchTargets(const FCPXMLDocument &document, const std::vector<MediaAsset> &files, const ContentJudge &judge)
{
    const std::vector<MediaAsset> candidates = candidatesOf(document, files);
    // Candidates by the stem their names come back to, each name taken apart once.
    std::vector<NameParts> names;
    names.reserve(candidates.size());
    // byBase groups candidate indices by non-empty base, so each target looks up only candidates
    // sharing its base.
    std::unordered_map<std::string, std::vector<size_t>> byBase;
    for (size_t i = 0; i < candidates.size(); ++i) {
        names.push_back(nameParts(candidates[i].displayName()));
        if (!names.back().base.empty())
            byBase[names.back().base].push_back(i);
    }

    MatchResult result;
    // proposed holds the (target id, best id) pair of each sure pair so far.
    std::set<std::pair<std::string, std::string>> proposed;
    const std::vector<size_t> none;
    // Only project assets whose files do not exist are matched; each gets probed timecode first.
    for (const MediaAsset &target : ProbedTimecode(files).applied(document.projectAssets())) {
        if (target.fileExists())
            continue;
        const TargetNames targetNames(target);
        const auto found = byBase.find(targetNames.asNamed.base);
        // With neither name fits nor a judge, there is nothing to rank. With a judge, the empty
        // list none still lets the content pass search every candidate.
        const bool hasNameFits = !targetNames.asNamed.base.empty() && found != byBase.end();
        if (!hasNameFits && !judge)
            continue;
        std::vector<RankedCandidate> ranked
                = judgedCandidates(document, target, candidates, names, hasNameFits ? found->second : none, judge);
        if (ranked.empty())
            continue;
        const MediaAsset &best = ranked.front().asset;
        // Two offline clips of one name would be proposed for each other and undo each other.
        if (proposed.count({ best.id(), target.id() }))
            continue;
        // A target that is not sure goes to choices with all its ranked candidates, best first.
        if (!isSure(ranked)) {
            result.choices.push_back({ target, std::move(ranked) });
            continue;
        }
        proposed.emplace(target.id(), best.id());
        const Evidence &evidence = ranked.front().evidence;
        // The content evidence goes to alignmentOf, so where content placed the clip's media it
        // decides the alignment.
        SurePair sure { MatchPair(target, best), evidence, alignmentOf(document, target, best, evidence.content) };
        sure.pair.reason = evidence.reason;
        sure.pair.content = evidence.content;
        // Each ranked candidate after the best becomes an alternative, by id, in rank order.
        for (size_t k = 1; k < ranked.size(); ++k)
            sure.pair.alternatives.push_back(ranked[k].asset.id());
        result.pairs.push_back(std::move(sure));
    }
    return result;
}

std::vector<MatchPair> suggestMatches(const FCPXMLDocument &document, const std::vector<MediaAsset> &files)
{
    std::vector<MatchPair> pairs;
    // No judge is given here, so content is never compared and pairs rest on names, timecode,
    // length and format.
    for (SurePair &sure : matchTargets(document, files).pairs)
        pairs.push_back(std::move(sure.pair));
    return pairs;
}

// Each key function returns the member's own name as a word. The final empty string is returned
// only for a value outside the listed members.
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

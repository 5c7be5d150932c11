// The relink plan: which elements each pair rewrites, by how much their media moves, every value
// that changes with it, and what the uses then read of their new media.

#include "relinkplan.h"

#include "fcpxmltime.h"
#include "alignment.h"
#include "pairchecks.h"
#include "timelineposition.h"
#include "timelineshift.h"
#include "usecoverage.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Quorvane {

namespace {

// One element in the timeline's reach that the queue rewrites.
struct Use
{
    AssetReference reference;
    size_t lastPair = 0;            // the pair it ends on
    std::optional<ExactTime> shift; // its media's whole move; nullopt when it cannot be held
    std::vector<ExactTime> shiftBefore; // per pair that moved it (in order): the move before that pair
    std::optional<std::string> problem; // why its values cannot be planned
    bool isUnmeasured = false;          // a pair that moved it has a start that does not read
    size_t timesDescribed = 0;
    Int128 timebase = 1;                // the denominators its moves were written over (1: none)
};

std::string inQuotes(std::string_view text)
{
    return "\u201C" + std::string(text) + "\u201D";
}

std::string clipLabel(const XmlElement &element)
{
    return inQuotes(clipNameOf(element).value_or(std::string(element.name())));
}

// A value that cannot be moved, named as the editor finds it: the clip, then the attribute and
// the element that carries it.
std::string unmovableValue(const XmlElement &use, const MovingValue &value, std::string_view text)
{
    const std::string where = value.element == use ? "its " + std::string(value.attribute)
                                                   : "the " + std::string(value.attribute) + " of its " + std::string(value.element.name());
    return clipLabel(use) + ": " + where + " (" + inQuotes(text) + ") cannot be shifted exactly \u2014 nothing is written;"
            " correct it or switch the timecode fix off.";
}

struct ElementKey
{
    uint32_t element;
    std::string_view attribute;
    bool operator==(const ElementKey &) const = default;
};

struct ElementKeyHash
{
    size_t operator()(const ElementKey &key) const noexcept
    {
        return std::hash<uint32_t>()(key.element) * 31 + std::hash<std::string_view>()(key.attribute);
    }
};

class Planner
{
public:
    Planner(const FCPXMLDocument &document, RelinkPlan &plan, const RelinkOptions &options)
        : m_document(document), m_plan(plan), m_options(options)
    {
    }

    void run()
    {
        const size_t pairCount = m_plan.pairs.size();
        m_plan.warnings.resize(pairCount);
        m_plan.alignments.resize(pairCount);
        m_plan.useCounts.resize(pairCount);
        for (size_t i = 0; i < pairCount; ++i) {
            const MatchPair &pair = m_plan.pairs[i];
            m_plan.warnings[i] = pairChecks(m_document, pair.source, pair.replacement);
            if (pair.content && pair.content->isDifferent()) {
                const std::string name = inQuotes(pair.replacement.displayName());
                m_plan.warnings[i].emplace_back(WarningKind::content,
                                                pair.content->picture == ContentVerdict::different
                                                        ? "The pictures differ: " + name + " is not the shot this clip uses."
                                                        : "The sound differs: " + name + " is not the recording this clip uses.",
                                                true);
            }
        }
        if (m_document.xmlDoc() && m_document.sequence()) {
            // Each step reads uses all over a large file: mapped bytes it read are handed back
            // before the next (XmlTree::releaseBytes).
            collectUses();
            m_document.xmlDoc()->releaseBytes();
            movePairs();
            planFileAssets();
            planValues();
            m_document.xmlDoc()->releaseBytes();
            judgeCoverage();
            describeChanges();
            m_document.xmlDoc()->releaseBytes();
        }
    }

private:
    // The reach's references to the pairs' assets, by their `ref` now (the document keeps them
    // indexed), each once.
    void collectUses()
    {
        // Counted first: a large timeline's uses, grown by doubling, would be held twice.
        std::unordered_set<std::string_view> ids;
        size_t count = 0;
        for (const MatchPair &pair : m_plan.pairs) {
            for (const std::string *id : { &pair.source.id(), &pair.replacement.id() }) {
                if (ids.insert(*id).second)
                    count += m_document.referencesTo(*id).size();
            }
        }
        m_uses.reserve(count);
        for (const MatchPair &pair : m_plan.pairs) {
            for (const std::string *id : { &pair.source.id(), &pair.replacement.id() }) {
                auto [entry, isNew] = m_byRef.try_emplace(*id);
                if (!isNew)
                    continue;
                for (const AssetReference &reference : m_document.referencesTo(*id)) {
                    entry->second.push_back(m_uses.size());
                    m_uses.push_back({ reference, 0, ExactTime(), {}, {}, false, 0, 1 });
                }
            }
        }
    }

    // Each pair takes the uses that name its source at that point and hands them to its
    // replacement, so a later pair sees the earlier ones' work.
    void movePairs()
    {
        m_pairUses.resize(m_plan.pairs.size());
        m_pairShift.resize(m_plan.pairs.size());
        m_pairTimebase.resize(m_plan.pairs.size(), 1);
        for (size_t i = 0; i < m_plan.pairs.size(); ++i) {
            const MatchPair &pair = m_plan.pairs[i];
            PlannedAlignment &alignment = m_plan.alignments[i];
            alignment.delta = startDifference(pair.source, pair.replacement);
            alignment.isShifted = decideShift(i, alignment);
            const std::optional<ExactTime> delta = alignment.isShifted ? alignment.delta : ExactTime();
            m_pairShift[i] = delta;
            m_pairTimebase[i] = timebaseOf(pair);
            if (alignment.by != ContentAlignment::none && alignment.delta)
                m_pairTimebase[i] = commonDenominator(m_pairTimebase[i], alignment.delta->denominator()).value_or(1);
            std::vector<size_t> moved = std::move(m_byRef[pair.source.id()]);
            m_byRef[pair.source.id()].clear();
            if (!delta && !moved.empty())
                reportUnreadableStart(i);
            for (size_t slot : moved) {
                Use &use = m_uses[slot];
                use.lastPair = i;
                use.shiftBefore.push_back(use.shift.value_or(ExactTime()));
                use.shift = use.shift && delta ? use.shift->plus(*delta) : std::nullopt;
                use.isUnmeasured = use.isUnmeasured || !delta;
                if (delta && !delta->isZero())
                    use.timebase = commonDenominator(use.timebase, m_pairTimebase[i]).value_or(1);
            }
            auto &target = m_byRef[pair.replacement.id()];
            target.insert(target.end(), moved.begin(), moved.end());
            m_plan.useCounts[i] = static_cast<int>(moved.size());
            m_pairUses[i] = std::move(moved);
        }
    }

    // The assets of the files that pairs with uses lead to: a pair whose target no clip uses would
    // only add an asset that nothing names.
    void planFileAssets()
    {
        std::vector<MatchPair> used;
        for (size_t i = 0; i < m_plan.pairs.size(); ++i) {
            if (!m_pairUses[i].empty())
                used.push_back(m_plan.pairs[i]);
        }
        m_plan.newAssets = planNewAssets(m_document, used);
        for (const PlannedAsset &asset : m_plan.newAssets)
            m_fileAsset.emplace(asset.path, asset.id);
    }

    // Whether a pair's uses move: as the options say, in automatic mode as the editor chose for
    // the pair, else as its alignment says (an unsure one moves, and says that it is a guess).
    bool decideShift(size_t pairIndex, PlannedAlignment &alignment)
    {
        const MatchPair &pair = m_plan.pairs[pairIndex];
        const bool differs = !alignment.delta || !alignment.delta->isZero();
        switch (m_options.timecode) {
        case TimecodeMode::keep:
            alignment.kind = AlignmentKind::keep;
            return false;
        case TimecodeMode::shift:
            alignment.kind = AlignmentKind::shift;
            return differs;
        case TimecodeMode::automatic:
            break;
        }
        // Content that placed the clip's media decides the move, whatever the starts say.
        if (const auto found = contentDelta(pair.source, pair.content)) {
            alignment.delta = found;
            alignment.by = pair.content->alignedBy;
            alignment.kind = found->isZero() ? AlignmentKind::keep : AlignmentKind::shift;
            if (pair.shift) {
                alignment.isChosen = true;
                alignment.kind = *pair.shift ? AlignmentKind::shift : AlignmentKind::keep;
                return *pair.shift && !found->isZero();
            }
            return !found->isZero();
        }
        if (!differs)
            return false;
        if (pair.shift) {
            alignment.isChosen = true;
            alignment.kind = *pair.shift ? AlignmentKind::shift : AlignmentKind::keep;
            return *pair.shift;
        }
        alignment.kind = alignmentOf(m_document, pair.source, pair.replacement).kind;
        // A start that does not read is reported as such (it blocks); a guess about one is not.
        if (alignment.delta && alignment.kind == AlignmentKind::unsure && !m_document.referencesTo(pair.source.id()).empty()) {
            m_plan.warnings[pairIndex].emplace_back(
                    WarningKind::alignment, "Timecode alignment is a guess \u2014 check the first and last frame of these clips.", false);
        }
        return alignment.kind != AlignmentKind::keep;
    }

    // The denominator a pair's move is written over: both media starts' (FCPXML keeps times on
    // their timebase; 1 when there is none to keep).
    static Int128 timebaseOf(const MatchPair &pair)
    {
        const auto denominator = [](const MediaAsset &asset) {
            const auto &start = asset.start();
            return writtenDenominator(start ? std::optional<std::string_view>(*start) : std::nullopt).value_or(1);
        };
        return commonDenominator(denominator(pair.source), denominator(pair.replacement)).value_or(1);
    }

    // A value as written after a move: over its own and the move's timebase.
    static std::optional<std::string> written(const ExactTime &value, std::optional<std::string_view> before, Int128 timebase)
    {
        const auto own = writtenDenominator(before).value_or(1);
        return writeTime(value, commonDenominator(own, timebase).value_or(1));
    }

    void reportUnreadableStart(size_t pairIndex)
    {
        const MatchPair &pair = m_plan.pairs[pairIndex];
        const MediaAsset &unreadable = pair.source.startTime() ? pair.replacement : pair.source;
        m_plan.warnings[pairIndex].emplace_back(
                WarningKind::timing,
                "The start of " + inQuotes(unreadable.displayName()) + " (" + inQuotes(unreadable.start().value_or(""))
                        + ") does not read as a time \u2014 the timecode fix cannot shift this pair's clips.",
                true);
    }

    // The values that move with each use's media, all of them or none.
    void planValues()
    {
        for (Use &use : m_uses) {
            if (use.shiftBefore.empty())
                continue;
            const XmlElement &element = use.reference.element;
            m_plan.values.push_back({ element, "ref", refOf(m_plan.pairs[use.lastPair].replacement), false });
            if (!use.shift && !use.isUnmeasured)
                use.problem = clipLabel(element) + ": the chained shifts of its media cannot be held exactly \u2014 nothing is written.";
            if (!use.shift || use.shift->isZero())
                continue;
            std::vector<PlannedValue> values;
            for (const MovingValue &value : valuesMovingWithMedia(element)) {
                const std::string_view text = value.element.attribute(value.attribute).value_or("0s");
                const auto before = value.isMissing ? ExactTime() : readTime(text);
                const auto after = before ? before->plus(*use.shift) : std::nullopt;
                const auto writtenAfter = after ? written(*after, value.isMissing ? std::nullopt : std::optional(text), use.timebase)
                                                : std::nullopt;
                if (!writtenAfter) {
                    use.problem = unmovableValue(element, value, text);
                    break;
                }
                // Media has no time before its first frame.
                const bool isOwnStart = value.element == element && std::string_view(value.attribute) == "start";
                if ((isOwnStart || value.element.hasName("timept")) && after->isNegative()) {
                    use.problem = clipLabel(element) + ": the shift would move its media to " + *writtenAfter
                            + ", before the media's first frame \u2014 FCP will reject the relink.";
                    break;
                }
                m_override[{ value.element.position(), value.attribute }] = *after;
                values.push_back({ value.element, value.attribute, *writtenAfter, value.isMissing });
            }
            if (use.problem)
                continue;
            m_plan.values.insert(m_plan.values.end(), values.begin(), values.end());
        }
    }

    void judgeCoverage()
    {
        const TimeLookup time = [this](const XmlElement &element, std::string_view attribute) -> std::optional<ExactTime> {
            if (auto found = m_override.find({ element.position(), attribute }); found != m_override.end())
                return found->second;
            return timeAttribute(element, attribute);
        };
        std::vector<std::optional<std::optional<MediaExtent>>> extents(m_plan.pairs.size());
        for (size_t i = 0; i < m_plan.pairs.size(); ++i) {
            UseCoverage coverage;
            std::optional<std::string> problem;
            int problems = 0;
            const MediaAsset *silent = nullptr;
            const MediaAsset *blank = nullptr;
            for (size_t slot : m_pairUses[i]) {
                const Use &use = m_uses[slot];
                const MediaAsset &endsOn = m_plan.pairs[use.lastPair].replacement;
                const MediaAsset &source = m_plan.pairs[i].source;
                if (source.hasAudio() && !endsOn.hasAudio() && plays(use.reference.element, "audio"))
                    silent = &endsOn;
                if (source.hasVideo() && !endsOn.hasVideo() && plays(use.reference.element, "video"))
                    blank = &endsOn;
                if (use.problem) {
                    if (!problem)
                        problem = use.problem;
                    ++problems;
                    continue;
                }
                auto &extent = extents[use.lastPair];
                if (!extent)
                    extent = mediaExtentOf(m_plan.pairs[use.lastPair].replacement);
                if (!*extent)
                    continue;
                if (const auto range = mediaRangeOf(use.reference.element, time, m_document))
                    addToCoverage(coverage, *range, **extent);
            }
            appendCoverageWarnings(m_plan.warnings[i], coverage);
            if (blank) {
                m_plan.warnings[i].emplace_back(WarningKind::format,
                                                inQuotes(blank->displayName()) + " has no video, and these clips show video —"
                                                " Final Cut Pro would show nothing.", true);
            }
            if (silent) {
                m_plan.warnings[i].emplace_back(WarningKind::audio,
                                                inQuotes(silent->displayName()) + " has no audio — the sound of these clips will be silent.",
                                                false);
            }
            if (problem) {
                const std::string more = problems > 1
                        ? " (" + std::to_string(problems - 1) + (problems == 2 ? " more clip alike)" : " more clips alike)") : "";
                m_plan.warnings[i].emplace_back(WarningKind::timing, *problem + more, true);
            }
        }
    }

    // Whether a use plays its media's video or audio: a clip's `video` or `audio` only its own
    // kind, an element with `srcEnable` only the kind it enables.
    static bool plays(const XmlElement &use, std::string_view kind)
    {
        if (use.hasName("video") || use.hasName("audio"))
            return use.hasName(kind);
        const auto enabled = use.attribute("srcEnable");
        return !enabled || *enabled == "all" || *enabled == kind;
    }

    void describeChanges()
    {
        for (size_t i = 0; i < m_plan.pairs.size(); ++i) {
            const MatchPair &pair = m_plan.pairs[i];
            m_plan.count += int(m_pairUses[i].size());
            if (!m_options.describesChanges)
                continue;
            for (size_t slot : m_pairUses[i])
                m_plan.changes.push_back(describe(m_uses[slot], pair, i));
        }
        // The assets added for files, as rows of their own (they rewrite no clip).
        for (const PlannedAsset &asset : m_plan.newAssets) {
            if (!asset.isNew())
                continue;
            RelinkChange change;
            change.element = "asset";
            change.clipName = asset.name;
            change.replacement = asset.id;
            change.replacementName = asset.name;
            change.replacementPath = asset.path;
            m_plan.changes.push_back(std::move(change));
        }
    }

    RelinkChange describe(Use &use, const MatchPair &pair, size_t pairIndex)
    {
        const XmlElement &element = use.reference.element;
        RelinkChange change;
        change.element = std::string(element.name());
        change.clipName = clipNameOf(element);
        change.source = pair.source.id();
        change.replacement = refOf(pair.replacement);
        change.sourceName = pair.source.displayName();
        change.replacementName = pair.replacement.displayName();
        change.sourcePath = pair.source.srcPath();
        change.replacementPath = pair.replacement.srcPath();
        change.alignedBy = alignedByKey(m_plan.alignments[pairIndex]);
        if (const XmlElement media = m_document.reach().mediaOf(use.reference)) {
            change.container = mediaDisplayName(media);
        } else if (const auto position = timelinePosition(element)) {
            change.timelinePosition = writeTime(*position);
            if (change.timelinePosition)
                change.timelineTimecode = m_document.sequenceTimecode(*change.timelinePosition);
        }
        const size_t step = use.timesDescribed++;
        const auto &delta = m_pairShift[pairIndex];
        if (!delta || delta->isZero() || use.problem)
            return change;
        const std::vector<MovingValue> values = valuesMovingWithMedia(element);
        if (element.firstChild("timeMap")) {
            change.moved = static_cast<int>(values.size());
            return change;
        }
        const auto startText = element.attribute("start");
        const auto start = timeAttribute(element, "start");
        const auto before = start ? start->plus(use.shiftBefore[step]) : std::nullopt;
        const auto after = before ? before->plus(*delta) : std::nullopt;
        change.startBefore = before ? written(*before, startText, use.timebase) : std::nullopt;
        change.startAfter = after ? written(*after, startText, use.timebase) : std::nullopt;
        // As the editor reads a start: timecode at the rate of the media it is read in.
        const bool dropFrame = countsInDropFrame(element);
        const auto sourceRate = pair.source.frameDurationTime();
        const auto replacementRate = pair.replacement.frameDurationTime();
        if (change.startBefore && sourceRate)
            change.startBeforeTimecode = timecodeText(*before, *sourceRate, dropFrame);
        if (change.startAfter && replacementRate)
            change.startAfterTimecode = timecodeText(*after, *replacementRate, dropFrame);
        change.moved = static_cast<int>(values.size()) - 1;
        return change;
    }

    // The id a use names once it is relinked: a file's new (or existing) asset, else the replacement's own.
    std::string refOf(const MediaAsset &replacement) const
    {
        if (const auto found = m_fileAsset.find(replacement.id()); found != m_fileAsset.end())
            return found->second;
        return replacement.id();
    }

    const FCPXMLDocument &m_document;
    RelinkPlan &m_plan;
    std::unordered_map<std::string, std::string> m_fileAsset; // by file path
    const RelinkOptions &m_options;
    std::vector<Use> m_uses;
    std::unordered_map<std::string_view, std::vector<size_t>> m_byRef; // keyed by the pairs' own ids
    std::vector<std::vector<size_t>> m_pairUses;
    std::vector<std::optional<ExactTime>> m_pairShift;
    std::vector<Int128> m_pairTimebase;
    std::unordered_map<ElementKey, ExactTime, ElementKeyHash> m_override;
};

} // namespace

bool RelinkPlan::isBlocked() const
{
    return firstBlockedPair().has_value();
}

std::string alignedByKey(const PlannedAlignment &alignment)
{
    if (alignment.isChosen)
        return "chosen";
    if (alignment.by != ContentAlignment::none)
        return contentAlignmentKey(alignment.by);
    return "timecode";
}

bool RelinkPlan::changesAnything() const
{
    for (const PlannedAsset &asset : newAssets) {
        if (asset.isNew())
            return true;
    }
    return std::any_of(values.begin(), values.end(), [](const PlannedValue &value) {
        return value.isInserted || value.element.attribute(value.attribute) != std::optional<std::string_view>(value.value);
    });
}

std::optional<size_t> RelinkPlan::firstBlockedPair() const
{
    for (size_t i = 0; i < warnings.size(); ++i) {
        if (hasHardBlock(warnings[i]))
            return i;
    }
    return std::nullopt;
}

RelinkPlan planRelink(const FCPXMLDocument &document, std::vector<MatchPair> pairs, const RelinkOptions &options)
{
    RelinkPlan plan;
    plan.pairs = std::move(pairs);
    Planner(document, plan, options).run();
    return plan;
}

std::vector<ReplaceWarning> pairWarnings(const FCPXMLDocument &document, const MatchPair &pair,
                                         const RelinkOptions &options)
{
    RelinkPlan plan = planRelink(document, { pair }, options);
    return std::move(plan.warnings.front());
}

void writePlan(FCPXMLDocument &document, const RelinkPlan &plan)
{
    if (!document.xmlDoc() || !document.sequence())
        throw FCPXMLError::parseError("No document or sequence loaded.");
    if (plan.isBlocked())
        throw FCPXMLError::parseError("A pair has a hard block; nothing was written.");
    appendNewAssets(document, plan.newAssets);
    for (const PlannedValue &planned : plan.values) {
        XmlElement element = planned.element;
        if (planned.isInserted) {
            // Final Cut Pro writes `start` before `duration`, in the quotes of the element's `ref`.
            element.insertAttribute(planned.attribute, planned.value, "duration", element.quoteOf("ref"));
        } else {
            element.setAttribute(planned.attribute, planned.value);
        }
    }
}

} // namespace Quorvane

/*
 * Runs the match and relink commands. runMatch loads the document, scans --media, asks
 * matchTargets for sure pairs and open choices, plans the sure ones as relink would by default,
 * and prints them or returns them as JSON without writing. runRelink queues --pair texts and, with
 * --auto-match, matched pairs, refuses bad output or report destinations and any --remap that
 * moves nothing, runs the relink, remaps media sources afterwards, then writes the report and the
 * relinked file through AtomicFile in an order that limits what a failure can leave behind. A JSON
 * object held by CommandOutput is filled along the way.
 */
#include "asciitext.h"
#include "atomicfile.h"
#include "commandoutput.h"
#include "commands.h"
#include "processend.h"
#include "contentjudge.h"
#include "exitcodes.h"
#include "matching.h"
#include "mediaoptions.h"
#include "relinkqueue.h"
#include "report.h"

#include <algorithm>
#include <ostream>
#include <unordered_map>

namespace Quorvane::Cli {

namespace {

// "SOURCE=REPLACEMENT". Identifiers may hold "=" themselves: the first split whose two
// sides both name assets wins. A replacement that names no asset is a media file's path: one of
// the scanned files, else the file there, probed. Otherwise names what is unknown.
std::optional<MatchPair> parsePair(const FCPXMLDocument &document, const std::vector<MediaAsset> &files, const std::string &text,
                                   std::string &problem)
{
    // The first record of an id, as a search finds it; by the document's own index.
    auto findAsset = [&document](std::string_view id) { return document.assetWithID(id); };
    // Each "=" is tried from left to right: "a=b=c" tries "a" with "b=c", then "a=b" with "c", and
    // the first split whose two sides are both asset ids wins.
    for (size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
        const MediaAsset *source = findAsset(std::string_view(text).substr(0, at));
        const MediaAsset *replacement = findAsset(std::string_view(text).substr(at + 1));
        if (source && replacement)
            return MatchPair(*source, *replacement);
    }
    // No split named two assets, so the first "=" is used and the right side is read as a file
    // path.
    const size_t at = text.find('=');
    if (at == std::string::npos) {
        problem = "--pair expects SOURCE_ID=REPLACEMENT_ID or SOURCE_ID=PATH, got \u201C" + text + "\u201D";
        return std::nullopt;
    }
    const std::string source = text.substr(0, at);
    const MediaAsset *sourceAsset = findAsset(source);
    if (!sourceAsset) {
        problem = "no asset with the identifier \u201C" + source + "\u201D in the document";
        return std::nullopt;
    }
    const std::string given = text.substr(at + 1);
    // Made absolute (against the current directory) and normalised so that it can equal the id of
    // a scanned file.
    const std::string path = std::filesystem::absolute(given).lexically_normal().string();
    for (const MediaAsset &file : files) {
        if (file.id() == path)
            return MatchPair(*sourceAsset, file);
    }
    // Not among the scanned files: the path is probed as given, and fileForPair fills problem when
    // it fails.
    if (std::optional<MediaAsset> file = fileForPair(given, problem))
        return MatchPair(*sourceAsset, std::move(*file));
    return std::nullopt;
}

nlohmann::json remapJson(const RemapPlan &plan, bool allowMissing)
{
    nlohmann::json done = nlohmann::json::array();
    nlohmann::json missing = nlohmann::json::array();
    for (const RemappedSource &source : plan.sources) {
        nlohmann::json entry = { { "asset", source.assetID }, { "name", source.assetName },
                                 { "kind", source.isProxy ? "proxy-media" : "original-media" },
                                 { "before", source.oldPath }, { "after", source.newPath }, { "exists", source.exists } };
        (source.exists || allowMissing ? done : missing).push_back(std::move(entry));
    }
    return { { "remapped", done }, { "notRemapped", missing } };
}

std::filesystem::path defaultOutput(const std::string &input, const std::string &name)
{
    std::filesystem::path folder = std::filesystem::path(input).lexically_normal();
    // "/Work/Edit.fcpxmld/" keeps its trailing slash after normalising, which leaves an empty
    // filename; taking the parent gives "/Work/Edit.fcpxmld", so the output lands in "/Work"
    // beside the bundle, as it does for "/Work/Edit.fcpxml".
    if (!folder.has_filename())
        folder = folder.parent_path(); // "Bundle.fcpxmld/" names the bundle itself
    return folder.parent_path() / name;
}

nlohmann::json pairsJson(const RelinkPlan &plan)
{
    nlohmann::json list = nlohmann::json::array();
    // pairs, warnings and alignments are read at the same index, one entry per planned pair.
    for (size_t i = 0; i < plan.pairs.size(); ++i)
        list.push_back(pairJson(plan.pairs[i], plan.warnings[i], plan.alignments[i]));
    return list;
}

// The change report's format, by the file's extension; nullopt for one that names neither.
std::optional<bool> reportIsJson(const std::string &file)
{
    // Lowered first, so "Changes.JSON" counts as JSON.
    const std::string extension = asciiLower(std::filesystem::path(file).extension().string());
    if (extension == ".json")
        return true;
    if (extension == ".csv")
        return false;
    return std::nullopt;
}

// What --content compares with: the fingerprint cache in its usual place, 30 s per file.
struct ContentSession
{
    // The members are built in declaration order: comparer keeps the address of cache and judge is
    // made from comparer, so this order must stay.
    ContentCache cache { ContentCache::defaultLocation() };
    ContentComparer comparer { &cache, ProbeLimits { std::chrono::seconds(30) } };
    ContentJudge judge = contentJudge(comparer);
};

// Whether two outputs name one file, links followed.
bool isSameFile(const std::filesystem::path &a, const std::filesystem::path &b)
{
    std::error_code ignored;
    // weakly_canonical resolves links in the part of the path that exists, so a report path that
    // is not there yet still compares correctly.
    return std::filesystem::weakly_canonical(a, ignored) == std::filesystem::weakly_canonical(b, ignored);
}

std::string quoted(const std::string &text)
{
    return "\u201C" + text + "\u201D";
}

// Why a pair of a run that changes nothing changes nothing.
std::string whyUnchanged(const MatchPair &pair, int uses)
{
    // No uses means the source is not on the timeline; otherwise its clips already point at the
    // replacement.
    if (uses == 0)
        return "no clip of the timeline uses " + quoted(pair.source.displayName()) + " (" + pair.source.id() + ")";
    return "its clips already use " + quoted(pair.replacement.displayName());
}

} // namespace

int runMatch(const InspectOptions &options, std::ostream &out, std::ostream &err)
{
    CommandOutput output("match", options.json, out, err);
    FCPXMLDocument &document = documentForRun();
    // A non-zero result is already the exit code and is passed on as it is.
    if (const int failed = loadDocument(document, options.file, options.project, output))
        return failed;
    const auto files = scanMediaOptions(options.media, "match", err);
    // scanMediaOptions has already named the folder on err; only the usage exit is left to give.
    if (!files)
        return output.fail(exitUsage, "--media names a folder that is not there; nothing was matched");
    // Sure pairs are judged as `relink` would apply them by default (timecode as each pair's
    // evidence says), as one queue; the targets the evidence cannot decide are listed for a choice.
    std::optional<ContentSession> content;
    // Fingerprinting happens only with --content; without it a default ContentJudge is passed.
    if (options.content)
        content.emplace();
    const MatchResult match = matchTargets(document, *files, content ? content->judge : ContentJudge());
    std::vector<MatchPair> proposals;
    for (const SurePair &sure : match.pairs)
        proposals.push_back(sure.pair);
    // Default options, so the listing shows what relink would do when given no flags.
    const RelinkPlan plan = planRelink(document, proposals, Quorvane::RelinkOptions {});
    if (options.json) {
        nlohmann::json pairs = pairsJson(plan);
        // Adds the rule, reason and evidence of each sure pair to the entry at the same index of
        // the planned list.
        for (size_t i = 0; i < match.pairs.size(); ++i) {
            pairs[i]["rule"] = ruleKey(match.pairs[i].evidence);
            pairs[i]["reason"] = match.pairs[i].evidence.reason;
            pairs[i]["evidence"] = evidenceJson(match.pairs[i].evidence);
        }
        output.json() = { { "pairs", pairs }, { "choices", choicesJson(match.choices) } };
        return output.finish(exitOK);
    }
    // In text mode this note appears only when there are neither pairs nor choices.
    if (match.pairs.empty() && match.choices.empty())
        out << "No matches: no offline project clip shares a name stem and a compatible frame rate with an event clip"
            << (options.media.empty() ? "" : " or a media file") << ".\n";
    for (size_t i = 0; i < plan.pairs.size(); ++i)
        printPair(out, document, plan.pairs[i], plan.warnings[i], plan.alignments[i]);
    printChoices(out, match.choices);
    return exitOK;
}

int runRelink(const RelinkOptions &options, std::ostream &out, std::ostream &err)
{
    CommandOutput output("relink", options.json, out, err);
    nlohmann::json &json = output.json();
    // No --report counts as valid; a report name without .json or .csv is refused before the
    // document is even loaded.
    const std::optional<bool> reportAsJson = options.report.empty() ? std::optional<bool>(false) : reportIsJson(options.report);
    if (!reportAsJson)
        return output.fail(exitUsage, "--report writes JSON or CSV; name a file ending in .json or .csv");
    FCPXMLDocument &document = documentForRun();
    if (const int failed = loadDocument(document, options.file, options.project, output))
        return failed;

    std::string problem;
    // problem is reused by parsePair below; every failure returns at once, so an older text never
    // leaks into a later message.
    const std::optional<std::vector<FolderRemap>> remaps = parseRemaps(options.remaps, problem);
    if (!remaps)
        return output.fail(exitUsage, problem);
    const auto files = scanMediaOptions(options.media, "relink", err);
    if (!files)
        return output.fail(exitUsage, "--media names a folder that is not there; nothing was written");

    std::vector<MatchPair> queue;
    for (const std::string &text : options.pairs) {
        std::optional<MatchPair> pair = parsePair(document, *files, text, problem);
        if (!pair)
            return output.fail(exitUsage, problem);
        // The same source and replacement given twice are queued once.
        if (!isQueued(queue, pair->source.id(), pair->replacement.id()))
            queue.push_back(std::move(*pair));
    }
    std::optional<ContentSession> content;
    if (options.content) {
        content.emplace();
        // With --content each explicit pair gets its content verdict before planning.
        for (MatchPair &pair : queue)
            pair.content = content->judge(pair.source, pair.replacement);
    }
    std::vector<TargetChoice> choices;
    if (options.autoMatch) {
        MatchResult match = matchTargets(document, *files, content ? content->judge : ContentJudge());
        std::vector<MatchPair> sure;
        for (SurePair &pair : match.pairs)
            sure.push_back(std::move(pair.pair));
        // Matched pairs are handed over after the explicit ones already in the queue.
        appendProposals(queue, std::move(sure));
        for (TargetChoice &choice : match.choices) {
            // A choice whose target already has a queued pair is dropped, since a pair for it is
            // already set.
            if (!isSourceQueued(queue, choice.target.id()))
                choices.push_back(std::move(choice));
        }
        json["choices"] = choicesJson(choices);
    }
    // Checked after every option has been parsed, so a malformed option is reported before this.
    if (options.pairs.empty() && !options.autoMatch && remaps->empty())
        return output.fail(exitUsage, "nothing to relink; give --pair SOURCE_ID=REPLACEMENT_ID, --auto-match or --remap");

    // Where the results go, refused before anything is done: a folder, FIFO, device or socket is
    // never replaced, not even with --force, and the report never takes the relinked file's place.
    const std::filesystem::path outputPath = options.output.empty()
            ? defaultOutput(options.file, relinkedFileName(document.projectName()))
            : std::filesystem::path(options.output);
    const OutputTarget target = outputTarget(outputPath);
    if (target.refusal)
        return output.fail(exitUsage, "refused to write " + quoted(outputPath.string()) + ": " + *target.refusal + "; nothing was written");
    std::optional<OutputTarget> reportTarget;
    if (!options.report.empty()) {
        reportTarget = outputTarget(options.report);
        if (reportTarget->refusal)
            return output.fail(exitUsage, "refused to write the report " + quoted(options.report) + ": " + *reportTarget->refusal
                                                  + "; nothing was written");
        // Compared by resolved path, so "./out.fcpxml" against "out.fcpxml", or a link to it, is
        // caught.
        if (isSameFile(reportTarget->path, target.path))
            return output.fail(exitUsage, "-o and --report name the same file " + quoted(options.report)
                                                  + "; the report would replace the relinked file");
    }

    // A remap that moves nothing of this project is a typing error, said before anything is done.
    // Which remaps hold media, without asking whether the new files are there: that is asked once,
    // after the pairs are written.
    const RemapPlan remapPreview = planRemap(document, *remaps, [](const std::string &) { return false; });
    // Each remap must be the remapIndex of at least one previewed source; the first that moves
    // none fails, with a suggestion when nearestMediaFolder finds one.
    for (size_t i = 0; i < remaps->size(); ++i) {
        const bool moves = std::any_of(remapPreview.sources.begin(), remapPreview.sources.end(),
                                       [i](const RemappedSource &source) { return source.remapIndex == i; });
        if (moves)
            continue;
        std::string line = "--remap: no media file of the document lies under " + quoted((*remaps)[i].from);
        if (const auto nearest = nearestMediaFolder(document, (*remaps)[i].from))
            line += "; did you mean " + quoted(*nearest) + "?";
        return output.fail(exitUsage, line);
    }

    // Any other --timecode value, including none, means automatic.
    const TimecodeMode mode = options.timecode == "shift" ? TimecodeMode::shift
            : options.timecode == "keep"                 ? TimecodeMode::keep
                                                         : TimecodeMode::automatic;
    RelinkRun run;
    // With only --remap the queue is empty and run stays default-built, with no pairs.
    if (!queue.empty())
        run = runRelink(document, std::move(queue), Quorvane::RelinkOptions { mode, reportTarget.has_value() });
    const std::vector<MatchPair> &pairs = run.plan.pairs;
    const auto &findings = run.plan.warnings;
    if (output.isJson()) // a thousand pairs' findings weigh megabytes: made only to be printed
        json["pairs"] = pairsJson(run.plan);
    // Null until the file is really written; the later success paths fill them.
    json["count"] = nullptr;
    json["output"] = nullptr;
    if (!options.json) {
        for (size_t i = 0; i < pairs.size(); ++i)
            printPair(out, document, pairs[i], findings[i], run.plan.alignments[i]);
        printChoices(out, choices);
    }
    // A hard block stops everything before remapping, the report or the output is touched.
    if (run.plan.isBlocked())
        return output.fail(exitHardBlock, "refused, a queued pair has a hard block; nothing was written");

    // Sources are remapped once the pairs are written: a pair never depends on where a file is.
    const RemapPlan remap = planRemap(document, *remaps);
    // Remap results appear in the JSON only when --remap was given.
    if (!remaps->empty())
        json.update(remapJson(remap, options.allowMissing));
    std::vector<RelinkChange> changes = std::move(run.changes);
    // Appended to the relink changes, so the report lists both kinds.
    const std::vector<RelinkChange> remapped = writeRemap(remap, options.allowMissing);
    changes.insert(changes.end(), remapped.begin(), remapped.end());
    for (const RemappedSource &source : remap.sources) {
        if (!source.exists && !options.allowMissing)
            output.say("not remapped, no file at " + quoted(source.newPath) + " (" + source.assetName + ", " + source.assetID
                       + "); --allow-missing remaps it anyway");
    }

    // Pairs that move no clip: said one by one; when nothing at all changes, nothing is written.
    std::vector<std::string> unchanged;
    nlohmann::json unchangedJson = nlohmann::json::array();
    for (size_t i = 0; i < pairs.size(); ++i) {
        // A pair is listed as unchanged when no clip uses its source, or when the run as a whole
        // changed nothing.
        if (run.plan.useCounts[i] > 0 && !run.isUnchanged)
            continue;
        const std::string why = whyUnchanged(pairs[i], run.plan.useCounts[i]);
        unchanged.push_back(pairs[i].source.id() + " -> " + pairs[i].replacement.id() + ": " + why);
        unchangedJson.push_back({ { "source", pairs[i].source.id() }, { "replacement", pairs[i].replacement.id() }, { "reason", why } });
    }
    if (!unchangedJson.empty())
        json["unchanged"] = unchangedJson;
    // Neither relinking nor remapping changed anything: the exit gives every reason known,
    // including choices still open after --auto-match.
    if (!run.isWritten && remapped.empty()) {
        std::string line = "nothing to change; nothing was written";
        for (const std::string &pair : unchanged)
            line += "\n  " + pair;
        if (pairs.empty() && options.autoMatch)
            line += choices.empty() ? "\n  no offline clip of the timeline has a replacement that is sure"
                                    : "\n  " + std::to_string(choices.size()) + (choices.size() == 1 ? " target needs" : " targets need")
                            + " a choice: give --pair SOURCE_ID=REPLACEMENT_ID for each";
        if (!remaps->empty())
            line += "\n  no media file is at its new place" + std::string(options.allowMissing ? "" : " (--allow-missing remaps them anyway)");
        return output.fail(exitNothingToChange, line);
    }
    for (const std::string &pair : unchanged)
        output.say("left out, it changes nothing: " + pair);

    const int count = run.count;
    // The report is prepared first and put in place last, so that a failure leaves either
    // nothing written or (exit 5) the relinked file without its report. It is derived from this
    // run: an older one of the same name is replaced.
    std::optional<AtomicFile> reportFile;
    // The report is written to its temporary file now, before the relinked file, but committed
    // only after it.
    if (reportTarget) {
        const ReportHeader header { options.file, document.projectName(), reportDateNow(), options.timecode };
        const std::string text = *reportAsJson ? changeReportJson(changes, header) : changeReportCsv(changes);
        reportFile.emplace(reportTarget->path);
        // Neither file has been committed yet, so this failure leaves nothing on disk.
        if (const auto failure = reportFile->write([&text](const auto &sink) { sink(text); }))
            return output.fail(exitWriteFailed, "could not write the report " + quoted(options.report) + ": " + *failure + "; nothing was written");
    }
    if (!options.dryRun) {
        AtomicFile outputFile(target.path);
        // Commit runs only after a full serialise; force lets it replace an existing file.
        auto failure = outputFile.write([&document](const auto &sink) { document.xmlDoc()->serialise(sink); });
        if (!failure)
            failure = outputFile.commit(options.force);
        if (failure) {
            std::error_code ignored;
            // The --force hint is added only when a file is already there and --force was not
            // given.
            const bool exists = std::filesystem::exists(target.path, ignored);
            return output.fail(exitWriteFailed, "could not write " + quoted(outputPath.string()) + ": " + *failure
                                                        + (exists && !options.force ? " (--force replaces an existing file)" : "")
                                                        + "; nothing was written");
        }
    }
    if (reportFile) {
        // Always committed with replace: an older report of the same name gives way.
        if (const auto failure = reportFile->commit(true)) {
            // In a dry run no relinked file exists, so it is a plain write failure; otherwise the
            // relinked file is in place, so count and output are still reported with
            // exitReportFailed.
            const int code = options.dryRun ? exitWriteFailed : exitReportFailed;
            if (!options.dryRun) {
                json["count"] = count;
                json["output"] = outputPath.string();
            }
            return output.fail(code, "could not write the report " + quoted(options.report) + ": " + *failure
                                             + (options.dryRun ? "; nothing was written" : "; the relinked file was written"));
        }
    }

    json["count"] = count;
    json["output"] = outputPath.string();
    if (options.dryRun)
        json["dryRun"] = true;
    if (options.json)
        return output.finish(exitOK);
    if (options.dryRun) {
        // Counts come from the planned run, which is computed even though nothing is written.
        out << "Dry run: " << count << " instances would be updated";
        if (!remaps->empty())
            out << " and " << remapped.size() << " media sources remapped";
        out << " in " << outputPath.string() << "; nothing was written.\n";
    } else {
        if (!pairs.empty())
            out << "Successfully updated " << count << " instances.\n";
        if (!remaps->empty())
            out << "Remapped " << remapped.size() << " of " << remap.sources.size() << " media sources.\n";
        out << "Wrote " << outputPath.string() << '\n';
    }
    return exitOK;
}

} // namespace Quorvane::Cli

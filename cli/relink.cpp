#include "asciitext.h"
#include "atomicfile.h"
#include "matching.h"
#include "commands.h"
#include "mediaoptions.h"
#include "exitcodes.h"
#include "relinkqueue.h"
#include "report.h"

#include <algorithm>
#include <ostream>
#include <unordered_map>

namespace Quorvane::Cli {

namespace {

using AssetIndex = std::unordered_map<std::string_view, const MediaAsset *>;

AssetIndex indexAssets(const FCPXMLDocument &document)
{
    AssetIndex index;
    for (const MediaAsset &asset : document.assets())
        index.emplace(asset.id(), &asset); // the first record of an id, as a search finds it
    return index;
}

// "SOURCE=REPLACEMENT". Identifiers may hold "=" themselves: the first split whose two
// sides both name assets wins. A replacement that names no asset is a media file's path: one of
// the scanned files, else the file there, probed. Otherwise names what is unknown.
std::optional<MatchPair> parsePair(const AssetIndex &assets, const std::vector<MediaAsset> &files, const std::string &text,
                                   std::string &problem)
{
    auto findAsset = [&assets](std::string_view id) -> const MediaAsset * {
        const auto found = assets.find(id);
        return found == assets.end() ? nullptr : found->second;
    };
    for (size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
        const MediaAsset *source = findAsset(std::string_view(text).substr(0, at));
        const MediaAsset *replacement = findAsset(std::string_view(text).substr(at + 1));
        if (source && replacement)
            return MatchPair(*source, *replacement);
    }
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
    const std::string path = std::filesystem::absolute(given).lexically_normal().string();
    for (const MediaAsset &file : files) {
        if (file.id() == path)
            return MatchPair(*sourceAsset, file);
    }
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
    if (!folder.has_filename())
        folder = folder.parent_path(); // "Bundle.fcpxmld/" names the bundle itself
    return folder.parent_path() / name;
}

nlohmann::json pairsJson(const RelinkPlan &plan)
{
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < plan.pairs.size(); ++i)
        list.push_back(pairJson(plan.pairs[i], plan.warnings[i], plan.alignments[i]));
    return list;
}

// The change report's format, by the file's extension; nullopt for one that names neither.
std::optional<bool> reportIsJson(const std::string &file)
{
    const std::string extension = asciiLower(std::filesystem::path(file).extension().string());
    if (extension == ".json")
        return true;
    if (extension == ".csv")
        return false;
    return std::nullopt;
}

} // namespace

int runMatch(const InspectOptions &options, std::ostream &out, std::ostream &err)
{
    FCPXMLDocument document;
    if (const int failed = loadDocument(document, options.file, options.project, "match", err))
        return failed;
    const auto files = scanMediaOptions(options.media, "match", err);
    if (!files)
        return exitUsage;
    // Sure pairs are judged as `relink` would apply them by default (timecode as each pair's
    // evidence says), as one queue; the targets the evidence cannot decide are listed for a choice.
    const MatchResult match = matchTargets(document, *files);
    std::vector<MatchPair> proposals;
    for (const SurePair &sure : match.pairs)
        proposals.push_back(sure.pair);
    const RelinkPlan plan = planRelink(document, proposals, Quorvane::RelinkOptions {});
    if (options.json) {
        nlohmann::json pairs = pairsJson(plan);
        for (size_t i = 0; i < match.pairs.size(); ++i) {
            pairs[i]["rule"] = ruleKey(match.pairs[i].evidence);
            pairs[i]["reason"] = match.pairs[i].evidence.reason;
            pairs[i]["evidence"] = evidenceJson(match.pairs[i].evidence);
        }
        out << jsonText({ { "pairs", pairs }, { "choices", choicesJson(match.choices) } }) << '\n';
        return exitOK;
    }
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
    const std::optional<bool> reportAsJson = options.report.empty() ? std::optional<bool>(false) : reportIsJson(options.report);
    if (!reportAsJson) {
        err << "quorvane-cli relink: --report writes JSON or CSV; name a file ending in .json or .csv\n";
        return exitUsage;
    }
    FCPXMLDocument document;
    if (const int failed = loadDocument(document, options.file, options.project, "relink", err))
        return failed;

    std::vector<FolderRemap> remaps;
    for (const std::string &text : options.remaps) {
        std::string problem;
        std::optional<FolderRemap> remap = parseRemap(text, problem);
        if (!remap) {
            err << "quorvane-cli relink: " << problem << '\n';
            return exitUsage;
        }
        remaps.push_back(std::move(*remap));
    }
    const auto files = scanMediaOptions(options.media, "relink", err);
    if (!files)
        return exitUsage;

    std::vector<MatchPair> queue;
    const AssetIndex assets = indexAssets(document);
    for (const std::string &text : options.pairs) {
        std::string problem;
        std::optional<MatchPair> pair = parsePair(assets, *files, text, problem);
        if (!pair) {
            err << "quorvane-cli relink: " << problem << '\n';
            return exitUsage;
        }
        if (!isQueued(queue, pair->source.id(), pair->replacement.id()))
            queue.push_back(std::move(*pair));
    }
    std::vector<TargetChoice> choices;
    if (options.autoMatch) {
        MatchResult match = matchTargets(document, *files);
        std::vector<MatchPair> sure;
        for (SurePair &pair : match.pairs)
            sure.push_back(std::move(pair.pair));
        appendProposals(queue, std::move(sure));
        for (TargetChoice &choice : match.choices) {
            if (!isSourceQueued(queue, choice.target.id()))
                choices.push_back(std::move(choice));
        }
    }
    if (queue.empty() && remaps.empty()) {
        printChoices(err, choices);
        err << "quorvane-cli relink: nothing to relink; give --pair SOURCE_ID=REPLACEMENT_ID, --auto-match or --remap\n";
        return exitUsage;
    }

    const TimecodeMode mode = options.timecode == "shift" ? TimecodeMode::shift
            : options.timecode == "keep"                 ? TimecodeMode::keep
                                                         : TimecodeMode::automatic;
    const bool hasPairs = !queue.empty();
    RelinkRun run;
    if (!hasPairs)
        run.isWritten = true;
    else
        run = runRelink(document, std::move(queue), Quorvane::RelinkOptions { mode });
    // Sources are remapped once the pairs are written: a pair never depends on where a file is.
    const RemapPlan remap = planRemap(document, remaps);
    const std::vector<MatchPair> &pairs = run.plan.pairs;
    const auto &findings = run.plan.warnings;
    const std::filesystem::path output = options.output.empty()
            ? defaultOutput(options.file, relinkedFileName(document.projectName()))
            : std::filesystem::path(options.output);

    nlohmann::json report = { { "pairs", pairsJson(run.plan) }, { "count", nullptr }, { "output", nullptr } };
    if (options.autoMatch)
        report["choices"] = choicesJson(choices);
    if (!remaps.empty())
        report.update(remapJson(remap, options.allowMissing));
    if (!options.json) {
        for (size_t i = 0; i < pairs.size(); ++i)
            printPair(out, document, pairs[i], findings[i], run.plan.alignments[i]);
        printChoices(out, choices);
    }
    if (!run.isWritten) {
        if (options.json)
            out << jsonText(report) << '\n';
        err << "quorvane-cli relink: refused, a queued pair has a hard block; nothing was written\n";
        return exitHardBlock;
    }

    std::vector<RelinkChange> changes = run.changes;
    const std::vector<RelinkChange> remapped = writeRemap(remap, options.allowMissing);
    changes.insert(changes.end(), remapped.begin(), remapped.end());
    if (!options.json) {
        for (const RemappedSource &source : remap.sources) {
            if (!source.exists && !options.allowMissing)
                err << "quorvane-cli relink: not remapped, no file at \u201C" << source.newPath << "\u201D (" << source.assetName
                    << ", " << source.assetID << "); --allow-missing remaps it anyway\n";
        }
    }
    const int count = run.count;
    // The report is prepared first and put in place last, so that a failure leaves either
    // nothing written or (exit 5) the relinked file without its report. It is derived from this
    // run: an older one of the same name is replaced.
    std::optional<AtomicFile> reportFile;
    if (!options.report.empty()) {
        const ReportHeader header { options.file, document.projectName(), reportDateNow(), options.timecode };
        const std::string text = *reportAsJson ? changeReportJson(changes, header) : changeReportCsv(changes);
        reportFile.emplace(options.report);
        if (const auto failure = reportFile->write([&text](const auto &sink) { sink(text); })) {
            if (options.json)
                out << jsonText(report) << '\n';
            err << "quorvane-cli relink: could not write the report \u201C" << options.report << "\u201D: " << *failure
                << "; nothing was written\n";
            return exitWriteFailed;
        }
    }
    if (!options.dryRun) {
        AtomicFile outputFile(output);
        auto failure = outputFile.write([&document](const auto &sink) { document.xmlDoc()->serialise(sink); });
        if (!failure)
            failure = outputFile.commit(options.force);
        if (failure) {
            if (options.json)
                out << jsonText(report) << '\n';
            std::error_code ignored;
            const bool exists = std::filesystem::exists(output, ignored);
            err << "quorvane-cli relink: could not write \u201C" << output.string() << "\u201D: " << *failure
                << (exists && !options.force ? " (--force replaces an existing file)" : "") << "; nothing was written\n";
            return exitWriteFailed;
        }
    }
    if (reportFile) {
        if (const auto failure = reportFile->commit(true)) {
            err << "quorvane-cli relink: could not write the report \u201C" << options.report << "\u201D: " << *failure
                << (options.dryRun ? "; nothing was written\n" : "; the relinked file was written\n");
            return options.dryRun ? exitWriteFailed : exitReportFailed;
        }
    }

    report["count"] = count;
    report["output"] = output.string();
    if (options.dryRun)
        report["dryRun"] = true;
    if (options.json) {
        out << jsonText(report) << '\n';
    } else if (options.dryRun) {
        out << "Dry run: " << count << " instances would be updated";
        if (!remaps.empty())
            out << " and " << remapped.size() << " media sources remapped";
        out << " in " << output.string() << "; nothing was written.\n";
    } else {
        if (hasPairs || remaps.empty())
            out << "Successfully updated " << count << " instances.\n";
        if (!remaps.empty())
            out << "Remapped " << remapped.size() << " of " << remap.sources.size() << " media sources.\n";
        out << "Wrote " << output.string() << '\n';
    }
    return exitOK;
}

} // namespace Quorvane::Cli

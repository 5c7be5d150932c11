#include "asciitext.h"
#include "atomicfile.h"
#include "commands.h"
#include "exitcodes.h"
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
// sides both name assets wins. Otherwise names the identifier that is unknown.
std::optional<MatchPair> parsePair(const AssetIndex &assets, const std::string &text, std::string &problem)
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
        problem = "--pair expects SOURCE_ID=REPLACEMENT_ID, got \u201C" + text + "\u201D";
        return std::nullopt;
    }
    const std::string source = text.substr(0, at);
    const std::string unknown = findAsset(source) ? text.substr(at + 1) : source;
    problem = "no asset with the identifier \u201C" + unknown + "\u201D in the document";
    return std::nullopt;
}

bool isQueued(const std::vector<MatchPair> &queue, const MatchPair &pair, bool sourceOnly)
{
    return std::any_of(queue.begin(), queue.end(), [&](const MatchPair &queued) {
        return queued.source.id() == pair.source.id()
                && (sourceOnly || queued.replacement.id() == pair.replacement.id());
    });
}

std::filesystem::path defaultOutput(const std::string &input, std::string name)
{
    // The name comes from the project's name: a "/" in it must not lead elsewhere.
    for (char &c : name) {
        if (c == '/' || c == '\\')
            c = '-';
    }
    std::filesystem::path folder = std::filesystem::path(input).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path(); // "Bundle.fcpxmld/" names the bundle itself
    return folder.parent_path() / name;
}

// Each pair's warnings, asked once: they are printed, reported and judged from this.
std::vector<std::vector<ReplaceWarning>> warningsOf(const FCPXMLDocument &document, const std::vector<MatchPair> &pairs,
                                                    bool repairTimecode)
{
    std::vector<std::vector<ReplaceWarning>> findings;
    findings.reserve(pairs.size());
    for (const MatchPair &pair : pairs)
        findings.push_back(document.warnings(pair, repairTimecode));
    return findings;
}

nlohmann::json pairsJson(const std::vector<MatchPair> &pairs, const std::vector<std::vector<ReplaceWarning>> &findings)
{
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < pairs.size(); ++i)
        list.push_back(pairJson(pairs[i], findings[i]));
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
    // Proposals are judged as `relink` would apply them by default: with the timecode fix.
    const std::vector<MatchPair> proposals = document.suggestMatches();
    const auto findings = warningsOf(document, proposals, true);
    if (options.json) {
        out << nlohmann::json { { "pairs", pairsJson(proposals, findings) } }.dump(2) << '\n';
        return exitOK;
    }
    if (proposals.empty())
        out << "No matches: no offline project clip shares a name stem and a compatible frame rate with an event clip.\n";
    for (size_t i = 0; i < proposals.size(); ++i)
        printPair(out, proposals[i], findings[i]);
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

    std::vector<MatchPair> queue;
    const AssetIndex assets = indexAssets(document);
    for (const std::string &text : options.pairs) {
        std::string problem;
        std::optional<MatchPair> pair = parsePair(assets, text, problem);
        if (!pair) {
            err << "quorvane-cli relink: " << problem << '\n';
            return exitUsage;
        }
        if (!isQueued(queue, *pair, false))
            queue.push_back(std::move(*pair));
    }
    if (options.autoMatch) {
        for (MatchPair &proposal : document.suggestMatches()) {
            if (!isQueued(queue, proposal, true))
                queue.push_back(std::move(proposal));
        }
    }
    if (queue.empty()) {
        err << "quorvane-cli relink: nothing to relink; give --pair SOURCE_ID=REPLACEMENT_ID or --auto-match\n";
        return exitUsage;
    }

    const auto findings = warningsOf(document, queue, options.timecodeFix);
    const bool isBlocked = std::any_of(findings.begin(), findings.end(), [](const auto &w) { return hasHardBlock(w); });
    const std::filesystem::path output = options.output.empty()
            ? defaultOutput(options.file, document.relinkedFilename())
            : std::filesystem::path(options.output);

    nlohmann::json report = { { "pairs", pairsJson(queue, findings) }, { "count", nullptr }, { "output", nullptr } };
    if (!options.json) {
        for (size_t i = 0; i < queue.size(); ++i)
            printPair(out, queue[i], findings[i]);
    }
    if (isBlocked) {
        if (options.json)
            out << report.dump(2) << '\n';
        err << "quorvane-cli relink: refused, a queued pair has a hard block; nothing was written\n";
        return exitHardBlock;
    }

    std::vector<RelinkChange> changes;
    const int count = document.relinkInPlace(queue, options.timecodeFix, &changes);
    if (!options.dryRun) {
        const auto failure = writeFileAtomically(output, [&document](const auto &sink) {
            document.xmlDoc()->serialise(sink);
        }, options.force);
        if (failure) {
            if (options.json)
                out << report.dump(2) << '\n';
            std::error_code ignored;
            const bool exists = std::filesystem::exists(output, ignored);
            err << "quorvane-cli relink: could not write \u201C" << output.string() << "\u201D: " << *failure
                << (exists && !options.force ? " (--force replaces an existing file)" : "") << "; nothing was changed\n";
            return exitWriteFailed;
        }
    }
    if (!options.report.empty()) {
        const std::string text = *reportAsJson ? changeReportJson(changes) : changeReportCsv(changes);
        // The report is derived from this run: an older one of the same name is replaced.
        const auto failure = writeFileAtomically(options.report, [&text](const auto &sink) { sink(text); }, true);
        if (failure) {
            err << "quorvane-cli relink: could not write the report \u201C" << options.report << "\u201D: " << *failure
                << (options.dryRun ? "" : "; the relinked file was written") << '\n';
            return exitWriteFailed;
        }
    }

    report["count"] = count;
    report["output"] = output.string();
    if (options.dryRun)
        report["dryRun"] = true;
    if (options.json) {
        out << report.dump(2) << '\n';
    } else if (options.dryRun) {
        out << "Dry run: " << count << " instances would be updated in " << output.string() << "; nothing was written.\n";
    } else {
        out << "Successfully updated " << count << " instances.\n"
            << "Wrote " << output.string() << '\n';
    }
    return exitOK;
}

} // namespace Quorvane::Cli

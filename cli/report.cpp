/*
 * Turns the matching and relinking model into what the command line prints: JSON objects for
 * assets, proposed pairs, content evidence, candidate choices and asset uses, and aligned text
 * tables and lines for people to read. The JSON builders nest. pairJson and evidenceJson both call
 * contentJson, and choicesJson calls ruleKey and evidenceJson. Optional values become an explicit
 * null through orNull. printAssetTable measures every row before it prints any, so that columns
 * line up by terminal width. loadDocument loads a file and selects a project by name, reports
 * failures through CommandOutput and returns an exit code.
 */
#include "report.h"

#include "exitcodes.h"
#include "fcpxmltime.h"
#include "mappedinput.h"

#include <algorithm>
#include <ostream>

namespace Quorvane::Cli {

namespace {

// An absent optional is written as an explicit JSON null, not left out, so an object such as
// assetJson's has the same keys whether or not each value is known.
template<typename T>
nlohmann::json orNull(const std::optional<T> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Terminal columns of a UTF-8 text: one per code point, which holds for the texts shown.
size_t displayWidth(const std::string &text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per code
    // point. "—" is three bytes, E2 80 94, and only E2 is counted, so its width is 1.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string jsonText(const nlohmann::json &json)
{
    // Indents by two spaces and keeps non-ASCII text as UTF-8 rather than escaping it
    // (ensure_ascii false). The replace handler writes U+FFFD for invalid bytes, where the default
    // would throw.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json assetJson(const MediaAsset &asset)
{
    // Raw optional properties go through orNull, and derived ones such as resolution and
    // durationFrames are written as the asset gives them. fileExists is asked once per object
    // built.
    return {
        { "id", asset.id() },
        { "name", asset.name() },
        { "displayName", asset.displayName() },
        { "duration", orNull(asset.duration()) },
        { "formatID", orNull(asset.formatID()) },
        { "frameDuration", orNull(asset.frameDuration()) },
        { "width", orNull(asset.width()) },
        { "height", orNull(asset.height()) },
        { "srcPath", orNull(asset.srcPath()) },
        { "fileExists", asset.fileExists() },
        { "statusSortValue", asset.statusSortValue() },
        { "resolution", asset.resolution() },
        { "isAudioOnly", asset.isAudioOnly() },
        { "fileExtension", asset.fileExtension() },
        { "durationSeconds", asset.durationSeconds() },
        { "durationFrames", asset.durationFrames() },
        { "frameRateDisplay", asset.frameRateDisplay() },
        { "originalIndex", asset.originalIndex() },
    };
}

const char *warningKindName(WarningKind kind)
{
    switch (kind) {
    case WarningKind::frameRate: return "frameRate";
    case WarningKind::format: return "format";
    case WarningKind::timecode: return "timecode";
    case WarningKind::length: return "length";
    case WarningKind::audio: return "audio";
    case WarningKind::coverage: return "coverage";
    case WarningKind::alignment: return "alignment";
    case WarningKind::timing: return "timing";
    case WarningKind::file: return "file";
    case WarningKind::content: return "content";
    }
    // Reached only for a value outside the listed enumerators, so the function returns on every
    // path.
    return "";
}

nlohmann::json pairJson(const MatchPair &pair, const std::vector<ReplaceWarning> &warnings, const PlannedAlignment &alignment)
{
    nlohmann::json list = nlohmann::json::array();
    for (const ReplaceWarning &warning : warnings) {
        // Every warning carries kind, message and isHard.
        list.push_back({ { "kind", warningKindName(warning.kind) }, { "message", warning.message }, { "isHard", warning.isHard } });
        // detail is added only when it is non-empty, so a consumer can test whether the key is
        // present.
        if (!warning.detail.empty())
            list.back()["detail"] = warning.detail;
    }
    // writeTime returns an optional itself, so a delta that is present but cannot be written still
    // ends up as null.
    const auto delta = alignment.delta ? writeTime(*alignment.delta) : std::nullopt;
    // A file on disk is named by its path where an asset is named by its id.
    nlohmann::json json = { { "source", pair.source.id() } };
    json[pair.replacement.isOnDisk() ? "path" : "replacement"] = pair.replacement.id();
    // The remaining keys are merged in after source and the path or replacement key, so those two
    // come first in the object.
    json.update(nlohmann::json {
             { "warnings", list },
             { "alternatives", pair.alternatives },
             { "alignment", { { "kind", alignmentKey(alignment.kind) }, { "delta", orNull(delta) }, { "shifts", alignment.isShifted },
                              { "by", alignedByKey(alignment) } } } });
    // content is left out entirely when there is no comparison evidence, unlike evidenceJson,
    // which writes null for it.
    if (pair.content)
        json["content"] = contentJson(*pair.content);
    return json;
}

nlohmann::json contentJson(const ContentEvidence &content)
{
    const auto offset = content.offset ? writeTime(*content.offset) : std::nullopt;
    // A reason accompanies only an unknown verdict. For example, picture unknown with reason r
    // gives {verdict, reason: r}, and a decided verdict gives {verdict} alone.
    auto verdict = [](ContentVerdict value, const std::string &reason) {
        nlohmann::json json = { { "verdict", contentVerdictKey(value) } };
        if (value == ContentVerdict::unknown)
            json["reason"] = reason;
        return json;
    };
    return { { "picture", verdict(content.picture, content.pictureReason) },
             { "sound", verdict(content.sound, content.soundReason) },
             { "offset", orNull(offset) },
             { "alignedBy", contentAlignmentKey(content.alignedBy) },
             { "score", content.score } };
}

std::string ruleKey(const Evidence &evidence)
{
    // Only a derived name defers to the rule that derived it. The other cases map to fixed keys.
    switch (evidence.name) {
    case NameMatch::sameNameSameExtension: return "sameName";
    case NameMatch::sameNameOtherExtension: return "sameNameOtherExtension";
    case NameMatch::derived: return nameRuleKey(evidence.rule);
    case NameMatch::none: return "none";
    }
    return "";
}

nlohmann::json evidenceJson(const Evidence &evidence)
{
    const FormatEvidence &format = evidence.format;
    // The content key is always present here. It holds null (a default-constructed json) when no
    // comparison was made.
    return { { "name", nameMatchKey(evidence.name) },
             { "cameraCounter", evidence.isCameraCounter },
             { "timecode", timecodeFitKey(evidence.timecode) },
             { "length", lengthFitKey(evidence.length) },
             { "format", { { "frameRate", format.frameRate },
                           { "frameSize", comparisonKey(format.frameSize) },
                           { "audioChannels", comparisonKey(format.audioChannels) },
                           { "audioRate", comparisonKey(format.audioRate) },
                           { "sameVideo", format.sameVideoPresence },
                           { "sameAudio", format.sameAudioPresence } } },
             { "content", evidence.content ? contentJson(*evidence.content) : nlohmann::json() } };
}

nlohmann::json choicesJson(const std::vector<TargetChoice> &choices)
{
    nlohmann::json list = nlohmann::json::array();
    for (const TargetChoice &choice : choices) {
        nlohmann::json candidates = nlohmann::json::array();
        for (const RankedCandidate &candidate : choice.candidates) {
            // A file on disk is keyed by "path" and an asset by "id", the same split pairJson
            // makes between path and replacement.
            candidates.push_back({ { candidate.asset.isOnDisk() ? "path" : "id", candidate.asset.id() },
                                   { "name", candidate.asset.displayName() },
                                   { "rule", ruleKey(candidate.evidence) },
                                   { "reason", candidate.evidence.reason },
                                   { "evidence", evidenceJson(candidate.evidence) } });
        }
        list.push_back({ { "target", choice.target.id() }, { "targetName", choice.target.displayName() }, { "candidates", candidates } });
    }
    return list;
}

nlohmann::json usesJson(const std::vector<AssetUse> &uses)
{
    nlohmann::json list = nlohmann::json::array();
    for (const AssetUse &use : uses) {
        // Every entry has all three keys, with null where a kind has none. Timeline uses have
        // neither name nor angle, and only multicam uses carry an angle.
        switch (use.kind) {
        case AssetUse::Kind::timeline:
            list.push_back({ { "kind", "timeline" }, { "name", nullptr }, { "angle", nullptr } });
            break;
        case AssetUse::Kind::compound:
            list.push_back({ { "kind", "compound" }, { "name", use.name }, { "angle", nullptr } });
            break;
        case AssetUse::Kind::multicam:
            list.push_back({ { "kind", "multicam" }, { "name", use.name }, { "angle", use.angle } });
            break;
        }
    }
    return list;
}

void printAssetTable(std::ostream &out, const std::vector<const MediaAsset *> &assets, const FCPXMLDocument *document)
{
    std::vector<std::string> titles = { "Status", "Name", "Format", "Duration", "Res", "FPS", "ID", "Path" };
    if (document)
        titles.push_back("Used in");
    // Rows are made twice (to measure, then to print) rather than kept: a table of 20,000 assets
    // held whole would weigh more than the document's own model of them.
    std::vector<bool> online; // asked of the disk once per asset
    // The disk is asked once per asset, up front. Both passes of cellsOf then read this cached
    // answer, so a file appearing or vanishing between the passes cannot change a row.
    online.reserve(assets.size());
    for (const MediaAsset *asset : assets)
        online.push_back(asset->fileExists());
    // Builds one row on demand. It is called once to measure and once to print, so it must give
    // the same cells both times.
    auto cellsOf = [&](size_t row) {
        const MediaAsset &asset = *assets[row];
        std::vector<std::string> cells = { online[row] ? "online" : "offline", asset.displayName(),
                                           asset.fileExtension(), asset.durationFrames(), asset.resolution(),
                                           asset.frameRateDisplay(), asset.id(), asset.srcPath().value_or("\u2014") };
        // The extra cell appears exactly when the "Used in" title was added, so titles and cells
        // stay the same length.
        if (document)
            cells.push_back(useLabels(document->usesOf(asset.id())));
        return cells;
    };
    std::vector<size_t> widths(titles.size());
    // Widths start at each title's width, so no column is narrower than its header.
    for (size_t c = 0; c < titles.size(); ++c)
        widths[c] = displayWidth(titles[c]);
    for (size_t row = 0; row < assets.size(); ++row) {
        const std::vector<std::string> cells = cellsOf(row);
        for (size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(cells[c]));
    }
    auto printRow = [&](const std::vector<std::string> &cells) {
        out << "  ";
        for (size_t c = 0; c < cells.size(); ++c) {
            out << cells[c];
            // The last column gets no padding, so lines end without trailing spaces. Other cells
            // are padded to the column width plus two spaces: width 7 and the cell "online" (6
            // columns) give 3 spaces.
            if (c + 1 < cells.size())
                out << std::string(widths[c] - displayWidth(cells[c]) + 2, ' ');
        }
        out << '\n';
    };
    printRow(titles);
    for (size_t row = 0; row < assets.size(); ++row)
        printRow(cellsOf(row));
}

void printPair(std::ostream &out, const FCPXMLDocument &document, const MatchPair &pair,
               const std::vector<ReplaceWarning> &warnings, const PlannedAlignment &alignment)
{
    out << pair.source.displayName() << " (" << pair.source.id() << ") -> "
        << pair.replacement.displayName() << " (" << pair.replacement.id() << ")\n";
    if (!pair.reason.empty())
        out << "    reason: " << pair.reason << '\n';
    // A zero or missing delta prints no offset. It prints only the "keeps its timecode" line, and
    // only when content comparison did the aligning.
    if (alignment.delta && !alignment.delta->isZero()) {
        // Uses the document's timecode wording for the offset if it has one, then the plain
        // written time, then "?" when neither can be written.
        const std::string offset = document.timecodeOffsetText(*alignment.delta).value_or(writeTime(*alignment.delta).value_or("?"));
        // isShifted chooses between shifting and keeping. ", a guess" is added only for an unsure
        // shift, and the aligning method is named only when one was used and isChosen is false.
        out << "    timecode: " << (alignment.isShifted ? "shifts " + offset : "keeps its timecode (media starts " + offset + ")")
            << (alignment.kind == AlignmentKind::unsure && alignment.isShifted ? ", a guess" : "")
            << (alignment.by != ContentAlignment::none && !alignment.isChosen ? std::string(", aligned by ") + contentAlignmentKey(alignment.by) : "")
            << '\n';
    } else if (alignment.by != ContentAlignment::none) {
        out << "    timecode: keeps its timecode, aligned by " << contentAlignmentKey(alignment.by) << '\n';
    }
    for (const ReplaceWarning &warning : warnings)
        out << "    " << (warning.isHard ? "hard block: " : "warning: ") << warning.message
            << (warning.detail.empty() ? "" : " " + warning.detail) << '\n';
}

void printChoices(std::ostream &out, const std::vector<TargetChoice> &choices)
{
    // Prints nothing, not even the header line, when no target needs a choice.
    if (choices.empty())
        return;
    // For example, one choice prints "1 target needs" and three print "3 targets need".
    out << choices.size() << (choices.size() == 1 ? " target needs" : " targets need") << " a choice (several clips fit, or none surely):\n";
    for (const TargetChoice &choice : choices) {
        out << "  " << choice.target.displayName() << " (" << choice.target.id() << ")\n";
        for (const RankedCandidate &candidate : choice.candidates)
            out << "    " << candidate.asset.displayName() << " (" << candidate.asset.id() << "): " << candidate.evidence.reason << '\n';
    }
}

int loadDocument(FCPXMLDocument &document, const std::string &file, const std::string &project, CommandOutput &output)
{
    // Mapped: a run reads the file once and ends; the system's cache holds its bytes, not a
    // private copy (a 100 MB export peaks at 1.4 times its size instead of 1.6).
    reportInputCutShort(file, output.isJson());
    try {
        document.load(std::filesystem::path(file), FCPXMLDocument::FileReading::mapped);
    } catch (const std::exception &error) {
        // A load failure ends with exitLoadFailed and the exception's text. selectProject failures
        // below are reported the same way.
        return output.fail(exitLoadFailed, error.what(), true);
    }
    // An empty project name keeps whatever selection loading left.
    if (project.empty())
        return exitOK;
    const auto &names = document.projectNames();
    // The name must match exactly, using std::string equality. With duplicate names, the first
    // match wins.
    const auto found = std::find(names.begin(), names.end(), project);
    if (found == names.end()) {
        // The message lists every project on its own line, and the JSON output gets the same names
        // under "projects", so text and JSON users both see the choices.
        std::string line = "no project named \u201C" + project + "\u201D; the file holds:";
        for (const std::string &name : names)
            line += "\n  " + name;
        output.json()["projects"] = names;
        return output.fail(exitUsage, line);
    }
    try {
        // The match's position in projectNames is the index selectProject takes.
        document.selectProject(static_cast<size_t>(found - names.begin()));
    } catch (const std::exception &error) {
        return output.fail(exitLoadFailed, error.what(), true);
    }
    return exitOK;
}

} // namespace Quorvane::Cli

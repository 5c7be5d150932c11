#include "report.h"

#include <algorithm>
#include <ostream>

namespace Quorvane::Cli {

namespace {

template<typename T>
nlohmann::json orNull(const std::optional<T> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Terminal columns of a UTF-8 text: one per code point, which holds for the texts shown.
size_t displayWidth(const std::string &text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

nlohmann::json assetJson(const MediaAsset &asset)
{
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

nlohmann::json pairJson(const FCPXMLDocument &document, const MatchPair &pair)
{
    nlohmann::json warnings = nlohmann::json::array();
    for (const ReplaceWarning &warning : document.warnings(pair.source, pair.replacement))
        warnings.push_back({ { "message", warning.message }, { "isHard", warning.isHard } });
    return { { "source", pair.source.id() }, { "replacement", pair.replacement.id() }, { "warnings", warnings } };
}

void printAssetTable(std::ostream &out, const std::vector<MediaAsset> &assets)
{
    const std::vector<std::string> titles = { "Status", "Name", "Format", "Duration", "Res", "FPS", "ID", "Path" };
    std::vector<std::vector<std::string>> rows;
    for (const MediaAsset &asset : assets) {
        rows.push_back({ asset.fileExists() ? "online" : "offline", asset.displayName(),
                         asset.fileExtension(), asset.durationFrames(), asset.resolution(),
                         asset.frameRateDisplay(), asset.id(), asset.srcPath().value_or("\u2014") });
    }
    std::vector<size_t> widths(titles.size());
    for (size_t c = 0; c < titles.size(); ++c) {
        widths[c] = displayWidth(titles[c]);
        for (const auto &row : rows)
            widths[c] = std::max(widths[c], displayWidth(row[c]));
    }
    auto printRow = [&](const std::vector<std::string> &cells) {
        out << "  ";
        for (size_t c = 0; c < cells.size(); ++c) {
            out << cells[c];
            if (c + 1 < cells.size())
                out << std::string(widths[c] - displayWidth(cells[c]) + 2, ' ');
        }
        out << '\n';
    };
    printRow(titles);
    for (const auto &row : rows)
        printRow(row);
}

void printPair(std::ostream &out, const FCPXMLDocument &document, const MatchPair &pair)
{
    out << pair.source.displayName() << " (" << pair.source.id() << ") -> "
        << pair.replacement.displayName() << " (" << pair.replacement.id() << ")\n";
    for (const ReplaceWarning &warning : document.warnings(pair.source, pair.replacement))
        out << "    " << (warning.isHard ? "hard block: " : "warning: ") << warning.message << '\n';
}

bool loadDocument(FCPXMLDocument &document, const std::string &file, std::ostream &err)
{
    try {
        document.load(std::filesystem::path(file));
        return true;
    } catch (const std::exception &error) {
        err << error.what() << '\n';
        return false;
    }
}

} // namespace Quorvane::Cli

#pragma once

#include "fcpxmldocument.h"
#include "matchpair.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace Quorvane::Cli {

nlohmann::json assetJson(const MediaAsset &asset);
// A pair with its warnings (asked once of the document, with the timecode fix as applied).
nlohmann::json pairJson(const MatchPair &pair, const std::vector<ReplaceWarning> &warnings);

// Where an asset is used, as [{"kind": "timeline" | "compound" | "multicam", "name", "angle"}].
nlohmann::json usesJson(const std::vector<AssetUse> &uses);

// A table of assets with the columns of the application's tables, then id and path; with a
// document, also where each is used.
void printAssetTable(std::ostream &out, const std::vector<MediaAsset> &assets, const FCPXMLDocument *document = nullptr);
// "source name (id) -> replacement name (id)", then one indented line per warning.
void printPair(std::ostream &out, const MatchPair &pair, const std::vector<ReplaceWarning> &warnings);

// Loads a file as the application does and selects the named project (the first when empty).
// Returns exitOK, or the exit code after printing the reason on err: the application's message
// when loading fails, the project names when none has that name.
int loadDocument(FCPXMLDocument &document, const std::string &file, const std::string &project,
                 const char *command, std::ostream &err);

} // namespace Quorvane::Cli

#pragma once

#include "fcpxmldocument.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace Quorvane::Cli {

nlohmann::json assetJson(const MediaAsset &asset);
nlohmann::json pairJson(const FCPXMLDocument &document, const MatchPair &pair);

// A table of assets with the columns of the application's tables, then id and path.
void printAssetTable(std::ostream &out, const std::vector<MediaAsset> &assets);
// "source name (id) -> replacement name (id)", then one indented line per warning.
void printPair(std::ostream &out, const FCPXMLDocument &document, const MatchPair &pair);

// Loads a file as the application does; on failure prints the application's message on err
// and returns false.
bool loadDocument(FCPXMLDocument &document, const std::string &file, std::ostream &err);

} // namespace Quorvane::Cli

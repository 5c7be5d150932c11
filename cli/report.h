#pragma once

#include "commandoutput.h"
#include "fcpxmldocument.h"
#include "matching.h"
#include "matchpair.h"
#include "relinkplan.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace Quorvane::Cli {

// The JSON as printed: indented, and with any text that is not UTF-8 (an old file name) made
// readable rather than refused.
std::string jsonText(const nlohmann::json &json);

nlohmann::json assetJson(const MediaAsset &asset);
// A pair with its warnings (asked once of the document, with the timecode fix as applied) and how
// its timecode is handled.
nlohmann::json pairJson(const MatchPair &pair, const std::vector<ReplaceWarning> &warnings, const PlannedAlignment &alignment);
// What comparing pictures and sound said: each verdict (with its reason when unknown), the offset
// found and how.
nlohmann::json contentJson(const ContentEvidence &content);
// What speaks for a candidate, criterion by criterion, and the rule its name follows.
nlohmann::json evidenceJson(const Evidence &evidence);
std::string ruleKey(const Evidence &evidence);
// The targets the evidence cannot decide, each with its candidates best first.
nlohmann::json choicesJson(const std::vector<TargetChoice> &choices);

// Where an asset is used, as [{"kind": "timeline" | "compound" | "multicam", "name", "angle"}].
nlohmann::json usesJson(const std::vector<AssetUse> &uses);

// A table of assets with the columns of the application's tables, then id and path; with a
// document, also where each is used.
void printAssetTable(std::ostream &out, const std::vector<const MediaAsset *> &assets, const FCPXMLDocument *document = nullptr);
// "source name (id) -> replacement name (id)", then the reason for a proposal, how its timecode
// is handled and one indented line per warning.
void printPair(std::ostream &out, const FCPXMLDocument &document, const MatchPair &pair,
               const std::vector<ReplaceWarning> &warnings, const PlannedAlignment &alignment);
// Each target left for a choice with its candidates, best first, and why.
void printChoices(std::ostream &out, const std::vector<TargetChoice> &choices);

// Loads a file as the application does and selects the named project (the first when empty).
// Returns exitOK, or the exit code after output has said the reason: the application's message
// when loading fails, the project names when none has that name.
int loadDocument(FCPXMLDocument &document, const std::string &file, const std::string &project, CommandOutput &output);

} // namespace Quorvane::Cli

#pragma once

#include "fcpxmldocument.h"
#include "matchpair.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// An asset a relink adds for a media file on disk: one per file, whichever pairs lead to it.
struct PlannedAsset
{
    std::string path;                    // the file (the on-disk replacement's id)
    std::string id;                      // the asset the uses will name
    std::string name;                    // the file's stem
    std::string src;                     // its file URL
    std::optional<std::string> formatID; // none for audio
    std::string formatMarkup;            // a new `format`; empty when an existing one fits
    std::string assetMarkup;             // empty when the document holds an asset of the file already
    bool isNew() const { return !assetMarkup.empty(); }
};

// The assets the pairs' on-disk replacements need, in the order of the pairs. A file the document
// already has an asset of (loaded, or added by an earlier relink) uses it; a format is reused
// when one has the same frame duration and size. New ids are "r" and the next free number.
std::vector<PlannedAsset> planNewAssets(const FCPXMLDocument &document, const std::vector<MatchPair> &pairs);

// Appends the new formats and assets as the last children of `resources`.
void appendNewAssets(FCPXMLDocument &document, const std::vector<PlannedAsset> &assets);

} // namespace Quorvane

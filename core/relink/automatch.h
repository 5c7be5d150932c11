#pragma once

#include "fcpxmldocument.h"
#include "matchpair.h"

#include <vector>

namespace Quorvane {

// One proposal per offline project asset: the first event clip (all clips when the export has no
// event-only ones) with the same name stem and a compatible frame rate; the others that fit as
// well are kept as the proposal's alternatives. A pair is never proposed with its reverse.
std::vector<MatchPair> suggestMatches(const FCPXMLDocument &document);

} // namespace Quorvane

#include "frameplace.h"

#include "usecoverage.h"
#include "alignment.h"

namespace Quorvane {

// Goes through every use range of the target's id in the document and returns the earliest start,
// or nullopt when there is none.
std::optional<ExactTime> firstUsedTime(const FCPXMLDocument &document, const MediaAsset &target)
{
    std::optional<ExactTime> first;
    for (const MediaRange &range : useRanges(document, target.id())) {
        if (!first || range.first < *first)
            first = range.first;
    }
    return first;
}

} // namespace Quorvane

#pragma once

#include "changereport.h"
#include "fcpxmldocument.h"
#include "matchpair.h"
#include "alignment.h"
#include "newassets.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Which pairs move their uses' media by the difference of the two media starts.
enum class TimecodeMode {
    automatic, // each pair as its alignment says (an unsure one shifts, with a warning), or as
               // the editor chose for it
    shift,     // every pair
    keep,      // none
};

struct RelinkOptions
{
    TimecodeMode timecode = TimecodeMode::automatic;
    // Whether the plan lists every change (the change report's rows); a run that shows no report
    // is spared describing each of its clips.
    bool describesChanges = true;

    // The window's timecode switch: on lets each pair decide, off keeps every time.
    static RelinkOptions withSwitch(bool on) { return { on ? TimecodeMode::automatic : TimecodeMode::keep, true }; }
};

// How a pair's timecode is handled in a plan.
struct PlannedAlignment
{
    AlignmentKind kind = AlignmentKind::keep;   // what the evidence says
    std::optional<ExactTime> delta;             // the replacement's start minus the source's
    bool isShifted = false;                     // the plan moves its uses by delta
    bool isChosen = false;                      // by the editor, not by the evidence
    ContentAlignment by = ContentAlignment::none; // delta found by picture or sound
};

// How a pair's timecode was decided, for the change report: "timecode", "picture", "sound" or
// "chosen" (by the editor).
std::string alignedByKey(const PlannedAlignment &alignment);

// One value the relink writes into the tree.
struct PlannedValue
{
    XmlElement element;
    const char *attribute;
    std::string value;
    bool isInserted = false; // a `start` the element did not have, written before its `duration`
};

// Everything a relink of pairs, applied in their order, will do: every value it writes, what each
// use reads of the media it ends on, and each pair's findings. Preflight, the change report and
// the writer all read it, so what is judged is what is written. Chained pairs (s to r, then r to
// q) move s's uses twice, and each pair judges its uses against the asset they end on (q).
struct RelinkPlan
{
    std::vector<MatchPair> pairs;
    // Per pair: its checks, how its uses lie in the media they end on, whether its timecode
    // alignment is a guess, and a time value that cannot be written.
    std::vector<std::vector<ReplaceWarning>> warnings;
    // Per pair: whether its uses shift.
    std::vector<PlannedAlignment> alignments;
    // Every `ref` and time value to write (but those of a use that cannot be planned; the
    // writer refuses a blocked plan whole).
    std::vector<PlannedValue> values;
    // The assets (and formats) added for replacements that are files on disk, one per file.
    std::vector<PlannedAsset> newAssets;
    // Per pair and element rewritten, in that order.
    std::vector<RelinkChange> changes;
    // Per pair: the elements whose `ref` names its source when it comes (0: no clip uses it).
    std::vector<int> useCounts;
    // Elements rewritten, summed over the pairs (an element that two chained pairs move counts twice).
    int count = 0;

    bool isBlocked() const;
    // Whether writing it would change a byte: a value that differs from the tree's, or an asset
    // to add. A relink of pairs whose targets no clip uses, or that ran before, changes nothing.
    bool changesAnything() const;
    // The first pair with a hard finding.
    std::optional<size_t> firstBlockedPair() const;
};

// Plans pairs against the document's tree as it is now. Pairs without a loaded sequence get their
// checks and nothing else.
RelinkPlan planRelink(const FCPXMLDocument &document, std::vector<MatchPair> pairs, const RelinkOptions &options);

// The findings of one pair on its own, as the plan of a queue of it would give them.
std::vector<ReplaceWarning> pairWarnings(const FCPXMLDocument &document, const MatchPair &pair,
                                         const RelinkOptions &options);

// Writes a plan into the document's tree: its new assets (as the last children of `resources`)
// and its values, nothing else. Throws FCPXMLError
// ("No document or sequence loaded.") when nothing is loaded; a blocked plan writes nothing and
// throws too. The plan must come from the tree as it is (no write since it was made).
void writePlan(FCPXMLDocument &document, const RelinkPlan &plan);

} // namespace Quorvane

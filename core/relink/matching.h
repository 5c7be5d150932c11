#pragma once

#include "fcpxmldocument.h"
#include "matchpair.h"
#include "namerules.h"
#include "alignment.h"
#include "contentevidence.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// How a candidate's name relates to a target's.
enum class NameMatch {
    none,
    sameNameSameExtension,
    sameNameOtherExtension,
    derived, // one name is the other's under a NameRule
};

// Where the target's uses lie in the candidate's timecode (start for duration).
enum class TimecodeFit { within, overlaps, misses, unknown };
// A candidate's value against the target's.
enum class Comparison { equal, fewer, more, unknown };

struct FormatEvidence
{
    bool frameRate = true;        // compatible, as fpsCompatible says
    Comparison frameSize = Comparison::unknown;    // equal, or "more"/"fewer" when it differs
    Comparison audioChannels = Comparison::unknown;
    Comparison audioRate = Comparison::unknown;
    bool sameVideoPresence = true;
    bool sameAudioPresence = true;
};

// Everything that speaks for or against a candidate, as data, with a line for the editor.
struct Evidence
{
    NameMatch name = NameMatch::none;
    NameRule rule = NameRule::none;   // for NameMatch::derived
    bool isCameraCounter = false;     // the name repeats on every card
    TimecodeFit timecode = TimecodeFit::unknown;
    LengthFit length = LengthFit::unknown;
    FormatEvidence format;
    std::optional<ContentEvidence> content; // when pictures and sound were compared
    std::string reason;               // "Same name; same timecode; same length."
};

struct RankedCandidate
{
    MediaAsset asset;
    Evidence evidence;
};

// A target the evidence cannot decide, with its candidates best first.
struct TargetChoice
{
    MediaAsset target;
    std::vector<RankedCandidate> candidates;
};

// A pair the evidence makes sure.
struct SurePair
{
    MatchPair pair;
    Evidence evidence;
    Alignment alignment;
};

struct MatchResult
{
    std::vector<SurePair> pairs;      // in the order of the targets
    std::vector<TargetChoice> choices; // in the order of the targets
};

// The media files on disk that no asset of the document stands for (by its file's path).
std::vector<MediaAsset> filesNotInDocument(const FCPXMLDocument &document, const std::vector<MediaAsset> &files);

// The evidence for a target and a candidate (any two assets). files (probed media files) tell
// whether an asset whose `start` is 0s has timecode there.
Evidence evidenceFor(const FCPXMLDocument &document, const MediaAsset &target, const MediaAsset &candidate,
                     const std::vector<MediaAsset> &files = {});

// The candidates whose names fit a target and whose frame rates can take its place, best first.
// files are media files on disk (fileCandidate records) that join the event's clips.
// With a content judge, every candidate is also compared by pictures and sound, and candidates of
// the same kind (video or sound alone) whose names fit nothing join when their content is the same
// (a renamed proxy finds its original); content decides first.
std::vector<RankedCandidate> rankCandidates(const FCPXMLDocument &document, const MediaAsset &target,
                                            const std::vector<MediaAsset> &files = {}, const ContentJudge &judge = {});

// For every offline project asset: a sure pair, a choice, or nothing. The candidates are the
// event's clips (all clips when it has none besides the timeline's) and the files on disk that no
// asset stands for already; a pair is never proposed
// with its reverse. Sure takes a name that fits and either the same timecode, or a name that is
// not a camera counter on one candidate only with an equal or longer length, or one candidate of
// equal length (the same media with another start). A numbered segment is sure only by its
// timecode; two best candidates with equal evidence always make a choice. With a content judge,
// content the same makes a pair sure whatever the names say, content that differs never, and
// where content placed the clip's media it decides the alignment.
MatchResult matchTargets(const FCPXMLDocument &document, const std::vector<MediaAsset> &files = {},
                         const ContentJudge &judge = {});

// The sure pairs of matchTargets, each with its reason and the other candidates as alternatives.
std::vector<MatchPair> suggestMatches(const FCPXMLDocument &document, const std::vector<MediaAsset> &files = {});

// The words of the criteria for JSON: "sameNameSameExtension", "within", "equal", …
std::string nameMatchKey(NameMatch match);
std::string timecodeFitKey(TimecodeFit fit);
std::string lengthFitKey(LengthFit fit);
std::string comparisonKey(Comparison comparison);

} // namespace Quorvane

#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

// The shape of a generated document, modelled on Final Cut Pro's Event XML exports.
struct GeneratedDocumentShape
{
    int formats = 40;            // with the frame rates real exports use
    int projectAssets = 100;     // offline proxies used by the timeline
    int eventAssets = 100;       // originals in the event, same name stems, mixed rates
    int timelineClips = 500;     // spine clips; each may carry connected clips
    int bookmarkBytes = 600;     // size of each media-rep's bookmark
    uint32_t seed = 1;
    int compoundClips = 0;       // `media` in resources (every fifth a multicam with two angles),
                                 // each nesting the one before and used once by the timeline
    int extraAttributes = 0;     // more of FCPXML's optional attributes on each timeline clip (up to 8)
};

// An FCPXML 1.11 Event XML export with four-space indentation. Project asset i is "r<n>" named
// "A<reel>C<i>.mov"; its event twin shares the stem. The timeline mixes asset-clips, connected
// clips, gaps with connected clips, and clips whose media sits on inner video/audio elements;
// with compoundClips, also ref-clips and mc-clips whose media hold further project assets.
std::string generateDocument(const GeneratedDocumentShape &shape);

} // namespace Quorvane

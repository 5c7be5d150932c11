#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Quorvane {

// What an MXF file's first timecode component says of its timecode: the rounded rate it counts
// at (RoundedTimecodeBase: 24, 25, 30, …) and whether it drops frames. FFmpeg reads it but keeps
// only the text; an audio-only file (a sound recordist's OP-Atom track) has no video rate to read
// it at. nullopt when the bytes hold no timecode component.
struct MXFTimecodeBase
{
    int rounded = 0;
    bool isDropFrame = false;
};
std::optional<MXFTimecodeBase> mxfTimecodeBase(std::string_view headerBytes);

} // namespace Quorvane

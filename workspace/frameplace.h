#pragma once

#include "exacttime.h"
#include "fcpxmldocument.h"

#include <filesystem>
#include <optional>

namespace Quorvane {

// A frame of a media file for people: the file and the time from its first frame.
struct FramePlace
{
    std::filesystem::path file;
    double seconds = 0;
};

// The media time of the first frame a target's uses read; nullopt when no use reads.
std::optional<ExactTime> firstUsedTime(const FCPXMLDocument &document, const MediaAsset &target);

} // namespace Quorvane

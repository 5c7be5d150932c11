#pragma once

#include "fcpxmldocument.h"

#include <string>
#include <vector>

namespace Quorvane {

// Why a file found at a moved source's new place cannot stand for it, each reason in words ("runs
// at 29.97 fps, its clips need 25.00 fps"); empty when it fits. file is the file as a candidate
// (what its probe says). Compared: the frame rate; the picture size, except for a proxy (smaller
// by design); and whether the file's media, at its own timecode, holds every stretch the asset's
// clips use. What the file does not say is not held against it.
std::vector<std::string> remapMisfits(const FCPXMLDocument &document, const MediaAsset &asset, const MediaAsset &file,
                                      bool isProxy);

} // namespace Quorvane

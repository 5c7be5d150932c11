#pragma once

#include "folderremap.h"
#include "mediaasset.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::Cli {

// The media files below the folders of --media, as candidates. A folder that is not there is a
// usage error (nullopt, said on err); one without media and each file that cannot be read are
// said on err and passed over.
std::optional<std::vector<MediaAsset>> scanMediaOptions(const std::vector<std::string> &folders, const char *command,
                                                        std::ostream &err);

// The file a --pair names by its path, probed; nullopt with the problem when it is not there or
// cannot be read.
std::optional<MediaAsset> fileForPair(const std::string &path, std::string &problem);

// The "OLD=NEW" of --remap options; nullopt with the problem for a text without "=" or with an
// empty side, a side that is a URL or a relative path, an OLD given twice (in NFC) and an OLD
// that is its NEW.
std::optional<std::vector<FolderRemap>> parseRemaps(const std::vector<std::string> &texts, std::string &problem);

} // namespace Quorvane::Cli

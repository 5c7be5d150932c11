#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

// Writes a file through a temporary file in the same folder and a rename, so that a failed
// or interrupted write never leaves a partial file in place of an existing one.
// produce hands the content to its sink in pieces. With replaceExisting false, an existing
// file is never replaced. Returns the reason on failure ("File exists", "Permission denied").
std::optional<std::string> writeFileAtomically(const std::filesystem::path &path,
                                               const std::function<void(const std::function<void(std::string_view)> &)> &produce,
                                               bool replaceExisting);

} // namespace Quorvane

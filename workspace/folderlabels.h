#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

// Camera cards repeat their file names (C0001 on every card). For files by key, each file's
// folder as the part of its path that tells it apart: relative to the folder all of them share
// ("Day 01/Card A"); empty for a file that lies in that shared folder itself.
std::unordered_map<std::string, std::string> distinguishingFolders(const std::vector<std::pair<std::string, std::filesystem::path>> &files);

} // namespace Quorvane

/*
 * Finds the deepest folder that all the files' normalised parent folders share, then labels each
 * key with its folder relative to that base, or an empty string when the file lies directly in it.
 */
#include "folderlabels.h"

#include <algorithm>

namespace Quorvane {

std::unordered_map<std::string, std::string> distinguishingFolders(const std::vector<std::pair<std::string, std::filesystem::path>> &files)
{
    std::unordered_map<std::string, std::string> labels;
    if (files.empty())
        return labels;
    // The shared folder: the longest run of leading components every file's folder has.
    std::vector<std::filesystem::path> shared;
    bool isFirst = true;
    for (const auto &[key, file] : files) {
        const std::filesystem::path folder = file.parent_path().lexically_normal();
        if (isFirst) {
            shared.assign(folder.begin(), folder.end());
            isFirst = false;
            continue;
        }
        size_t common = 0;
        // Counts leading components that still match; shared can only shrink. For /A/Day1/CardA
        // then /A/Day2, shared goes from [/, A, Day1, CardA] to [/, A].
        for (auto part = folder.begin(); part != folder.end() && common < shared.size() && *part == shared[common]; ++part)
            ++common;
        shared.resize(common);
    }
    std::filesystem::path base;
    for (const std::filesystem::path &part : shared)
        base /= part;
    for (const auto &[key, file] : files) {
        const std::filesystem::path relative = file.parent_path().lexically_normal().lexically_relative(base);
        // lexically_relative yields "." when the folder is the base itself, which maps to the
        // empty label; for a repeated key emplace keeps the first label.
        labels.emplace(key, relative.empty() || relative == "." ? std::string() : relative.generic_string());
    }
    return labels;
}

} // namespace Quorvane

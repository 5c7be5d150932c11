/*
 * Turns the media options of a command into values. scanMediaOptions checks that each --media
 * entry is a directory, scans them all while showing a progress line on a terminal, and reports
 * unreadable folders and skipped files on err. fileForPair probes the single file a --pair names
 * by path. parseRemaps splits and checks --remap texts, comparing folders by folderKey (lexically
 * normalised, trailing slashes dropped, NFC), so a duplicate OLD or a self-move is caught however
 * it is spelled.
 */
#include "mediaoptions.h"

#include "mediascan.h"

#include "fileurl.h"
#include "unicodetext.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <set>
#include <unistd.h>

namespace Quorvane::Cli {

namespace {

// "Reading media: 120 of 1,000 files" on one line of a terminal, once the scan has taken a second:
// a large card is not mistaken for a hang, a short scan prints nothing.
class ScanProgress
{
public:
    // Decided once from file descriptor 2, not from m_err itself, so output redirected away from a
    // terminal never gets progress text.
    explicit ScanProgress(std::ostream &err) : m_err(err), m_isTerminal(::isatty(STDERR_FILENO) == 1) { }
    ~ScanProgress()
    {
        // Only when a line was drawn: a carriage return and an erase-to-end-of-line escape wipe
        // it, so later messages start on a clean line.
        if (m_isShown)
            m_err << "\r\033[K" << std::flush;
    }

    void operator()(size_t done, size_t total)
    {
        // Called for each file; until one second past m_begin it returns at once, so a scan
        // shorter than a second prints nothing.
        if (!m_isTerminal || std::chrono::steady_clock::now() - m_begin < std::chrono::seconds(1))
            return;
        m_isShown = true;
        // The leading carriage return makes each count overwrite the previous one on the same line
        // instead of scrolling.
        m_err << "\rReading media: " << done << " of " << total << " files" << std::flush;
    }

private:
    std::ostream &m_err;
    const bool m_isTerminal;
    bool m_isShown = false;
    const std::chrono::steady_clock::time_point m_begin = std::chrono::steady_clock::now();
};

} // namespace

std::optional<std::vector<MediaAsset>> scanMediaOptions(const std::vector<std::string> &folders, const char *command,
                                                        std::ostream &err)
{
    std::vector<std::filesystem::path> paths;
    for (const std::string &folder : folders) {
        std::error_code error;
        // The error_code overload does not throw: a path that cannot be examined counts as not a
        // folder.
        if (!std::filesystem::is_directory(folder, error)) {
            err << "quorvane-cli " << command << ": --media names a folder; \u201C" << folder << "\u201D is not one\n";
            return std::nullopt;
        }
        paths.emplace_back(folder);
    }
    // No --media gives an empty list without scanning, which differs from nullopt (a usage error).
    if (paths.empty())
        return std::vector<MediaAsset>();
    // The cancel flag that scanMediaFolders takes; this command never cancels, so it stays false.
    const std::atomic<bool> never = false;
    MediaScan scan;
    {
        // Scoped so that the destructor clears the progress line before the failures below are
        // printed.
        ScanProgress progress(err);
        // std::ref makes the scan call this object rather than a copy, so the m_isShown it sets is
        // the one the destructor checks.
        scan = scanMediaFolders(paths, std::ref(progress), never);
    }
    for (const ProbeFailure &folder : scan.unreadableFolders)
        err << "quorvane-cli " << command << ": could not read the folder \u201C" << readableText(folder.path.string()) << "\u201D: "
            << folder.reason << '\n';
    for (const ProbeFailure &failure : scan.failures)
        err << "quorvane-cli " << command << ": passed over \u201C" << readableText(failure.path.string()) << "\u201D: " << failure.reason
            << '\n';
    // Finding no media is only a warning: an empty list is still returned, not nullopt.
    if (scan.files.empty())
        err << "quorvane-cli " << command << ": " << (folders.size() == 1 ? "\u201C" + folders.front() + "\u201D holds" : "the --media folders hold")
            << " no media file that can be read\n";
    std::vector<MediaAsset> files;
    for (const MediaProbe &probe : scan.files)
        files.push_back(fileCandidate(probe));
    return files;
}

std::optional<MediaAsset> fileForPair(const std::string &path, std::string &problem)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "no asset with the identifier \u201C" + path + "\u201D in the document, and no file at that path";
        return std::nullopt;
    }
    const ProbeResult result = probeMediaFile(path);
    if (!result.probe) {
        // "unknown" covers a probe that gives neither a result nor a failure.
        problem = "the file \u201C" + path + "\u201D cannot be read as media: " + (result.failure ? result.failure->reason : "unknown");
        return std::nullopt;
    }
    return fileCandidate(*result.probe);
}

namespace {

// A folder of --remap as paths compare: NFC, without "." and ".." and a trailing "/".
std::string folderKey(const std::string &folder)
{
    // Example: "/Media/./Clips/" normalises to "/Media/Clips/" with its trailing slash kept, and
    // the loop makes it "/Media/Clips"; the size check keeps "/" as it is.
    std::string key = std::filesystem::path(folder).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    // Composed form, so a folder typed with decomposed accents matches the same folder typed with
    // composed ones.
    return composedText(key);
}

// Why a side of --remap is no absolute folder path; nullopt when it is one.
std::optional<std::string> folderProblem(const std::string &folder)
{
    // A "://" anywhere or a "file:" prefix counts as a URL; the path it decodes to is added as a
    // hint only when it is absolute.
    if (folder.find("://") != std::string::npos || folder.rfind("file:", 0) == 0) {
        std::string problem = "--remap takes folder paths, not URLs: \u201C" + folder + "\u201D";
        if (const auto path = mediaPathFromSource(folder); path && !path->empty() && path->front() == '/')
            problem += " (as a path: \u201C" + *path + "\u201D)";
        return problem;
    }
    if (folder.empty() || folder.front() != '/')
        return "--remap takes absolute folder paths; \u201C" + folder + "\u201D is relative";
    return std::nullopt;
}

} // namespace

std::optional<std::vector<FolderRemap>> parseRemaps(const std::vector<std::string> &texts, std::string &problem)
{
    std::vector<FolderRemap> remaps;
    std::set<std::string> olds;
    for (const std::string &text : texts) {
        // The split is at the first "=": "/a=/b=c" gives OLD "/a" and NEW "/b=c".
        const size_t at = text.find('=');
        // at == 0 is an empty OLD, at + 1 == size an empty NEW.
        if (at == std::string::npos || at == 0 || at + 1 == text.size()) {
            problem = "--remap expects OLD_FOLDER=NEW_FOLDER, got \u201C" + text + "\u201D";
            return std::nullopt;
        }
        FolderRemap remap { text.substr(0, at), text.substr(at + 1) };
        for (const std::string *side : { &remap.from, &remap.to }) {
            if (auto found = folderProblem(*side)) {
                problem = std::move(*found);
                return std::nullopt;
            }
        }
        const std::string from = folderKey(remap.from);
        // Compared by key: "/Media/" and "/Media/." both become "/Media" and are refused as a move
        // onto itself.
        if (from == folderKey(remap.to)) {
            problem = "--remap moves \u201C" + remap.from + "\u201D onto itself";
            return std::nullopt;
        }
        // The set holds keys, so "/Media" given again as "/Media/" counts as the same OLD.
        if (!olds.insert(from).second) {
            problem = "--remap gives \u201C" + remap.from + "\u201D more than once; give each old folder one new one";
            return std::nullopt;
        }
        // The folders are stored as typed, not as their keys.
        remaps.push_back(std::move(remap));
    }
    return remaps;
}

} // namespace Quorvane::Cli

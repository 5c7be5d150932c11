#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

using ContentProducer = std::function<void(const std::function<void(std::string_view)> &)>;

// A file written under a temporary name in the folder it goes to and put in place by commit(), so
// that a failed or interrupted write never leaves a partial file, and so that several files can
// be prepared before any of them appears. The temporary file is removed unless committed.
class AtomicFile
{
public:
    explicit AtomicFile(std::filesystem::path path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Writes what produce hands to its sink (in pieces) and flushes it to the disk. Returns the
    // reason on failure ("Permission denied", "No space left on device").
    std::optional<std::string> write(const ContentProducer &produce);
    // Puts the written file in place. With replaceExisting false, an existing file is never
    // replaced ("File exists").
    std::optional<std::string> commit(bool replaceExisting);

private:
    std::filesystem::path m_path;
    std::string m_temporary;
    int m_error = 0;
    bool m_isWritten = false;
};

// Where writing path lands: the file a symbolic link names (followed to its end; the link stays),
// else path itself. refusal says why nothing may be written there: it is a folder, a FIFO, a
// device or a socket, which replacing with a file would destroy or never finish.
struct OutputTarget
{
    std::filesystem::path path;
    std::optional<std::string> refusal;
};
OutputTarget outputTarget(const std::filesystem::path &path);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the AtomicFiles that exist at
// that moment before the process ends as the signal says: an interrupted run leaves nothing
// behind. Call it once, early (a command-line program's main).
void removeTemporaryFilesOnSignals();
// Removes those temporary files now; safe to call from a signal handler.
void removeTemporaryFiles();

// Writes a file in one go through an AtomicFile, at the output target of path (a link is
// followed; a folder, FIFO, device or socket is refused). Returns the reason on failure.
std::optional<std::string> writeFileAtomically(const std::filesystem::path &path, const ContentProducer &produce,
                                               bool replaceExisting);

} // namespace Quorvane

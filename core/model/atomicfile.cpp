/*
 * Writes files through a hidden temporary file beside the target. The AtomicFile constructor
 * creates that file with mkstemp and records its path in a fixed table. write fills it in buffered
 * pieces, sets its permissions and syncs it; commit then renames or hard-links it into place and
 * drops it from the table. The destructor unlinks whatever was not committed, and the signal
 * handler walks the same table. outputTarget resolves links and refuses special files before
 * writeFileAtomically runs construct, write and commit in that order.
 */
#include "atomicfile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvane {

namespace {

// The temporary files that exist now, for a signal handler to remove: a fixed table of pointers
// that the handler only reads (unlink is safe to call from a handler; nothing here allocates).
constexpr size_t temporarySlots = 32;
// Each slot points into an AtomicFile's own m_temporary string. When all 32 are taken, remember
// records nothing, and that file is not removed on a signal.
std::array<std::atomic<const char *>, temporarySlots> temporaries {};

void remember(const char *path)
{
    for (auto &slot : temporaries) {
        const char *empty = nullptr;
        // compare_exchange claims a slot only if it is still null, so two threads never take the
        // same one.
        if (slot.compare_exchange_strong(empty, path))
            return;
    }
}

void forget(const char *path)
{
    for (auto &slot : temporaries) {
        // Matches by pointer, not by text: only the slot holding this exact c_str pointer is
        // cleared.
        const char *expected = path;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

extern "C" void removeTemporariesAndEnd(int signal)
{
    // After unlinking, the default action is restored and the signal raised again, so the process
    // ends as it would have without the handler.
    removeTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void removeTemporaryFiles()
{
    for (auto &slot : temporaries) {
        if (const char *path = slot.load())
            ::unlink(path);
    }
}

void removeTemporaryFilesOnSignals()
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

AtomicFile::AtomicFile(std::filesystem::path path) : m_path(std::move(path))
{
    // The temporary sits in the target's folder so that rename and link stay on one file system.
    // "out.xml" with no folder gives "./.out.xml.XXXXXX".
    const std::filesystem::path folder = m_path.has_parent_path() ? m_path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + m_path.filename().string() + ".XXXXXX")).string();
    // mkstemp fills in the X's and creates the file exclusively. A failure is kept in m_error and
    // reported by write and commit rather than thrown.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        m_error = errno;
        return;
    }
    ::close(fd);
    m_temporary = pattern;
    // Registered only after m_temporary is assigned, so the table holds the pointer that forget
    // later matches.
    remember(m_temporary.c_str());
}

AtomicFile::~AtomicFile()
{
    // m_temporary is empty after a successful commit, so a placed file is never unlinked here.
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        forget(m_temporary.c_str());
    }
}

std::optional<std::string> AtomicFile::write(const ContentProducer &produce)
{
    if (m_error != 0)
        return std::string(std::strerror(m_error));
    // O_TRUNC means a second call to write replaces the first one's content.
    const int fd = ::open(m_temporary.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return std::string(std::strerror(errno));

    int error = 0;
    auto writeAll = [&](std::string_view bytes) {
        // Once error is set, every later call does nothing: the producer runs to its end, but
        // nothing more is written. EINTR retries the same bytes.
        while (error == 0 && !bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno != EINTR)
                    error = errno;
                continue;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    };
    // The content arrives in many small pieces (one per changed value): gather them.
    constexpr size_t bufferSize = size_t(1) << 20;
    std::string buffer;
    buffer.reserve(bufferSize);
    produce([&](std::string_view piece) {
        // With the 1 MiB buffer, 900 KiB buffered plus a 200 KiB piece flushes the buffer, then
        // buffers the piece. A piece of 1 MiB or more is written directly after the flush, so
        // order is kept.
        if (buffer.size() + piece.size() > bufferSize) {
            writeAll(buffer);
            buffer.clear();
        }
        if (piece.size() >= bufferSize)
            writeAll(piece);
        else
            buffer.append(piece);
    });
    writeAll(buffer);

    // A new file gets the usual permissions; a replaced one keeps its own.
    struct stat existing {};
    mode_t mode;
    // Only permission and special bits (07777) are taken from the existing file. umask can only be
    // read by setting it, so it is set and restored at once.
    if (::stat(m_path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Each step runs only if those before it succeeded, but close always runs; the first error is
    // the one reported.
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return std::string(std::strerror(error));
    // commit refuses until this is set, so a failed write never puts anything in place.
    m_isWritten = true;
    return std::nullopt;
}

std::optional<std::string> AtomicFile::commit(bool replaceExisting)
{
    if (m_error != 0)
        return std::string(std::strerror(m_error));
    // EIO is the answer to a commit without a successful write.
    if (!m_isWritten)
        return std::string(std::strerror(EIO));
    int error = 0;
    if (replaceExisting) {
        if (::rename(m_temporary.c_str(), m_path.c_str()) != 0)
            error = errno;
    } else if (::link(m_temporary.c_str(), m_path.c_str()) == 0) {
        // link() refuses an existing name, so nothing can be replaced in between.
        ::unlink(m_temporary.c_str());
    } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK) {
        // Volumes without hard links (exFAT, some network shares): check, then rename.
        struct stat target {};
        if (::stat(m_path.c_str(), &target) == 0)
            error = EEXIST;
        else if (::rename(m_temporary.c_str(), m_path.c_str()) != 0)
            error = errno;
    } else {
        error = errno;
    }
    if (error != 0)
        return std::string(std::strerror(error));
    // forget needs the same c_str pointer given to remember, so it runs before the string is
    // cleared. The empty string then keeps the destructor from unlinking.
    forget(m_temporary.c_str());
    m_temporary.clear();
    return std::nullopt;
}

OutputTarget outputTarget(const std::filesystem::path &path)
{
    OutputTarget target { path, std::nullopt };
    std::error_code error;
    // Only a link is resolved. weakly_canonical accepts a missing end, so a dangling link names
    // the file to create; on error the given path stays.
    if (std::filesystem::is_symlink(path, error)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
        if (!error)
            target.path = resolved;
    }
    struct stat status {};
    // stat follows links; when nothing is there, a new file is made and there is no refusal.
    if (::stat(target.path.c_str(), &status) != 0)
        return target; // nothing there yet: a new file
    if (S_ISDIR(status.st_mode))
        target.refusal = "it is a folder";
    else if (S_ISFIFO(status.st_mode))
        target.refusal = "it is a FIFO";
    else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        target.refusal = "it is a device";
    else if (S_ISSOCK(status.st_mode))
        target.refusal = "it is a socket";
    return target;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path &given, const ContentProducer &produce,
                                               bool replaceExisting)
{
    const OutputTarget target = outputTarget(given);
    if (target.refusal)
        return *target.refusal;
    const std::filesystem::path &path = target.path;
    // On a failed write or commit, the AtomicFile's destructor removes the temporary file as this
    // function returns.
    AtomicFile file(path);
    if (auto failure = file.write(produce))
        return failure;
    return file.commit(replaceExisting);
}

} // namespace Quorvane

#include "atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvane {

AtomicFile::AtomicFile(std::filesystem::path path) : m_path(std::move(path))
{
    const std::filesystem::path folder = m_path.has_parent_path() ? m_path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + m_path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        m_error = errno;
        return;
    }
    ::close(fd);
    m_temporary = pattern;
}

AtomicFile::~AtomicFile()
{
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

std::optional<std::string> AtomicFile::write(const ContentProducer &produce)
{
    if (m_error != 0)
        return std::string(std::strerror(m_error));
    const int fd = ::open(m_temporary.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return std::string(std::strerror(errno));

    int error = 0;
    auto writeAll = [&](std::string_view bytes) {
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
    if (::stat(m_path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return std::string(std::strerror(error));
    m_isWritten = true;
    return std::nullopt;
}

std::optional<std::string> AtomicFile::commit(bool replaceExisting)
{
    if (m_error != 0)
        return std::string(std::strerror(m_error));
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
    m_temporary.clear();
    return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path &path, const ContentProducer &produce,
                                               bool replaceExisting)
{
    AtomicFile file(path);
    if (auto failure = file.write(produce))
        return failure;
    return file.commit(replaceExisting);
}

} // namespace Quorvane

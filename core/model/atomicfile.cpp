#include "atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvane {

std::optional<std::string> writeFileAtomically(const std::filesystem::path &path,
                                               const std::function<void(const std::function<void(std::string_view)> &)> &produce,
                                               bool replaceExisting)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::string(std::strerror(errno));
    const std::string temporary = pattern;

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
    if (::stat(path.c_str(), &existing) == 0) {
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

    if (error == 0) {
        if (replaceExisting) {
            if (::rename(temporary.c_str(), path.c_str()) != 0)
                error = errno;
        } else if (::link(temporary.c_str(), path.c_str()) == 0) {
            // link() refuses an existing name, so nothing can be replaced in between.
            ::unlink(temporary.c_str());
            return std::nullopt;
        } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK) {
            // Volumes without hard links (exFAT, some network shares): check, then rename.
            struct stat target {};
            if (::stat(path.c_str(), &target) == 0)
                error = EEXIST;
            else if (::rename(temporary.c_str(), path.c_str()) != 0)
                error = errno;
        } else {
            error = errno;
        }
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}

} // namespace Quorvane

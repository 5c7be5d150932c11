/*
 * Holds XML bytes either as an owned string or as a private read-only mapping of a file. The
 * destructor and move assignment unmap the mapping. A move leaves its source with a null mapping
 * and zero size, so only one object ever unmaps a given mapping. release lets a reader that walks
 * the bytes in order tell the system to drop pages it has passed.
 */
#include "xmlbytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Quorvane {

std::optional<XmlBytes> XmlBytes::mapFile(const std::filesystem::path &path, std::string &problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A directory reports EISDIR. A failed fstat reports its own errno. Another kind of file,
        // where errno is still zero, reports EINVAL.
        problem = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno ? errno : EINVAL);
        ::close(fd);
        return std::nullopt;
    }
    XmlBytes bytes;
    // mmap rejects a zero length, so an empty file yields an unmapped object whose view is the
    // empty owned string.
    if (info.st_size == 0) { // nothing to map
        ::close(fd);
        return bytes;
    }
    void *mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        problem = std::strerror(error);
        return std::nullopt;
    }
    ::madvise(mapped, static_cast<size_t>(info.st_size), MADV_SEQUENTIAL); // read once, front to back
    bytes.m_mapped = static_cast<const char *>(mapped);
    bytes.m_size = static_cast<size_t>(info.st_size);
    return bytes;
}

XmlBytes::XmlBytes(XmlBytes &&other) noexcept
    : m_owned(std::move(other.m_owned)), m_mapped(std::exchange(other.m_mapped, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

XmlBytes &XmlBytes::operator=(XmlBytes &&other) noexcept
{
    if (this != &other) {
        if (m_mapped)
            ::munmap(const_cast<char *>(m_mapped), m_size);
        m_owned = std::move(other.m_owned);
        m_mapped = std::exchange(other.m_mapped, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

XmlBytes::~XmlBytes()
{
    if (m_mapped)
        ::munmap(const_cast<char *>(m_mapped), m_size);
}

void XmlBytes::release(size_t from, size_t to) const
{
    if (!m_mapped || from >= to)
        return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Only whole pages inside the range are dropped, because a partial page still holds bytes
    // outside it. With 4096-byte pages, from 100 and to 9000, first is 4096 and end is 8192, so
    // one page goes.
    const size_t first = (from + page - 1) / page * page;
    const size_t end = std::min(to, m_size) / page * page;
    if (first < end)
        ::madvise(const_cast<char *>(m_mapped) + first, end - first, MADV_DONTNEED);
}

} // namespace Quorvane

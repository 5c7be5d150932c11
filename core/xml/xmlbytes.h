#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvane {

// The bytes a tree is parsed from: a string it owns, or a read-only mapping of a file. A mapping
// shares the system's cache of the file instead of holding a private copy, and hands pages back
// that it does not need for a while (release): they are read again from that cache when touched.
// For a process that reads a large file once and ends: a mapped file cut short by another
// program while it is mapped ends the process with SIGBUS when a lost page is touched.
class XmlBytes
{
public:
    XmlBytes() = default;
    explicit XmlBytes(std::string owned) : m_owned(std::move(owned)) { }
    // The file mapped; nullopt with the reason (as strerror gives it) when it cannot be.
    static std::optional<XmlBytes> mapFile(const std::filesystem::path &path, std::string &problem);
    XmlBytes(XmlBytes &&other) noexcept;
    XmlBytes &operator=(XmlBytes &&other) noexcept;
    XmlBytes(const XmlBytes &) = delete;
    XmlBytes &operator=(const XmlBytes &) = delete;
    ~XmlBytes();

    std::string_view view() const { return m_mapped ? std::string_view(m_mapped, m_size) : std::string_view(m_owned); }
    bool isMapped() const { return m_mapped != nullptr; }
    // Hands back the pages of a mapping that lie wholly within [from, to); nothing for owned bytes.
    void release(size_t from, size_t to) const;

private:
    std::string m_owned;
    const char *m_mapped = nullptr;
    size_t m_size = 0;
};

} // namespace Quorvane

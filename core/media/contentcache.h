#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace Quorvane {

// Fingerprints kept between runs, in an SQLite database: a file's by its path, size, modification
// time and the fingerprint's version (a file that changed is read again), a pair's by both of
// those. Two programs may use it at once (write-ahead log, a busy timeout); a database that is
// damaged is set aside (renamed with ".damaged") and made anew, and a stored value that does not
// read is dropped, never trusted. Every method is safe from any thread.
class ContentCache
{
public:
    // The cache in its usual place: $XDG_CACHE_HOME/quorvane (else ~/.cache/quorvane), on macOS
    // ~/Library/Caches/Quorvane; the file is fingerprints.sqlite.
    static std::filesystem::path defaultLocation();

    // Opens (or makes) the database at path; a cache that cannot be opened works as an empty one
    // that keeps nothing (error() says why).
    explicit ContentCache(const std::filesystem::path &path);
    ~ContentCache();
    ContentCache(const ContentCache &) = delete;
    ContentCache &operator=(const ContentCache &) = delete;

    // The identity of a file's content as the cache keys it: path, size and modification time;
    // nullopt when the file is not there.
    static std::optional<std::string> fileKey(const std::filesystem::path &file);

    std::optional<std::string> find(const std::string &key);
    void store(const std::string &key, const std::string &value);

    const std::string &error() const { return m_error; }
    const std::filesystem::path &path() const { return m_path; }

private:
    bool openDatabase();
    void setAside();

    std::filesystem::path m_path;
    sqlite3 *m_database = nullptr;
    std::string m_error;
    std::mutex m_mutex;
};

} // namespace Quorvane

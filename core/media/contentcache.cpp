/*
 * Keeps byte strings in an SQLite table keyed by text, with one mutex serialising every lookup and
 * write on an instance. The constructor makes the folder and calls openDatabase, which sets
 * write-ahead logging, a busy timeout and the table, and records SQLite's message in m_error when
 * it fails. When opening, a lookup or a write reports a corrupt file or one that is not a
 * database, setAside renames it and removes its log files, and openDatabase starts a new one.
 * Entries for files are keyed by fileKey, so a file whose size or modification time changes no
 * longer finds its old entry.
 */
#include "contentcache.h"

#include <sqlite3.h>

#include <cstdlib>
#include <sys/stat.h>

namespace Quorvane {

namespace {

// Only these two codes count as damage; a busy, full or forbidden database is left where it is.
bool isDamage(int code)
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

struct Statement
{
    sqlite3_stmt *statement = nullptr;
    // sqlite3_finalize accepts a null statement, so a failed prepare, or a statement already
    // finalised and reset to null, leaves nothing to release.
    ~Statement() { sqlite3_finalize(statement); }
};

} // namespace

std::filesystem::path ContentCache::defaultLocation()
{
    const char *home = std::getenv("HOME");
#ifdef __APPLE__
    // Without HOME the cache falls back to a folder under /tmp.
    const std::filesystem::path folder = std::filesystem::path(home ? home : "/tmp") / "Library/Caches/Quorvane";
#else
    const char *cache = std::getenv("XDG_CACHE_HOME");
    // XDG_CACHE_HOME is used only when it is an absolute path; an empty or relative value falls
    // back to the home folder's .cache.
    const std::filesystem::path folder = cache && *cache == '/' ? std::filesystem::path(cache) / "quorvane"
                                                                : std::filesystem::path(home ? home : "/tmp") / ".cache/quorvane";
#endif
    return folder / "fingerprints.sqlite";
}

ContentCache::ContentCache(const std::filesystem::path &path) : m_path(path)
{
    std::error_code ignored;
    // Errors are ignored here: a folder that cannot be made makes the open below fail, and m_error
    // then says why.
    std::filesystem::create_directories(m_path.parent_path(), ignored);
    if (!openDatabase()) {
        // Damaged: set aside and made anew; anything else (no room, no right) leaves no cache.
        if (m_database && isDamage(sqlite3_errcode(m_database))) {
            setAside();
            // The second open is not retried again; if it fails too, m_error holds its message.
            openDatabase();
        }
    }
}

ContentCache::~ContentCache()
{
    sqlite3_close(m_database);
}

bool ContentCache::openDatabase()
{
    // Closing first lets this reopen after setAside or after an earlier failed open; sqlite3_close
    // accepts a null handle.
    sqlite3_close(m_database);
    m_database = nullptr;
    if (sqlite3_open_v2(m_path.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even when it fails, so the message comes from
        // it; a null handle means SQLite could not allocate one.
        m_error = m_database ? sqlite3_errmsg(m_database) : "out of memory";
        return false;
    }
    // A lock held by another connection is waited on for up to 5000 ms before a statement fails
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(m_database, 5000);
    const char *setup = "PRAGMA journal_mode=WAL;"
                        "PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS prints (key TEXT PRIMARY KEY, value BLOB NOT NULL);";
    // A file that is not a database usually first fails here, when its header is read, and
    // sqlite3_errcode then gives the constructor SQLITE_NOTADB.
    if (sqlite3_exec(m_database, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_error = sqlite3_errmsg(m_database);
        return false;
    }
    m_error.clear();
    return true;
}

void ContentCache::setAside()
{
    sqlite3_close(m_database);
    m_database = nullptr;
    std::error_code ignored;
    // The damaged file is kept beside the new one; its "-wal" and "-shm" files are removed so the
    // new database does not take them up.
    std::filesystem::rename(m_path, m_path.string() + ".damaged", ignored);
    std::filesystem::remove(m_path.string() + "-wal", ignored);
    std::filesystem::remove(m_path.string() + "-shm", ignored);
}

std::optional<std::string> ContentCache::fileKey(const std::filesystem::path &file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
#ifdef __APPLE__
    // Whole seconds and nanoseconds in one count: 12 s and 345 ns give 12000000345.
    const long long nanoseconds = (long long)status.st_mtimespec.tv_sec * 1000000000LL + status.st_mtimespec.tv_nsec;
#else
    const long long nanoseconds = (long long)status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
#endif
    // Example key: "/media/a.mov\n1048576\n12000000345"; a rewrite that changes the size or the
    // time gives a new key.
    return file.string() + "\n" + std::to_string((long long)status.st_size) + "\n" + std::to_string(nanoseconds);
}

std::optional<std::string> ContentCache::find(const std::string &key)
{
    const std::lock_guard lock(m_mutex);
    // A cache that never opened answers every lookup with nothing.
    if (!m_database)
        return std::nullopt;
    Statement select;
    if (sqlite3_prepare_v2(m_database, "SELECT value FROM prints WHERE key = ?1", -1, &select.statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    // SQLITE_TRANSIENT makes SQLite copy the key, so the string need not outlive the step.
    sqlite3_bind_text(select.statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(select.statement);
    // No row (SQLITE_DONE) and errors both give nullopt; only damage also rebuilds the database.
    if (step != SQLITE_ROW) {
        if (isDamage(step)) {
            // The statement is finalised before setAside closes the connection, because
            // sqlite3_close refuses to close one that still has unfinalised statements.
            sqlite3_finalize(select.statement);
            select.statement = nullptr;
            setAside();
            openDatabase();
        }
        return std::nullopt;
    }
    const void *bytes = sqlite3_column_blob(select.statement, 0);
    const int size = sqlite3_column_bytes(select.statement, 0);
    // The blob is copied out before the Statement destructor finalises it, which ends the column
    // pointer's life.
    return std::string(static_cast<const char *>(bytes), size_t(size));
}

void ContentCache::store(const std::string &key, const std::string &value)
{
    const std::lock_guard lock(m_mutex);
    if (!m_database)
        return;
    Statement insert;
    // INSERT OR REPLACE overwrites any value already kept under the key.
    if (sqlite3_prepare_v2(m_database, "INSERT OR REPLACE INTO prints (key, value) VALUES (?1, ?2)", -1, &insert.statement, nullptr)
        != SQLITE_OK)
        return;
    sqlite3_bind_text(insert.statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert.statement, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
    // Failures other than damage, such as a busy or full database, are dropped and the cache stays
    // as it was.
    const int step = sqlite3_step(insert.statement);
    if (isDamage(step)) {
        sqlite3_finalize(insert.statement);
        insert.statement = nullptr;
        setAside();
        openDatabase();
    }
}

} // namespace Quorvane

#include "engine/store/int_table.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace curbside {
namespace fs = std::filesystem;

namespace {

// "Crbs": marks the file as ours in the SQLite header.
constexpr int32_t kApplicationId = 0x43726273;
constexpr int kSchemaVersion = 1;
// Long enough to wait out another connection's single-row commit, short enough not to freeze a
// frame for long.
constexpr int kBusyTimeoutMs = 250;
// STRICT and the CHECK let SQLite itself reject anything that is not a 32-bit integer, and let
// the integrity check catch values changed behind our back.
constexpr const char* kCreateTable =
    "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value "
    "BETWEEN -2147483648 AND 2147483647)) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO progress(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";
// The files SQLite keeps beside a database; they belong to it and travel with it.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

struct Verdict {
    Verdict(IntTable::OpenStatus s, std::string d, bool o = false)
        : status(s), detail(std::move(d)), ours(o) {}
    IntTable::OpenStatus status;
    std::string detail;
    bool ours = false;
    std::vector<std::string> repaired;
};

constexpr int64_t kInt32Min = -2147483648LL;
constexpr int64_t kInt32Max = 2147483647LL;

fs::path with_suffix(const fs::path& file, const char* suffix) {
    fs::path named = file;
    named += suffix;
    return named;
}

bool path_exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

void close_db(sqlite3* db) {
    if (db != nullptr) {
        sqlite3_close_v2(db);
    }
}

std::string error_text(sqlite3* db) {
    return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

// Damage shows up as these two codes; anything else (locks, permissions, I/O) says nothing
// about the file's contents, so it must never send the file aside.
Verdict verdict_for_error(sqlite3* db) {
    int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_NOTADB) {
        return {IntTable::OpenStatus::Damaged, "it is not a database"};
    }
    if (code == SQLITE_CORRUPT) {
        return {IntTable::OpenStatus::Damaged, "SQLite reports: " + error_text(db)};
    }
    return {IntTable::OpenStatus::CannotOpen, error_text(db)};
}

// Runs a statement that yields one integer or text row; false on error.
bool query_one(sqlite3* db, const char* sql, int64_t* number, std::string* text) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (number != nullptr) {
            *number = sqlite3_column_int64(stmt, 0);
        }
        if (text != nullptr) {
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            text->assign(chars != nullptr ? chars : "");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW;
}

std::string row_text(sqlite3_stmt* stmt, int i) {
    const auto* chars = static_cast<const char*>(sqlite3_column_blob(stmt, i));
    return std::string(chars != nullptr ? chars : "",
                       static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
}

// The rows no 32-bit integer key can hold (a value of another type, or beyond 32 bits), each
// described in plain words as it will be mended: dropped, or held to the nearest 32-bit value.
std::optional<std::vector<std::string>> bad_rows(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT key, typeof(key), typeof(value), CAST(value AS TEXT) FROM "
                           "progress WHERE typeof(key) != 'text' OR typeof(value) != 'integer' OR "
                           "value NOT BETWEEN -2147483648 AND 2147483647",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::vector<std::string> found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = "\"" + row_text(stmt, 0) + "\"";
        std::string value = row_text(stmt, 3);
        if (row_text(stmt, 1) != "text") {
            found.push_back("an entry without a proper name was dropped");
        } else if (row_text(stmt, 2) != "integer") {
            found.push_back(key + " held \"" + value +
                            "\", which is not a whole number, and was dropped");
        } else {
            int64_t number = sqlite3_column_int64(stmt, 3);
            found.push_back(key + " held " + value +
                            ", more than the game can keep, and now reads " +
                            std::to_string(number > 0 ? kInt32Max : kInt32Min));
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        return std::nullopt;
    }
    return found;
}

// Drops the rows of another type and holds values beyond 32 bits to the nearest one, in one
// transaction, so every good row stays as it was.
bool mend_rows(sqlite3* db) {
    if (sqlite3_exec(db,
                     "BEGIN IMMEDIATE; DELETE FROM progress WHERE typeof(key) != 'text' OR "
                     "typeof(value) != 'integer'; UPDATE progress SET value = CASE WHEN value > "
                     "0 THEN 2147483647 ELSE -2147483648 END WHERE value NOT BETWEEN "
                     "-2147483648 AND 2147483647; COMMIT;",
                     nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Checks that `db` is a sound table of ours. A file that is not ours is only read, so it stays
// as it was; in a file of ours, rows holding what no key can are mended when `may_mend`.
Verdict check_ours(sqlite3* db, bool may_mend) {
    int64_t app_id = 0;
    if (!query_one(db, "PRAGMA application_id", &app_id, nullptr)) {
        return verdict_for_error(db);
    }
    if (app_id != kApplicationId) {
        return {IntTable::OpenStatus::Foreign, "it was written by another program"};
    }
    auto ours = [](IntTable::OpenStatus status, std::string detail) {
        return Verdict(status, std::move(detail), true);
    };
    auto ours_error = [&](sqlite3* d) {
        Verdict v = verdict_for_error(d);
        v.ours = true;
        return v;
    };
    int64_t version = 0;
    if (!query_one(db, "PRAGMA user_version", &version, nullptr)) {
        return ours_error(db);
    }
    if (version > kSchemaVersion) {
        return ours(IntTable::OpenStatus::Newer, "it was saved by a newer version of Curbside");
    }
    if (version != kSchemaVersion) {
        return ours(IntTable::OpenStatus::Damaged, "its layout is not one Curbside knows");
    }

    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        return ours_error(db);
    }
    int entries = 0;
    bool matches = true;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++entries;
        auto column = [stmt](int i) {
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return std::string_view(chars != nullptr ? chars : "");
        };
        matches =
            matches && column(0) == "table" && column(1) == "progress" && column(2) == kCreateTable;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        return ours_error(db);
    }
    if (entries != 1 || !matches) {
        return ours(IntTable::OpenStatus::Damaged, "it holds tables Curbside did not make");
    }

    std::string result;
    if (!query_one(db, "PRAGMA integrity_check(1)", nullptr, &result)) {
        return ours_error(db);
    }
    if (result == "ok") {
        return ours(IntTable::OpenStatus::Ok, "");
    }
    // A row changed behind the game's back fails the check too; it costs only that row.
    std::optional<std::vector<std::string>> bad = bad_rows(db);
    if (!bad || bad->empty()) {
        return ours(IntTable::OpenStatus::Damaged, "SQLite reports: " + result);
    }
    if (may_mend) {
        if (!mend_rows(db)) {
            return ours_error(db);
        }
        if (!query_one(db, "PRAGMA integrity_check(1)", nullptr, &result)) {
            return ours_error(db);
        }
        if (result != "ok") {
            return ours(IntTable::OpenStatus::Damaged, "SQLite reports: " + result);
        }
    }
    Verdict verdict = ours(IntTable::OpenStatus::Ok, "");
    verdict.repaired = std::move(*bad);
    return verdict;
}

// True when the header of `file` carries the game's mark, read from the bytes themselves, so
// that a file SQLite can no longer read is still known as ours.
bool header_carries_mark(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unsigned char head[72] = {};
    ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof head)) {
        return false;
    }
    uint32_t mark = (uint32_t{head[68]} << 24) | (uint32_t{head[69]} << 16) |
                    (uint32_t{head[70]} << 8) | uint32_t{head[71]};
    return mark == static_cast<uint32_t>(kApplicationId);
}

// A file: URI for `file`, every byte but the plain ones escaped, so no name can add a query.
std::string file_uri(const fs::path& file, const char* query) {
    std::error_code ec;
    fs::path full = fs::absolute(file, ec);
    std::string uri = "file:";
    for (unsigned char c : (ec ? file : full).string()) {
        if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?" + query;
}

// Rejects a file that does not even start like a database before SQLite sees it, since SQLite
// would first rebuild the index of any log lying beside it.
std::optional<Verdict> check_magic(const fs::path& file) {
    static constexpr char kMagic[] = "SQLite format 3";  // With its NUL, the first 16 bytes.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Verdict{IntTable::OpenStatus::CannotOpen, std::strerror(errno)};
    }
    char head[sizeof kMagic] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    int read_error = errno;
    ::close(fd);
    if (got < 0) {
        return Verdict{IntTable::OpenStatus::CannotOpen, std::strerror(read_error)};
    }
    if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) {
        return Verdict{IntTable::OpenStatus::Damaged, "it is not a database"};
    }
    return std::nullopt;
}

unsigned companions_present(const fs::path& file) {
    unsigned present = 0;
    for (size_t i = 0; i < kCompanionSuffixes.size(); ++i) {
        present |= path_exists(with_suffix(file, kCompanionSuffixes[i])) ? 1u << i : 0u;
    }
    return present;
}

// Removes the journal files SQLite made while it only read `file`, for a file we leave alone or
// cannot write. They hold nothing while the log is empty; a non-empty log means another
// connection is writing, and then all is kept.
void remove_made_companions(const fs::path& file, unsigned present_before) {
    std::error_code ec;
    fs::path wal = with_suffix(file, "-wal");
    if ((present_before & 1u) != 0 || (path_exists(wal) && fs::file_size(wal, ec) != 0)) {
        return;
    }
    for (size_t i = 0; i < kCompanionSuffixes.size(); ++i) {
        if ((present_before & (1u << i)) == 0) {
            fs::remove(with_suffix(file, kCompanionSuffixes[i]), ec);
        }
    }
}

bool create_schema(sqlite3* db) {
    std::string sql = "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; " +
                      kCreateTable + "; COMMIT;";
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void sync_folder(const fs::path& file) {
    fs::path folder = file.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Returns 0 or an errno; an existing `to` is never replaced.
int rename_no_replace(const fs::path& from, const fs::path& to) {
#ifndef __EMSCRIPTEN__  // the browser's C library has no renameat2
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // Some file systems lack the flag; a check first is the best they allow.
    if (path_exists(to)) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_with_companions(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* suffix : kCompanionSuffixes) {
        fs::remove(with_suffix(file, suffix), ec);
    }
}

// Builds the new file under a temporary name and renames it into place, so a crash midway can
// never leave an empty or half-made file at `file`. Returns an error text, or nothing.
std::optional<std::string> create_file(const fs::path& file) {
    fs::path temp = with_suffix(file, (".new-" + std::to_string(::getpid())).c_str());
    remove_with_companions(temp);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(
        temp.c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    bool made =
        rc == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
        create_schema(db) &&
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string error = made ? "" : error_text(db);
    // Closing the last connection folds the write-ahead log back into the file.
    if (sqlite3_close(db) != SQLITE_OK && made) {
        made = false;
        error = "the new file could not be closed";
    }
    if (made) {
        int err = rename_no_replace(temp, file);
        // Someone else made the file meanwhile; theirs is opened instead.
        if (err != 0 && err != EEXIST) {
            made = false;
            error = std::strerror(err);
        }
    }
    remove_with_companions(temp);
    if (!made) {
        return error;
    }
    sync_folder(file);
    return std::nullopt;
}

}  // namespace

IntTable::IntTable(sqlite3* db) : db_(db) {}

IntTable::~IntTable() {
    sqlite3_finalize(upsert_);
    close_db(db_);
    if (!file_.empty()) {
        remove_made_companions(file_, companions_before_);
    }
}

IntTable::Opened IntTable::open(const fs::path& file) {
    auto fail = [](OpenStatus status, std::string detail) {
        return Opened{nullptr, status, std::move(detail), false, {}};
    };
    if (file.empty()) {
        return fail(OpenStatus::CannotOpen, "no file name was given");
    }
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return fail(OpenStatus::CannotOpen, ec.message());
    }
    if (fs::is_directory(status)) {
        return fail(OpenStatus::CannotOpen, "a folder is in its place");
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return fail(OpenStatus::CannotOpen, "it is not a regular file");
    }
    if (fs::exists(status)) {
        if (fs::file_size(file, ec) == 0 && !ec) {
            return fail(OpenStatus::Damaged, "it is empty");
        }
        if (auto verdict = check_magic(file)) {
            return fail(verdict->status, verdict->detail);
        }
        // What a killed first creation left is no one's; it goes before it could confuse.
        remove_stray_temporaries(file);
    } else {
        if (fs::path folder = file.parent_path();
            !folder.empty() && !fs::is_directory(folder, ec)) {
            return fail(OpenStatus::CannotOpen, "its folder does not exist");
        }
        // A journal without its database would be replayed into a new file of the same name.
        for (const char* suffix : {"-wal", "-journal"}) {
            if (path_exists(with_suffix(file, suffix))) {
                return fail(OpenStatus::Damaged,
                            "only its journal was found; the file itself is missing");
            }
        }
        remove_stray_temporaries(file);
        if (auto error = create_file(file)) {
            return fail(OpenStatus::CannotOpen, *error);
        }
    }

    Opened opened = open_with(file, Access::ReadWrite);
    if (opened.status == OpenStatus::Damaged && !opened.ours) {
        opened.ours = header_carries_mark(file);
    }
    if (opened.status == OpenStatus::CannotOpen) {
        // A full disk or a folder that cannot be written still lets saved progress be read.
        for (Access access : {Access::ReadOnly, Access::Immutable}) {
            Opened reading = open_with(file, access);
            if (reading.status != OpenStatus::CannotOpen) {
                if (reading.status == OpenStatus::Ok || reading.status == OpenStatus::Newer) {
                    reading.detail = opened.detail;
                }
                return reading;
            }
        }
        return opened;
    }
    if (opened.status == OpenStatus::Newer) {
        // Read only, so not a byte of a newer version's file changes.
        opened.table.reset();
        Opened reading = open_with(file, Access::ReadOnly);
        if (reading.status == OpenStatus::CannotOpen) {
            reading = open_with(file, Access::Immutable);
        }
        return reading;
    }
    return opened;
}

IntTable::Opened IntTable::open_with(const fs::path& file, Access access) {
    auto fail = [](const Verdict& verdict) {
        Opened opened{nullptr, verdict.status, verdict.detail, verdict.ours, {}};
        return opened;
    };
    bool writing = access == Access::ReadWrite;
    unsigned companions_before = companions_present(file);
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE |
                (writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    std::string name =
        writing ? file.string()
                : file_uri(file, access == Access::ReadOnly ? "mode=ro" : "mode=ro&immutable=1");
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Verdict verdict{OpenStatus::CannotOpen, error_text(db)};
        close_db(db);
        return fail(verdict);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Until the file proves to be ours, closing must not fold a log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Verdict verdict = check_ours(db, writing && sqlite3_db_readonly(db, "main") == 0);
    if (verdict.status != OpenStatus::Ok && verdict.status != OpenStatus::Newer) {
        close_db(db);
        remove_made_companions(file, companions_before);
        return fail(verdict);
    }

    std::unique_ptr<IntTable> table(new IntTable(db));
    table->opened_read_only_ = !writing || verdict.status == OpenStatus::Newer;
    if (table->read_only()) {
        table->file_ = file;
        table->companions_before_ = companions_before;
    } else {
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    if (sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &table->upsert_, nullptr) !=
            SQLITE_OK) {
        return fail({OpenStatus::CannotOpen, error_text(db)});
    }
    Opened opened{std::move(table), verdict.status, verdict.detail, true,
                  std::move(verdict.repaired)};
    return opened;
}

std::unique_ptr<IntTable> IntTable::in_memory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !create_schema(db)) {
        close_db(db);
        return nullptr;
    }
    std::unique_ptr<IntTable> table(new IntTable(db));
    if (sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &table->upsert_, nullptr) !=
        SQLITE_OK) {
        return nullptr;
    }
    return table;
}

bool IntTable::name_taken(const fs::path& file) {
    if (path_exists(file)) {
        return true;
    }
    for (const char* suffix : kCompanionSuffixes) {
        if (path_exists(with_suffix(file, suffix))) {
            return true;
        }
    }
    return false;
}

std::vector<fs::path> IntTable::remove_stray_temporaries(const fs::path& file) {
    std::vector<fs::path> removed;
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string prefix = file.filename().string() + ".new-";
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        std::string rest = name.substr(prefix.size());
        for (const char* suffix : kCompanionSuffixes) {
            std::string_view s(suffix);
            if (rest.size() > s.size() && rest.compare(rest.size() - s.size(), s.size(), s) == 0) {
                rest.resize(rest.size() - s.size());
                break;
            }
        }
        // Only our own pattern: the name, ".new-" and a process number, nothing else.
        if (rest.empty() || rest.size() > 9 ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        auto pid = static_cast<pid_t>(std::stol(rest));
        if (pid == ::getpid()) {
            continue;  // This process's own creation, in progress.
        }
        bool gone = pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH);
        if (!gone) {
            // A running process with that number that started after the file was last
            // written is not the one that made it.
            struct stat proc {};
            struct stat temp {};
            std::string proc_dir = "/proc/" + rest;
            gone = ::stat(proc_dir.c_str(), &proc) == 0 &&
                   ::lstat(it->path().c_str(), &temp) == 0 && proc.st_ctime > temp.st_mtime;
        }
        std::error_code remove_error;
        if (gone && it->is_regular_file(remove_error) && fs::remove(it->path(), remove_error)) {
            removed.push_back(it->path());
        }
    }
    return removed;
}

std::optional<std::string> IntTable::move_files(const fs::path& from, const fs::path& to) {
    std::array<const char*, kCompanionSuffixes.size() + 1> suffixes = {""};
    std::copy(kCompanionSuffixes.begin(), kCompanionSuffixes.end(), suffixes.begin() + 1);
    // The file itself goes first: a journal stranded by a later failure is caught on next open.
    for (const char* suffix : suffixes) {
        fs::path source = with_suffix(from, suffix);
        if (!path_exists(source)) {
            continue;
        }
        if (int err = rename_no_replace(source, with_suffix(to, suffix)); err != 0) {
            return std::string(std::strerror(err));
        }
    }
    sync_folder(from);
    sync_folder(to);
    return std::nullopt;
}

std::optional<std::vector<IntTable::Row>> IntTable::read_all() const {
    // Rows no key can hold are left out, and values held to 32 bits: a file that could not be
    // mended (read only) still shows every good row.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT key, value FROM progress WHERE typeof(key) = 'text' AND "
                           "typeof(value) = 'integer'",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        last_error_ = error_text(db_);
        return std::nullopt;
    }
    std::vector<Row> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rows.emplace_back(row_text(stmt, 0),
                          static_cast<int32_t>(std::clamp<int64_t>(sqlite3_column_int64(stmt, 1),
                                                                   kInt32Min, kInt32Max)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        last_error_ = error_text(db_);
        return std::nullopt;
    }
    return rows;
}

bool IntTable::upsert(std::string_view key, int32_t value) {
    // An empty view may carry a null pointer, which SQLite would store as NULL.
    const char* chars = key.data() != nullptr ? key.data() : "";
    int rc = sqlite3_bind_text64(upsert_, 1, chars, key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_int(upsert_, 2, value);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert_);
    }
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) {
        last_error_ = error_text(db_);
        return false;
    }
    return true;
}

bool IntTable::integrity_ok() const {
    std::string result;
    if (!query_one(db_, "PRAGMA integrity_check", nullptr, &result)) {
        last_error_ = error_text(db_);
        return false;
    }
    return result == "ok";
}

bool IntTable::read_only() const {
    return opened_read_only_ || sqlite3_db_readonly(db_, "main") == 1;
}

bool IntTable::checkpoint() {
    if (sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK) {
        last_error_ = error_text(db_);
        return false;
    }
    return true;
}

}  // namespace curbside

// A persistent table of named 32-bit integers in an SQLite file; the only code that sees SQLite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace curbside {

class IntTable {
  public:
    enum class OpenStatus {
        Ok,          // The table is ours and every check passed.
        Damaged,     // Not a database, malformed, truncated, or a journal left without its file.
        Foreign,     // A sound SQLite file that some other program wrote.
        Newer,       // Ours, in a layout a newer Curbside made; `table` reads it, never writes.
        CannotOpen,  // Nothing could be read: a folder in its place, no access, locked, ...
    };
    struct Opened {
        std::unique_ptr<IntTable> table;  // Set when status is Ok or Newer.
        OpenStatus status = OpenStatus::CannotOpen;
        std::string detail;  // Why, in plain words, when status is not Ok, or why it is read-only.
        // The file carries the game's mark in its header, so it is the game's own even when
        // damaged.
        bool ours = false;
        // Rows that held what no 32-bit integer key can and were dropped or mended, in words.
        std::vector<std::string> repaired;
    };
    using Row = std::pair<std::string, int32_t>;

    // Opens the table in `file`, creating the file when it does not exist. A file that fails a
    // check is left exactly as it was found, companions included.
    static Opened open(const std::filesystem::path& file);
    // A table that lives only as long as the object; never null unless memory ran out.
    static std::unique_ptr<IntTable> in_memory();
    // True when `file` or one of the journal files SQLite keeps beside it exists.
    static bool name_taken(const std::filesystem::path& file);
    // Removes what a killed first creation of `file` left behind ("progress.db.new-PID" and its
    // journals), for PIDs no longer running or files older than the process now using the PID.
    // Returns the names removed.
    static std::vector<std::filesystem::path> remove_stray_temporaries(
        const std::filesystem::path& file);
    // Renames a closed table's file and its journal files to `to`, never replacing anything.
    // Returns an error text, or nothing.
    static std::optional<std::string> move_files(const std::filesystem::path& from,
                                                 const std::filesystem::path& to);

    ~IntTable();
    IntTable(const IntTable&) = delete;
    IntTable& operator=(const IntTable&) = delete;

    // Every row, or nothing when the file could not be read.
    std::optional<std::vector<Row>> read_all() const;
    // Inserts or replaces one row; true once the change is committed and synced to disk.
    bool upsert(std::string_view key, int32_t value);
    // Runs SQLite's full integrity check.
    bool integrity_ok() const;
    // True when the file can be read but not written (write-protected file or folder, a full
    // disk at opening, a newer layout).
    bool read_only() const;
    // Folds the write-ahead log into the file and cuts the log back to nothing; true on success.
    bool checkpoint();
    // The message of the last failed call, for logs.
    const std::string& last_error() const { return last_error_; }

  private:
    // How a file is opened: for reading and writing, or, when that fails, for reading only, and
    // at last as a file nothing changes while it is open (a full disk or a folder that cannot
    // be written leaves no room for the files SQLite keeps beside a database).
    enum class Access { ReadWrite, ReadOnly, Immutable };

    explicit IntTable(sqlite3* db);
    static Opened open_with(const std::filesystem::path& file, Access access);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    mutable std::string last_error_;
    // Set for a read-only file: the journal files SQLite may make for it are removed on close.
    std::filesystem::path file_;
    unsigned companions_before_ = 0;
    bool opened_read_only_ = false;
};

}  // namespace curbside

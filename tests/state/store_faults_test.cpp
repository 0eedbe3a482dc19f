// Faults of the disk and of the file: a full disk, a folder that cannot be written, rows changed
// by hand, a newer version's file, and what a killed first creation leaves behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "state/faulty_vfs.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;
using test::FaultyVfs;

// The bad-row test writes this text into the schema inside a quoted SQL string, so it must not
// contain a single quote.
constexpr const char* kOurTable =
    "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value "
    "BETWEEN -2147483648 AND 2147483647)) STRICT, WITHOUT ROWID";

// One call may carry several statements; SQLite runs them in order and stops at the first that
// fails. A failed ASSERT leaves this helper but not the test that called it.
void run_sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives the first column of the first row, through a connection separate from the store's. "(no
// row)" also comes back when the file cannot be opened or the statement cannot be prepared, so a
// comparison with a real value fails in those cases too.
std::string sql_text(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string result = "(no row)";
    // Read-write: only then does the integrity check test the table's CHECK rule.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // Statements must be finalized before the close, or sqlite3_close reports busy and keeps
        // the connection open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

std::string contents_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each name in the folder with its size and a hash of its bytes.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string bytes = entry.is_regular_file() ? contents_of(entry.path()) : "";
        names.push_back(entry.path().filename().string() + " " + std::to_string(bytes.size()) +
                        " " + std::to_string(std::hash<std::string>{}(bytes)));
    }
    // Directory order is unspecified, so without sorting two listings of an unchanged folder could
    // differ.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a folder of its own under a random name, removed at the end without throwing if
// something in it cannot be deleted.
class StoreFaultsTest : public testing::Test {
  protected:
    StoreFaultsTest() {
        std::random_device rd;
        folder_ = fs::temp_directory_path() /
                  ("curbside-faults-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(folder_);
        file_ = folder_ / "progress.db";
    }
    ~StoreFaultsTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A closed store holding "saved key 0" ... "saved key N-1" and "earning" 300.
    void write_store(int keys = 50) {
        // The store closes when this function returns, so a test can open the file afresh. With
        // the default of 50 the last key is "saved key 49".
        ProgressStore::Opening opening = ProgressStore::open(file_);
        ASSERT_EQ(opening.notice, "");
        for (int i = 0; i < keys; ++i) {
            opening.store->write("saved key " + std::to_string(i), i);
        }
        opening.store->write(keys::kEarning, 300);
    }

    fs::path folder_;
    fs::path file_;
};

// Follows one store through a spell of failed writes and out again, comparing three views: the
// session's values, what it reports as saved, and what the file really holds.
TEST_F(StoreFaultsTest, AFullDiskIsToldAndNothingUnsavedIsShownAsSaved) {
    write_store();
    // Declared before the store, so it is destroyed after it and outlives the connections opened
    // below it.
    FaultyVfs vfs;
    ProgressStore::Opening opening = ProgressStore::open(file_);
    ASSERT_EQ(opening.notice, "");
    ProgressStore& store = *opening.store;
    store.write(keys::kEarning, 400);
    // Shows that writes succeed before the fault is switched on, so the failures that follow are
    // due to the full disk.
    ASSERT_TRUE(store.saved());

    FaultyVfs::disk_full = true;
    store.write(keys::kEarning, 500);
    EXPECT_FALSE(store.saved()) << "a write that did not reach the disk is not reported saved";
    EXPECT_NE(store.last_error(), "");
    EXPECT_EQ(store.read(keys::kEarning), 500) << "the session keeps the value";
    // Taking the notice also clears it, which lets the check after the loop tell whether the next
    // twenty failures raised another.
    std::string notice = store.take_notice();
    EXPECT_NE(notice.find("could not be saved"), std::string::npos) << notice;
    // Writes 2 up to 21 under one key; the last, 21, is what must be found once there is room
    // again.
    for (int i = 0; i < 20; ++i) {
        store.write(keys::kUnlock, i + 2);
        EXPECT_FALSE(store.saved());
    }
    EXPECT_EQ(store.take_notice(), "") << "one notice for one spell of failures";
    // Read from the file while the session already shows 500: the last value that was reported
    // saved is still 400.
    EXPECT_EQ(sql_text(file_, "SELECT value FROM progress WHERE key = 'earning'"), "400");

    FaultyVfs::disk_full = false;
    // Changes a third key alone, yet the 500 and the 21 that failed earlier must reach the file
    // with it.
    store.write(keys::kMusic, 1);
    EXPECT_TRUE(store.saved()) << "room again: everything waiting is saved with the next write";
    EXPECT_EQ(store.last_error(), "");
    // Closed first, so the values read below come from the file and not from this session.
    opening.store.reset();
    ProgressStore::Opening again = ProgressStore::open(file_);
    EXPECT_EQ(again.store->read(keys::kEarning), 500);
    EXPECT_EQ(again.store->read(keys::kUnlock), 21);
    EXPECT_EQ(again.store->read(keys::kMusic), 1);
}

// When saving is impossible from the start, the saved rows must still load, with a notice and
// without a change to the folder.
TEST_F(StoreFaultsTest, AStoreThatCannotBeWrittenIsStillReadAndShown) {
    struct Case {
        const char* name;
        bool disk_full;
        bool no_new_files;
    };
    const Case cases[] = {
        {"a full disk", true, true},
        {"a folder that cannot be written", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_store();
        std::vector<std::string> before = listing(folder_);
        {
            // The inner block ends the store first and then the fault layer, so the listing after
            // it is taken with both gone.
            FaultyVfs vfs;
            // Both switches are static members, so each case sets the two of them and neither
            // keeps the value of the case before.
            FaultyVfs::disk_full = c.disk_full;
            FaultyVfs::no_new_files = c.no_new_files;
            ProgressStore::Opening opening = ProgressStore::open(file_);
            EXPECT_NE(opening.notice.find("can be read but not written"), std::string::npos)
                << opening.notice;
            EXPECT_FALSE(opening.refused);
            EXPECT_FALSE(opening.store->keeps_progress());
            EXPECT_EQ(opening.store->read(keys::kEarning), 300) << "saved progress is shown";
            EXPECT_EQ(opening.store->read("saved key 49"), 49);
            // The store hands out the same text as the opening result, so a caller that asks the
            // store alone still gets it.
            EXPECT_EQ(opening.store->take_notice(), opening.notice) << "the player is told";
            // The new value is visible in the session, while the listing below proves that it did
            // not reach the file.
            opening.store->write(keys::kEarning, 350);
            EXPECT_EQ(opening.store->read(keys::kEarning), 350);
        }
        EXPECT_EQ(listing(folder_), before) << "nothing was moved or made";
    }
}

// Rows written by hand past the table's rules: each test case makes one bad row.
TEST_F(StoreFaultsTest, OneBadRowCostsOnlyThatRow) {
    struct Case {
        const char* name;
        const char* value;  // SQL literal put under "unlock"
        // Words the notice must hold: the discarded value for a wrong type, or the replacement for
        // a number out of range.
        const char* says;
        // A text or a fraction is dropped, so the key reads 0 like an absent one; a whole number
        // is brought to the nearer end, so 5000000000 becomes 2147483647. The lowest value is
        // spelled as a subtraction because 2147483648 does not fit an int before the minus
        // applies.
        int32_t reads;
    };
    const Case cases[] = {
        {"a text value", "'lots'", "\"unlock\" held \"lots\"", 0},
        {"a fraction", "2.5", "\"unlock\" held \"2.5\"", 0},
        {"beyond 32 bits", "5000000000", "now reads 2147483647", 2147483647},
        {"below 32 bits", "-5000000000", "now reads -2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        write_store();
        // Without the table's rules for a moment, as a hand edit with another tool would be.
        run_sql(file_,
                "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE "
                "progress(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID' WHERE "
                "name = 'progress'");
        // Each run_sql call opens a new connection, which parses the schema again. Inside the
        // first connection the strict rules would still be cached and this insert would be turned
        // down.
        run_sql(file_, std::string("INSERT INTO progress VALUES ('unlock', ") + c.value + ")");
        run_sql(file_,
                std::string("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = '") +
                    kOurTable + "' WHERE name = 'progress'");
        // Confirms that the row really breaks the restored rules; otherwise the case would pass
        // without testing a repair.
        ASSERT_NE(sql_text(file_, "PRAGMA integrity_check"), "ok");

        ProgressStore::Opening opening = ProgressStore::open(file_);
        EXPECT_NE(opening.notice.find(c.says), std::string::npos) << opening.notice;
        EXPECT_NE(opening.notice.find("Everything else was kept"), std::string::npos);
        EXPECT_TRUE(opening.store->keeps_progress());
        EXPECT_EQ(opening.store->read(keys::kUnlock), c.reads);
        EXPECT_EQ(opening.store->read(keys::kEarning), 300);
        EXPECT_EQ(opening.store->read("saved key 49"), 49);
        opening.store.reset();
        EXPECT_EQ(sql_text(file_, "PRAGMA integrity_check"), "ok") << "mended in place";
        // Copies set aside carry "damaged" in their names, so finding none shows that one bad row
        // did not cost the whole file.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
                << "nothing was set aside";
        }
        // A second opening without a notice shows that the repair was stored, not just applied to
        // the values in memory.
        ProgressStore::Opening again = ProgressStore::open(file_);
        EXPECT_EQ(again.notice, "");
        EXPECT_EQ(again.store->read(keys::kUnlock), c.reads);
    }
}

// A half-made store is named after the process that was making it. Opening must remove such a file
// once that process has ended, and must leave names that do not fit the pattern exactly.
TEST_F(StoreFaultsTest, WhatAKilledFirstCreationLeftIsCleanedUp) {
    // A process that has ended: its number is free.
    pid_t dead = ::fork();
    // _exit ends the child without running the exit handlers or flushing the buffers it copied
    // from the test program. The parent then waits for it, since an ended child keeps its number
    // until it is collected.
    if (dead == 0) {
        ::_exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    // For a process number of 4321 this would be "progress.db.new-4321".
    std::string stray = "progress.db.new-" + std::to_string(dead);
    // Process 1 runs for good and started before these files were written, so it may be theirs.
    const std::vector<std::string> kept = {
        "progress.db.new-1", "progress.db.new-12ab", "progress.db.new-",
        "other.db.new-" + std::to_string(dead), "progress.db.damaged-20261201-101010"};
    // The cleanup has to happen both when opening creates a store and when it finds one.
    for (bool store_exists : {false, true}) {
        SCOPED_TRACE(store_exists ? "beside a store" : "before the first creation");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Comes before the stray files are made, because write_store opens the store too and would
        // clean them up before the opening under test.
        if (store_exists) {
            write_store();
        }
        // Besides process 1, these are a number followed by letters, no number at all, another
        // store's name with the dead process's number, and a damaged copy that belongs to the
        // player.
        for (const std::string& name : kept) {
            std::ofstream(folder_ / name) << "x";
        }
        // A half-made store can have journals of its own, and those must go together with it.
        for (const char* suffix : {"", "-journal", "-wal"}) {
            std::ofstream(folder_ / (stray + suffix)) << "half made";
        }
        ProgressStore::Opening opening = ProgressStore::open(file_);
        EXPECT_EQ(opening.notice, "");
        for (const char* suffix : {"", "-journal", "-wal"}) {
            EXPECT_FALSE(fs::exists(folder_ / (stray + suffix))) << stray + suffix;
        }
        for (const std::string& name : kept) {
            EXPECT_TRUE(fs::exists(folder_ / name)) << name;
        }
    }
}

// A tmpfs of the given size mounted at a new folder for one test, and taken away after it;
// `error` says why not where mounting is not allowed.
struct TmpfsMount {
    TmpfsMount(fs::path where, const char* options) : at(std::move(where)) {
        fs::create_directories(at);
        // errno is read straight after the failed call, before another call can change it.
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) {
            error = std::strerror(errno);
        }
    }
    // Unmounts when the constructor succeeded and not otherwise. It runs before the fixture
    // deletes folder_, since a test's locals are destroyed before its fixture. Detaching works
    // even while a file on the mount is still open.
    ~TmpfsMount() {
        if (error.empty()) {
            ::umount2(at.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    fs::path at;
    // Empty means that the mount is in place; the tests and the destructor both decide by it.
    std::string error;
};

// A real file system of 64 KiB, where mounting is allowed (root); elsewhere it is skipped and
// the fault layer above stands in for it.
TEST_F(StoreFaultsTest, ATinyDiskFillsUpWithoutLosingWhatWasSaved) {
    TmpfsMount mount(folder_ / "tiny", "size=64k");
    if (!mount.error.empty()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mount.error;
    }
    const fs::path& mount_point = mount.at;
    fs::path file = mount_point / "progress.db";

    // Stays -1 until a write is reported saved, which the assertion before the last loop relies
    // on.
    int32_t last_saved = -1;
    int acknowledged = 0;
    // Empty until the first failure, so a run that never filled the disk is told apart from one
    // whose log had no bytes.
    std::optional<uintmax_t> log_at_first_failure;
    uintmax_t biggest_log_after = 0;
    // A log that does not exist counts as 0 bytes, and the error_code form avoids an exception for
    // it.
    auto log_size = [&] {
        std::error_code ec;
        uintmax_t size = fs::file_size(file.string() + "-wal", ec);
        return ec ? uintmax_t{0} : size;
    };
    {
        ProgressStore::Opening opening = ProgressStore::open(file);
        ASSERT_EQ(opening.notice, "");
        ProgressStore& store = *opening.store;
        // Long keys fill the disk in a few dozen writes; the rest are retries on a full disk.
        for (int32_t i = 0; i < 1000; ++i) {
            // The number makes each key new, so a write needs fresh room instead of replacing an
            // earlier row.
            store.write("key " + std::string(200, 'k') + std::to_string(i), i);
            if (store.saved()) {
                last_saved = i;
                ++acknowledged;
            } else if (!log_at_first_failure) {
                log_at_first_failure = log_size();
            } else {
                // Keeps the largest log seen over the later failures, so growth is caught even if
                // the log shrinks again before the end.
                biggest_log_after = std::max(biggest_log_after, log_size());
            }
        }
        // If each write had been saved, this would be 999 and the test would have proved nothing
        // about a full disk.
        EXPECT_LT(last_saved, 999) << "the disk should have filled up";
        EXPECT_FALSE(store.saved());
        EXPECT_NE(store.take_notice().find("could not be saved"), std::string::npos);
    }
    ASSERT_TRUE(log_at_first_failure);
    std::cout << "tiny disk: " << acknowledged << " writes saved; the log " << *log_at_first_failure
              << " bytes at the first failure, at most " << biggest_log_after
              << " bytes over the retries after it\n";
    // A retry that appended to the log would use up space that other writes need, so the size at
    // the first failure is the limit.
    EXPECT_LE(biggest_log_after, *log_at_first_failure) << "retries never grow the log";
    ProgressStore::Opening again = ProgressStore::open(file);
    // With nothing saved the loop below would not run at all and would pass without checking a
    // row.
    ASSERT_GE(last_saved, 0);
    // Rows that failed before last_saved are expected too, because a write that succeeds also
    // saves those still waiting.
    for (int32_t i = 0; i <= last_saved; ++i) {
        ASSERT_EQ(again.store->read("key " + std::string(200, 'k') + std::to_string(i)), i)
            << "a write reported saved is on the disk";
    }
}

// A file system mounted read-only binds root too, where folder permissions do not.
TEST_F(StoreFaultsTest, AReadOnlyFileSystemStillShowsSavedProgress) {
    TmpfsMount mount(folder_ / "ro", "size=256k");
    if (!mount.error.empty()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mount.error;
    }
    const fs::path& mount_point = mount.at;
    fs::path file = mount_point / "progress.db";
    {
        // This block closes the store before the remount, which the kernel refuses while a file on
        // the mount is open for writing.
        ProgressStore::Opening opening = ProgressStore::open(file);
        ASSERT_EQ(opening.notice, "");
        opening.store->write(keys::kEarning, 900);
        opening.store->write(keys::kUnlock, 7);
    }
    // Changes the flags of the existing mount; the source, type and options are not needed for
    // that and are left null.
    ASSERT_EQ(::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    std::vector<std::string> before = listing(mount_point);

    ProgressStore::Opening opening = ProgressStore::open(file);
    EXPECT_NE(opening.notice.find("can be read but not written"), std::string::npos)
        << opening.notice;
    EXPECT_EQ(opening.store->read(keys::kEarning), 900);
    EXPECT_EQ(opening.store->read(keys::kUnlock), 7);
    EXPECT_FALSE(opening.store->keeps_progress());
    // Closed before the listing, so files used by an open connection cannot differ from the record
    // taken before.
    opening.store.reset();
    EXPECT_EQ(listing(mount_point), before);
}

}  // namespace
}  // namespace curbside

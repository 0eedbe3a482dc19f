/*
 * Opens the progress store over empty, garbled, truncated, foreign, newer and inaccessible files,
 * then checks both what the player is told and what is left on disk. The fixture gives each test a
 * temporary folder and a store path in it, which the helpers fill and the tests share through
 * folder_ and file_. A test records the bytes before opening, opens the store, closes it and
 * compares the folder with that record. Tests that run several cases in one folder must empty it
 * between them, because a copy left by one case would be taken for the next one's.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// The side files SQLite may keep beside a database: the write-ahead log, its shared-memory index
// and the rollback journal. originals() takes these three by index, so a longer list must be
// followed there as well.
const std::vector<std::string> kJournalSuffixes = {"-wal", "-shm", "-journal"};

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, the same
// as an empty file, so callers that care must check that it exists.
std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whatever was there is replaced. Empty bytes still create a file of size zero, which the "empty
// file" case needs.
void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The standard fixes the output of mt19937, so the same size and seed give the same bytes again. A
// test can therefore rebuild the expected content later instead of storing it.
std::string garbage(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    return bytes;
}

// Goes through plain SQLite rather than the store, so the change is made without the store's own
// marks or checks. A failed ASSERT returns from this helper, not from the calling test.
void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

// A real store holding many keys, closed so that everything is in the main file.
void write_full_store(const fs::path& file) {
    ProgressStore::Opening opening = ProgressStore::open(file);
    // An empty notice shows that the store was made without trouble, so any later notice comes
    // from the damage a case does.
    ASSERT_EQ(opening.notice, "");
    // The last key, "saved key 799", is the one other tests read to learn whether saved progress
    // was loaded.
    for (int i = 0; i < 800; ++i) {
        opening.store->write("saved key " + std::to_string(i), i);
    }
}

// Keeps the first `keep` part of the file, rounded down to whole bytes. A file of 40960 bytes cut
// with 0.01 keeps 409: less than a page, but more than SQLite's 100-byte header, so the game's
// mark can still be found.
void cut_store(const fs::path& file, double keep) {
    write_full_store(file);
    // A log left beside the file could hold pages that the cut is meant to destroy, so the rows
    // must be in the main file first.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    fs::resize_file(file, static_cast<uintmax_t>(static_cast<double>(fs::file_size(file)) * keep));
}

// Each name in `folder` with a short fingerprint of its bytes, so a difference reads well.
std::map<std::string, std::string> listing(const fs::path& folder) {
    // A map sorts by name, so two listings compare equal whatever order the directory iterator
    // returns.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string bytes = entry.is_regular_file() ? read_bytes(entry.path()) : "";
        // A folder is recorded by name alone, so a change inside it does not show here; a test
        // that needs this must list the inner folder too.
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? std::to_string(bytes.size()) + " bytes, hash " +
                                          std::to_string(std::hash<std::string>{}(bytes))
                                    : "(folder)";
    }
    return files;
}

// The random folder name keeps test processes that run at the same time out of each other's files.
// No store exists yet when a test body starts.
class StoreDamageTest : public testing::Test {
  protected:
    StoreDamageTest() {
        std::random_device rd;
        folder_ = fs::temp_directory_path() /
                  ("curbside-damage-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(folder_);
        file_ = folder_ / "progress.db";
    }
    ~StoreDamageTest() override {
        std::error_code ec;
        // A test that stops early can leave the folder without access, and remove_all could not
        // enter it then. The error_code forms keep the destructor from throwing.
        fs::permissions(folder_, fs::perms::owner_all, ec);
        fs::remove_all(folder_, ec);
    }

    // The file and its journals as they are now, keyed by suffix ("" for the file itself).
    std::map<std::string, std::string> originals() const {
        // A file that does not exist gets no entry, while an empty one gets an entry with no
        // bytes. That keeps "empty file" and "journal without its file" apart.
        std::map<std::string, std::string> found;
        for (const std::string& suffix :
             {std::string(), kJournalSuffixes[0], kJournalSuffixes[1], kJournalSuffixes[2]}) {
            fs::path named = file_.string() + suffix;
            if (fs::is_regular_file(named)) {
                found[suffix] = read_bytes(named);
            }
        }
        return found;
    }

    // Checks that exactly the files in `before` were moved, unchanged, to one new name that the
    // notice mentions; returns that name.
    std::string expect_set_aside(const std::map<std::string, std::string>& before,
                                 const std::string& notice) {
        std::map<std::string, std::string> copies;
        std::string copy_name;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            std::string name = entry.path().filename().string();
            // Skips the live store and its own journals: "progress.db-wal" does not start with
            // "progress.db." because a dash follows the name. What is left are the copies.
            if (name == "progress.db" || name.rfind("progress.db.", 0) != 0) {
                continue;
            }
            std::string stem = name;
            std::string suffix;
            // Splits a journal suffix off the end, so "progress.db.x-wal" becomes the stem
            // "progress.db.x" and the suffix "-wal". Dashes elsewhere in the name do no harm,
            // since the comparison looks at the end. Without a match the suffix stays empty, which
            // stands for the main file.
            for (const std::string& s : kJournalSuffixes) {
                if (name.size() > s.size() &&
                    name.compare(name.size() - s.size(), s.size(), s) == 0) {
                    stem = name.substr(0, name.size() - s.size());
                    suffix = s;
                }
            }
            if (copy_name.empty()) {
                copy_name = stem;
            }
            EXPECT_EQ(stem, copy_name) << "all kept files share one name";
            copies[suffix] = read_bytes(entry.path());
        }
        EXPECT_NE(copy_name, "");
        EXPECT_NE(notice.find((folder_ / copy_name).string()), std::string::npos)
            << "the notice says where the copy is: " << notice;
        // Equal counts together with the loop below make the match exact: no original is missing
        // and no extra file appeared under the copy's name.
        EXPECT_EQ(copies.size(), before.size());
        for (const auto& [suffix, bytes] : before) {
            EXPECT_TRUE(copies.count(suffix) == 1 && copies[suffix] == bytes)
                << "the kept \"" << suffix << "\" file has the original bytes";
        }
        return copy_name;
    }

    fs::path folder_;
    fs::path file_;
};

// What becomes of a file that cannot be used as it is.
enum class Fate {
    SetAside,            // The game's own (its mark in the header): moved aside wherever it is.
    SetAsideAtOwnPlace,  // Damaged and unmarked: moved aside at the game's own place only.
    LeftAlone,           // Another program's: never moved.
    ReadOnly,            // A newer version's: read, never written or moved.
};

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    // Combined with the place the store is opened at, this decides which set of checks the case
    // gets.
    Fate fate;
    // Words the notice must contain to say what happened.
    const char* says;
};

// Each case runs at the game's own place and at a path chosen by the player, because an unmarked
// damaged file may be moved at the first but not at the second.
TEST_F(StoreDamageTest, OnlyTheGamesOwnFilesAreEverMovedAside) {
    const std::vector<DamageCase> cases = {
        {"empty file", [](const fs::path& f) { write_bytes(f, ""); }, Fate::SetAsideAtOwnPlace,
         "empty"},
        {"garbage", [](const fs::path& f) { write_bytes(f, garbage(6000, 1)); },
         Fate::SetAsideAtOwnPlace, "not a database"},
        {"a text file", [](const fs::path& f) { write_bytes(f, "shopping list\nmilk\n"); },
         Fate::SetAsideAtOwnPlace, "not a database"},
        {"garbage with journals",
         [](const fs::path& f) {
             // Three different seeds give the file and its journals different bytes, so a copy
             // stored under the wrong suffix would be noticed.
             write_bytes(f, garbage(6000, 2));
             write_bytes(f.string() + "-wal", garbage(5000, 3));
             write_bytes(f.string() + "-shm", garbage(300, 4));
         },
         Fate::SetAsideAtOwnPlace, "not a database"},
        {"store cut in half", [](const fs::path& f) { cut_store(f, 0.5); }, Fate::SetAside,
         "damaged"},
        {"store cut inside its first page", [](const fs::path& f) { cut_store(f, 0.01); },
         Fate::SetAside, "damaged"},
        {"journal without its file",
         [](const fs::path& f) { write_bytes(f.string() + "-wal", garbage(5000, 5)); },
         Fate::SetAsideAtOwnPlace, "only its journal"},
        {"another program's database",
         [](const fs::path& f) {
             // A healthy database that lacks the game's mark. Being readable is not enough to be
             // used, and being at the game's place is not enough to be moved.
             run_sql(f,
                     "CREATE TABLE contacts(id INTEGER PRIMARY KEY, name TEXT);"
                     "INSERT INTO contacts(name) VALUES ('Ada'), ('Grace');");
         },
         Fate::LeftAlone, "another program"},
        {"another program's table called progress",
         [](const fs::path& f) {
             // The table name and the key match the game's, yet without the mark the file still
             // counts as someone else's.
             run_sql(f,
                     "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                     "NULL) WITHOUT ROWID; INSERT INTO progress VALUES ('Levelno', 4);");
         },
         Fate::LeftAlone, "another program"},
        {"our store with an extra table",
         [](const fs::path& f) {
             write_full_store(f);
             // Adding a table from outside leaves the mark in place, so the file is still the
             // game's own and is moved at either place.
             run_sql(f, "CREATE TABLE extra(x)");
         },
         Fate::SetAside, "tables Curbside did not make"},
        {"a store from a newer version",
         [](const fs::path& f) {
             write_full_store(f);
             // Raises the version number kept in the file's header; the rows stay as they were and
             // can still be read back.
             run_sql(f, "PRAGMA user_version = 2");
         },
         Fate::ReadOnly, "newer version"},
    };
    for (const DamageCase& c : cases) {
        for (ProgressStore::Place place :
             {ProgressStore::Place::Default, ProgressStore::Place::Chosen}) {
            bool own_place = place == ProgressStore::Place::Default;
            SCOPED_TRACE(std::string(c.name) + (own_place ? ", at the game's place" : ", --store"));
            for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
                fs::remove_all(entry.path());
            }
            c.make(file_);
            // Both records must be taken before opening, since opening is what may move files.
            std::map<std::string, std::string> before = originals();
            std::map<std::string, std::string> folder_before = listing(folder_);

            ProgressStore::Opening opening = ProgressStore::open(file_, place);
            ASSERT_NE(opening.store, nullptr);
            EXPECT_NE(opening.notice.find(c.says), std::string::npos) << opening.notice;
            // Garbage is moved at the game's place but stays at a chosen path; a store cut in half
            // is moved at both.
            bool moved =
                c.fate == Fate::SetAside || (c.fate == Fate::SetAsideAtOwnPlace && own_place);
            if (!moved) {
                // Only a chosen path can be refused, and a newer version's file is not, because it
                // can still be shown. At the game's own place another program's file stays and
                // play goes on without keeping progress.
                bool refused = !own_place && c.fate != Fate::ReadOnly;
                EXPECT_EQ(opening.refused, refused) << opening.notice;
                EXPECT_FALSE(opening.store->keeps_progress());
                EXPECT_TRUE(opening.notice.find("left as it is") != std::string::npos ||
                            opening.notice.find("stays as") != std::string::npos)
                    << "the notice says the file was not touched: " << opening.notice;
                if (c.fate == Fate::ReadOnly) {
                    EXPECT_EQ(opening.store->read("saved key 799"), 799) << "shown, read only";
                }
                // The store is closed before the folder is listed, so that the comparison is made
                // with no connection open.
                opening.store.reset();
                EXPECT_EQ(listing(folder_), folder_before) << "nothing was moved or changed";
                continue;
            }
            EXPECT_FALSE(opening.refused);
            EXPECT_NE(opening.notice.find("fresh progress"), std::string::npos) << opening.notice;
            EXPECT_TRUE(opening.store->keeps_progress());
            EXPECT_EQ(opening.store->read(keys::kLevelno), 0);
            std::string copy = expect_set_aside(before, opening.notice);

            // Writing and reopening shows that the fresh store really reaches the disk and that
            // the second start has nothing left to report.
            opening.store->write(keys::kLevelno, 9);
            opening.store.reset();
            ProgressStore::Opening again = ProgressStore::open(file_, place);
            EXPECT_EQ(again.notice, "");
            EXPECT_EQ(again.store->read(keys::kLevelno), 9);
            again.store.reset();
            // "journal without its file" has no main file to compare, and before[""] would quietly
            // add an empty entry for it.
            if (before.count("") == 1) {
                EXPECT_TRUE(read_bytes(folder_ / copy) == before[""])
                    << "the copy is left alone afterwards";
            }
        }
    }
}

// Where no file can be written, opening still returns a store: values live in memory, the notice
// names the path, and the folder ends as it began.
TEST_F(StoreDamageTest, AnUnopenableFileLeavesTheGamePlayableInMemory) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        // Taken away after `make` and given back before checking the folder.
        fs::perms folder_access;
        // Root passes permission checks, so these cases would open normally and fail the test for
        // the wrong reason.
        bool needs_non_root;
        // True for the write-protected file alone: its rows can be read, so they are shown
        // although nothing new can be saved.
        bool loads_saved_progress;
    };
    const std::vector<Case> cases = {
        {"a folder in its place",
         [](const fs::path& f) {
             fs::create_directory(f);
             write_bytes(f / "inside.txt", "keep me");
         },
         fs::perms::owner_all, false, false},
        {"a folder without access", [](const fs::path& f) { write_full_store(f); }, fs::perms::none,
         true, false},
        {"a folder that cannot be written", [](const fs::path&) {},
         fs::perms::owner_read | fs::perms::owner_exec, true, false},
        {"a write-protected file",
         [](const fs::path& f) {
             write_full_store(f);
             fs::permissions(f, fs::perms::owner_read);
         },
         fs::perms::owner_all, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_non_root && geteuid() == 0) {
            std::cout << "skipping \"" << c.name << "\": file permissions do not bind root\n";
            continue;
        }
        // Emptying the folder and building the case need full access, so it is granted before
        // either.
        fs::permissions(folder_, fs::perms::owner_all);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            fs::remove_all(entry.path());
        }
        c.make(file_);
        // Listing reads the files, so it has to happen before access is taken away.
        std::map<std::string, std::string> before = listing(folder_);
        std::map<std::string, std::string> before_inside;
        if (fs::is_directory(file_)) {
            before_inside = listing(file_);
        }
        fs::permissions(folder_, c.folder_access);

        ProgressStore::Opening opening = ProgressStore::open(file_);
        ASSERT_NE(opening.store, nullptr);
        EXPECT_NE(opening.notice.find(file_.string()), std::string::npos) << opening.notice;
        EXPECT_NE(opening.notice.find("progress will not be kept"), std::string::npos)
            << opening.notice;
        EXPECT_FALSE(opening.store->keeps_progress());
        EXPECT_EQ(opening.store->read("saved key 799"), c.loads_saved_progress ? 799 : 0);
        // Holding a value for the session alone is not a failure, so last_error stays empty after
        // the write.
        opening.store->write(keys::kEarning, 40);
        EXPECT_EQ(opening.store->read(keys::kEarning), 40);
        EXPECT_EQ(opening.store->last_error(), "");

        fs::permissions(folder_, fs::perms::owner_all);
        EXPECT_EQ(listing(folder_), before) << "nothing was moved or made";
        if (fs::is_directory(file_)) {
            EXPECT_EQ(listing(file_), before_inside);
        }
    }
}

// Three damaged files in a row at the same path must leave three copies under different names.
TEST_F(StoreDamageTest, ARepeatedProblemNeverOverwritesAnEarlierCopy) {
    std::vector<std::string> kept;
    for (unsigned round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Rounds follow each other within a second, so the copies' dated names collide.
        std::string bytes = garbage(4000, 10 + round);
        write_bytes(file_, bytes);
        ProgressStore::Opening opening = ProgressStore::open(file_);
        ASSERT_NE(opening.notice, "");
        // Closes the fresh store at file_, which the next round overwrites with new garbage.
        opening.store.reset();
        std::string found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            std::string name = entry.path().filename().string();
            // The copy's name is not known in advance, so it is found by its bytes; the trailing
            // dot in the prefix leaves out the live store.
            if (name.rfind("progress.db.", 0) == 0 && read_bytes(entry.path()) == bytes) {
                found = name;
            }
        }
        ASSERT_NE(found, "") << "this round's bytes were kept";
        kept.push_back(found);
    }
    // Checked after the last round, so a later copy that replaced an earlier one would show up.
    // Seeds 10, 11 and 12 rebuild the bytes.
    for (unsigned round = 0; round < 3; ++round) {
        EXPECT_EQ(read_bytes(folder_ / kept[round]), garbage(4000, 10 + round)) << kept[round];
    }
    // The first and third names need no comparison: one file could not have matched two different
    // sets of bytes in the loop above.
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_NE(kept[1], kept[2]);
}

}  // namespace
}  // namespace curbside

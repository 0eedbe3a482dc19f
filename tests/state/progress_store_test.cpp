/*
 * Checks the progress store against real files in a temporary folder. The usual path is to write
 * through one store, let it go out of scope and read the values back through a second one on the
 * same file, so that they must have come from disk. Where the stored form matters, a separate
 * SQLite connection reads the table directly while the store is open. The remaining tests cover a
 * save blocked by another writer, the default path taken from the environment, and the spelling of
 * the vehicle keys.
 */
#include "state/progress_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "state/keys.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

class ProgressStoreTest : public testing::Test {
  protected:
    ProgressStoreTest() {
        std::random_device rd;
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // files.
        folder_ = fs::temp_directory_path() /
                  ("curbside-store-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(folder_);
        file_ = folder_ / "progress.db";
    }
    ~ProgressStoreTest() override {
        // The error_code form reports a failed removal instead of throwing, which in a destructor
        // would end the test program.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Opens the store at `file_` and insists that nothing was wrong with it.
    std::unique_ptr<ProgressStore> open_clean() {
        ProgressStore::Opening opening = ProgressStore::open(file_);
        // Both checks come before the move, which leaves opening.store empty.
        EXPECT_EQ(opening.notice, "");
        EXPECT_TRUE(opening.store->keeps_progress());
        return std::move(opening.store);
    }

    fs::path folder_;
    fs::path file_;
};

// A second connection that looks at the file the way any other SQLite client would.
class RawConnection {
  public:
    explicit RawConnection(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // Waits up to a second for a lock held by the store instead of failing at once.
        sqlite3_busy_timeout(db_, 1000);
    }
    ~RawConnection() { sqlite3_close(db_); }

    // Gives no value when the row is missing, which sets a stored 0 apart from a key never
    // written.
    std::optional<int64_t> value_of(std::string_view key) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM progress WHERE key = ?1", -1, &stmt, nullptr);
        // The length is passed explicitly, so a key with a NUL byte inside is bound whole rather
        // than cut at the NUL.
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        std::optional<int64_t> value;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return value;
    }
    // Returns the first column of the first row as text, so a count of 16 comes back as "16". That
    // column must not be NULL, for which SQLite returns a null pointer.
    std::string text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        std::string result = "(no row)";
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // Copied into the string here because finalizing the statement frees SQLite's text.
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return result;
    }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  private:
    sqlite3* db_ = nullptr;
};

TEST_F(ProgressStoreTest, EveryGameKeySurvivesARestart) {
    const std::vector<std::string_view> game_keys = {
        keys::kLevelno,
        keys::kUnlock,
        keys::kVehicle,
        keys::kEarning,
        keys::kUnlockVehicleNo1,
        keys::kUnlockVehicleNo2,
        keys::kUnlockVehicleNo3,
        keys::kUnlockVehicleNo4,
        keys::kUnlockVehicleNo5,
        keys::kUnlockVehicleNo6,
        keys::kMusic,
        keys::kSound,
        keys::kVehicleController,
        keys::kReward,
        keys::kScoresss,
        keys::kPassengerPic,
        keys::kLevelskin,
        keys::kScreen,
    };
    {
        // The inner block destroys this store before the next one opens the file.
        auto store = open_clean();
        for (size_t i = 0; i < game_keys.size(); ++i) {
            // Values start at 1, so a lost key, which reads 0, cannot pass for a saved one.
            store->write(game_keys[i], static_cast<int32_t>(i) + 1);
        }
        // Only the last of several writes to one key counts.
        store->write(keys::kEarning, 500);
        store->write(keys::kEarning, 750);
    }
    auto store = open_clean();
    for (size_t i = 0; i < game_keys.size(); ++i) {
        // kEarning is at index 3, so it held 4 and then 500 before the final 750.
        int32_t expected = game_keys[i] == keys::kEarning ? 750 : static_cast<int32_t>(i) + 1;
        EXPECT_EQ(store->read(game_keys[i]), expected) << game_keys[i];
    }
}

TEST_F(ProgressStoreTest, KeysMatchExactly) {
    {
        auto store = open_clean();
        EXPECT_EQ(store->read(keys::kLevelno), 0) << "a key never written reads 0";
        store->write(keys::kLevelno, 7);
    }
    auto store = open_clean();
    // The literal pins the spelling behind kLevelno, which existing files depend on.
    EXPECT_EQ(store->read("Levelno"), 7);
    // These would match if keys were compared without case, trimmed, or matched by prefix.
    for (std::string_view near_miss : {"levelno", "LEVELNO", "LevelNo", "Levelno ", " Levelno",
                                       "Levelno\n", "Level", "Levelnoo", ""}) {
        EXPECT_EQ(store->read(near_miss), 0) << "\"" << near_miss << "\"";
    }
    EXPECT_EQ(store->read(keys::kUnlock), 0) << "a key never written reads 0 after a restart";
}

TEST_F(ProgressStoreTest, ExtremeValuesSurviveARestart) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"min", std::numeric_limits<int32_t>::min()},
        {"min+1", std::numeric_limits<int32_t>::min() + 1},
        {"max", std::numeric_limits<int32_t>::max()},
        {"minus one", -1},
        {"zero written", 0},
        {"one", 1},
    };
    {
        auto store = open_clean();
        for (const auto& [key, value] : cases) {
            store->write(key, value);
        }
    }
    auto store = open_clean();
    RawConnection raw(file_);
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(store->read(key), value) << key;
        // The raw value is read as 64 bits, so a number widened wrongly on its way to disk would
        // show. For "zero written" this is the check that proves a row exists, since read gives 0
        // either way.
        EXPECT_EQ(raw.value_of(key), value) << key << " as stored on disk";
    }
}

TEST_F(ProgressStoreTest, UnusualKeysAreStoredLiterally) {
    // The quotes, the SQL fragments and "?1" would change the statement if keys were pasted into
    // it instead of bound. The key with the NUL is 10 bytes long, and "nul" follows it because the
    // two would collide if keys ended at the NUL.
    const std::vector<std::string> unusual = {
        "",
        " ",
        "   ",
        "two words",
        "tab\there",
        "line\nbreak",
        "Fahrzeugübersicht",
        "車両",
        "🚕 taxi",
        "x'); DROP TABLE progress;--",
        "Levelno' OR '1'='1",
        "\"quoted\"",
        "?1",
        std::string("nul\0inside", 10),
        "nul",
    };
    {
        auto store = open_clean();
        for (size_t i = 0; i < unusual.size(); ++i) {
            store->write(unusual[i], static_cast<int32_t>(i) + 100);
        }
        store->write(keys::kLevelno, 3);
    }
    auto store = open_clean();
    RawConnection raw(file_);
    for (size_t i = 0; i < unusual.size(); ++i) {
        EXPECT_EQ(store->read(unusual[i]), static_cast<int32_t>(i) + 100)
            << "\"" << unusual[i] << "\"";
        EXPECT_EQ(raw.value_of(unusual[i]), static_cast<int32_t>(i) + 100)
            << "\"" << unusual[i] << "\" as stored on disk";
    }
    EXPECT_EQ(store->read(keys::kLevelno), 3);
    // 15 unusual keys and kLevelno make 16 rows, so no two keys were merged.
    EXPECT_EQ(raw.text("SELECT count(*) FROM progress"), std::to_string(unusual.size() + 1));
    // One schema entry is the progress table alone: it was not dropped, and nothing was added
    // beside it.
    EXPECT_EQ(raw.text("SELECT count(*) FROM sqlite_schema"), "1");
}

TEST_F(ProgressStoreTest, AWriteIsOnDiskWhenItReturns) {
    auto store = open_clean();
    RawConnection raw(file_);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    // The repeated 3 covers writing a value that is already stored.
    for (int32_t value : {1, 2, 3, 3, -4}) {
        store->write(keys::kReward, value);
        // Another connection sees only committed data, so a match here means the write was
        // committed before it returned.
        EXPECT_EQ(raw.value_of(keys::kReward), value);
    }
}

TEST_F(ProgressStoreTest, AFailedSaveKeepsTheValueAndIsRetried) {
    auto store = open_clean();
    store->write(keys::kEarning, 10);
    {
        // Another writer holding the file's write lock makes the next save fail.
        RawConnection other(file_);
        // Takes the write lock at once, without waiting for a first write, while reads stay
        // possible.
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        store->write(keys::kEarning, 20);
        EXPECT_EQ(store->read(keys::kEarning), 20);
        EXPECT_NE(store->last_error(), "");
        // The store answers 20 while the file still holds 10: the new value lives only in memory
        // so far.
        EXPECT_EQ(other.value_of(keys::kEarning), 10);
        // The lock has to go before the next write, or that save would fail too.
        ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    }
    // Writes a different key, so 20 can reach the file only if the store saves the earlier value
    // again.
    store->write(keys::kMusic, 1);
    EXPECT_EQ(store->last_error(), "");
    // Closes the old store first. Assigning directly would open the new one while the old was
    // still alive.
    store.reset();
    store = open_clean();
    EXPECT_EQ(store->read(keys::kEarning), 20) << "the failed save was retried with the next one";
    EXPECT_EQ(store->read(keys::kMusic), 1);
}

TEST_F(ProgressStoreTest, DefaultPathFollowsTheXdgLayout) {
    struct SavedEnv {
        const char* name;
        // Empty when the variable was not set, which is not the same as set to an empty string.
        std::optional<std::string> value;
    };
    std::vector<SavedEnv> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = getenv(name);
        // Copied, because the setenv calls below may invalidate the pointer from getenv.
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    fs::path data = folder_ / "data";
    fs::path home = folder_ / "home";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    // The call also creates the folder, as the next check shows. From here to the restoring loop
    // the checks are EXPECTs, so a failure does not leave the changed environment behind.
    EXPECT_EQ(ProgressStore::default_path(), data / "curbside" / "progress.db");
    EXPECT_TRUE(fs::is_directory(data / "curbside"));

    // An empty or relative XDG_DATA_HOME is to be ignored.
    for (const char* ignored : {"", "relative/data"}) {
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(ProgressStore::default_path(),
                  home / ".local" / "share" / "curbside" / "progress.db")
            << "XDG_DATA_HOME=\"" << ignored << "\"";
    }
    EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "curbside"));
    // A relative path that was followed would have appeared under the working directory.
    EXPECT_FALSE(fs::exists("relative"));
    // The mask keeps the nine permission bits, which must be exactly 0700: full access for the
    // owner and none for others.
    EXPECT_EQ(fs::status(home / ".local" / "share" / "curbside").permissions() & fs::perms::all,
              fs::perms::owner_all);

    for (const SavedEnv& env : saved) {
        if (env.value) {
            setenv(env.name, env.value->c_str(), 1);
        } else {
            unsetenv(env.name);
        }
    }
}

TEST(ProgressStoreKeysTest, UnlockVehicleKeysMatchTheNamedOnes) {
    EXPECT_EQ(keys::unlock_vehicle_key(1), keys::kUnlockVehicleNo1);
    EXPECT_EQ(keys::unlock_vehicle_key(6), keys::kUnlockVehicleNo6);
    // There is no named key to compare with here, so the text is spelled out; it shows that two
    // digits are appended without padding.
    EXPECT_EQ(keys::unlock_vehicle_key(12), "UnlockVehicleNo12");
}

}  // namespace
}  // namespace curbside

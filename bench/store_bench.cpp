// The progress store beside what it is built from: reads against a bare hash map, writes
// against a bare SQLite upsert with the same durability settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "state/keys.h"
#include "state/progress_store.h"

namespace {

namespace fs = std::filesystem;
using curbside::ProgressStore;
namespace keys = curbside::keys;

// A new folder under the system's temp folder, so no run touches the player's progress.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "curbside-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path_.empty()) {
            fs::remove_all(path_, ec);
        }
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const std::vector<std::string_view> kGameKeys = {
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

// Reads cycle through every game key, short and long, as a frame of the game would.
void BM_StoreRead(benchmark::State& state) {
    BenchFolder folder;
    ProgressStore::Opening opening = ProgressStore::open(folder.path() / "progress.db");
    if (!opening.notice.empty()) {
        state.SkipWithError(opening.notice.c_str());
        return;
    }
    for (size_t i = 0; i < kGameKeys.size(); ++i) {
        opening.store->write(kGameKeys[i], static_cast<int32_t>(i));
    }
    const ProgressStore& store = *opening.store;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.read(kGameKeys[next]));
        if (++next == kGameKeys.size()) {
            next = 0;
        }
    }
}

// A plain map looked up with the same string_view keys, without copying them: the map's
// hash and equality take a string_view as they are, as the store's own lookup does.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

void BM_StoreRead_BaselineHashMap(benchmark::State& state) {
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> map;
    for (size_t i = 0; i < kGameKeys.size(); ++i) {
        map.emplace(std::string(kGameKeys[i]), static_cast<int32_t>(i));
    }
    size_t next = 0;
    for (auto _ : state) {
        auto found = map.find(kGameKeys[next]);
        benchmark::DoNotOptimize(found == map.end() ? 0 : found->second);
        if (++next == kGameKeys.size()) {
            next = 0;
        }
    }
}

// The same map given ready-made strings: the cheapest lookup a hash map offers.
void BM_StoreRead_BaselineHashMapStringKey(benchmark::State& state) {
    std::unordered_map<std::string, int32_t> map;
    std::vector<std::string> ready;
    for (size_t i = 0; i < kGameKeys.size(); ++i) {
        map.emplace(std::string(kGameKeys[i]), static_cast<int32_t>(i));
        ready.emplace_back(kGameKeys[i]);
    }
    size_t next = 0;
    for (auto _ : state) {
        auto found = map.find(ready[next]);
        benchmark::DoNotOptimize(found == map.end() ? 0 : found->second);
        if (++next == ready.size()) {
            next = 0;
        }
    }
}

void BM_StoreWrite(benchmark::State& state) {
    BenchFolder folder;
    ProgressStore::Opening opening = ProgressStore::open(folder.path() / "progress.db");
    if (!opening.notice.empty()) {
        state.SkipWithError(opening.notice.c_str());
        return;
    }
    ProgressStore& store = *opening.store;
    int32_t value = 0;
    for (auto _ : state) {
        store.write(keys::kEarning, ++value);
    }
    if (!store.last_error().empty()) {
        state.SkipWithError(store.last_error().c_str());
    }
}

// One prepared upsert on a bare connection with the store's journal and sync settings.
void BM_StoreWrite_BaselineSqlite(benchmark::State& state) {
    BenchFolder folder;
    std::string file = (folder.path() / "bare.db").string();
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE "
                     "progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT "
                     "ROWID",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO progress(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO "
                           "UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    std::string_view key = keys::kEarning;
    int32_t value = 0;
    bool ok = true;
    for (auto _ : state) {
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++value);
        ok = sqlite3_step(upsert) == SQLITE_DONE && ok;
        sqlite3_reset(upsert);
    }
    if (!ok) {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_StoreRead);
BENCHMARK(BM_StoreRead_BaselineHashMap);
BENCHMARK(BM_StoreRead_BaselineHashMapStringKey);
// A write waits for the disk, which is wall time rather than CPU time.
BENCHMARK(BM_StoreWrite)->UseRealTime();
BENCHMARK(BM_StoreWrite_BaselineSqlite)->UseRealTime();

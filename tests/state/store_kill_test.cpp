#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// SQLite's own verdict on the file, read the way any other client would see it.
std::string integrity_check(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "(could not open)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        result = sqlite3_step(stmt) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

struct ChildRun {
    bool killed = false;  // False when it ended on its own, which it never should.
    std::optional<int32_t> last_acknowledged;
};

// Starts the writer on `file`, kills it after `delay`, and collects what it acknowledged. With
// `from_start` the clock starts at once, so the kill may land while the store is being made.
ChildRun run_and_kill(const fs::path& file, std::chrono::microseconds delay,
                      bool from_start = false) {
    std::string program = CURBSIDE_STORE_CHILD;
    std::string file_arg = file.string();
    char* argv[] = {program.data(), file_arg.data(), nullptr};
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    // Wait for "ready" (its store is open), then let it write for `delay`.
    std::string out;
    char buffer[4096];
    ssize_t got = 0;
    while (!from_start && out.find('\n') == std::string::npos &&
           (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(got));
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    // The child is gone, so reading until the end cannot block.
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipe_fds[0]);
    if (from_start && out.rfind("ready\n", 0) != 0) {
        return ChildRun{WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, std::nullopt};
    }
    if (out.rfind("ready\n", 0) != 0) {
        ADD_FAILURE() << "the writer did not report ready: " << out;
        return {};
    }
    out.erase(0, 6);

    ChildRun run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // Each line is one small write to a pipe, so it arrives whole or not at all.
    size_t end = out.rfind('\n');
    if (end != std::string::npos) {
        out.resize(end);
        size_t start = out.rfind('\n');
        run.last_acknowledged = std::stoi(out.substr(start == std::string::npos ? 0 : start + 1));
    }
    return run;
}

struct TempFolder {
    TempFolder() {
        std::random_device rd;
        path = fs::temp_directory_path() /
               ("curbside-kill-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// 300 kills in the normal run; tools/kill-test sets CURBSIDE_KILLS for a longer one.
int kill_count() {
    const char* value = std::getenv("CURBSIDE_KILLS");
    int count = value != nullptr ? std::atoi(value) : 0;
    return count > 0 ? count : 300;
}

TEST(StoreKillTest, AKilledWriterLosesNothingItAcknowledged) {
    TempFolder folder;
    fs::path file = folder.path / "progress.db";
    // Made before the first kill, so every kill lands on a store that already exists.
    {
        ProgressStore::Opening opening = ProgressStore::open(file);
        ASSERT_EQ(opening.notice, "");
    }

    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(2'000, 30'000);
    int32_t stored = 0;
    int runs_with_acks = 0;
    const int kills = kill_count();
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i) + ", seed " + std::to_string(seed));
        ChildRun run = run_and_kill(file, std::chrono::microseconds(delay_us(rng)));
        ASSERT_TRUE(run.killed) << "the writer stopped before it was killed";
        runs_with_acks += run.last_acknowledged ? 1 : 0;
        int32_t promised = run.last_acknowledged.value_or(stored);
        ASSERT_GE(promised, stored);

        ASSERT_EQ(integrity_check(file), "ok");
        ProgressStore::Opening opening = ProgressStore::open(file);
        ASSERT_EQ(opening.notice, "");
        int32_t now = opening.store->read(keys::kEarning);
        // The write in flight at the kill may or may not have made it; nothing before it may go.
        ASSERT_TRUE(now == promised || now == promised + 1)
            << "acknowledged " << promised << ", found " << now;
        stored = now;
    }
    std::cout << "kill test: " << kills << " kills, " << runs_with_acks
              << " of them after acknowledged writes, nothing acknowledged lost, nothing corrupt, "
                 "counter at "
              << stored << "\n";
    EXPECT_GT(stored, 0) << "the writer never got to write";
}

TEST(StoreKillTest, AKillDuringTheFirstCreationLeavesNothingBehind) {
    TempFolder folder;
    fs::path file = folder.path / "progress.db";
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delay_us(0, 4'000);
    int strays_cleaned = 0;
    const int kills = std::max(50, kill_count() / 6);
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
            fs::remove_all(entry.path());
        }
        run_and_kill(file, std::chrono::microseconds(delay_us(rng)), true);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
            strays_cleaned +=
                entry.path().filename().string().rfind("progress.db.new-", 0) == 0 ? 1 : 0;
        }
        ProgressStore::Opening opening = ProgressStore::open(file);
        ASSERT_EQ(opening.notice, "") << "a half-made store never takes the real name";
        ASSERT_TRUE(opening.store->keeps_progress());
        opening.store.reset();
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path)) {
            ASSERT_NE(entry.path().filename().string().rfind("progress.db.new-", 0), 0u)
                << entry.path() << " was left behind";
        }
    }
    std::cout << "first-creation kills: " << kills << ", " << strays_cleaned
              << " temporary files left by them were cleaned up\n";
}

}  // namespace
}  // namespace curbside

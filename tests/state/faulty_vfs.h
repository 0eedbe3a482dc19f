// A SQLite file layer for tests that passes everything to the real one, except that it can be
// told to fail writes as a full disk does, or to refuse to make new files as a folder that
// cannot be written does. While it lives it is SQLite's default, so the store uses it unaware.
#pragma once

#include <sqlite3.h>

#include <atomic>

namespace curbside::test {

class FaultyVfs {
  public:
    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Every write and every growth of a file fails with SQLITE_FULL.
    static std::atomic<bool> disk_full;
    // Opening a file that does not exist yet fails, as in a folder that cannot be written.
    static std::atomic<bool> no_new_files;

  private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
};

}  // namespace curbside::test

/*
 * Puts a layer over SQLite's default file layer that forwards calls to it and fails some of them
 * while a flag is set. The constructor finds the real layer, fills the method table and registers
 * the new layer as the default. From then on shim_open opens the real file in the tail of SQLite's
 * own buffer and attaches the table, so later calls on that file arrive here first. The flags are
 * read at each call, so a test can flip them while a database is open. The layer pointer and the
 * table are shared by the process, so only one FaultyVfs may live at a time.
 */
#include "state/faulty_vfs.h"

#include <unistd.h>

#include <cstring>

namespace curbside::test {

// Static because SQLite hands the file callbacks a file and no FaultyVfs to look the flags up in.
std::atomic<bool> FaultyVfs::disk_full{false};
std::atomic<bool> FaultyVfs::no_new_files{false};

namespace {

// Each open file: our methods first, the real file's storage right after.
struct ShimFile {
    // Must stay the first member: SQLite sees the whole block as a sqlite3_file and reads pMethods
    // from its start.
    sqlite3_file base;
    // One whole ShimFile past this one is the first byte after it, so with an 8-byte ShimFile the
    // real file begins at byte 8. The room is there because szOsFile asks for both sizes.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* real_vfs = nullptr;
sqlite3_io_methods shim_methods{};

sqlite3_file* real_of(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file)->real();
}

// Null methods mean that the real file holds nothing to close.
int shim_close(sqlite3_file* f) {
    sqlite3_file* real = real_of(f);
    return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}
int shim_read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return real_of(f)->pMethods->xRead(real_of(f), buf, amount, offset);
}
int shim_write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    // Fails before the real file is touched, so what it already holds stays as it was.
    if (FaultyVfs::disk_full) {
        return SQLITE_FULL;
    }
    return real_of(f)->pMethods->xWrite(real_of(f), buf, amount, offset);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int shim_sync(sqlite3_file* f, int flags) {
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int shim_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int shim_lock(sqlite3_file* f, int level) {
    return real_of(f)->pMethods->xLock(real_of(f), level);
}
int shim_unlock(sqlite3_file* f, int level) {
    return real_of(f)->pMethods->xUnlock(real_of(f), level);
}
int shim_check_reserved(sqlite3_file* f, int* out) {
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int shim_file_control(sqlite3_file* f, int op, void* arg) {
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int shim_sector_size(sqlite3_file* f) {
    return real_of(f)->pMethods->xSectorSize(real_of(f));
}
int shim_device(sqlite3_file* f) {
    return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
int shim_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // Growing the shared index takes room on the disk.
    if (extend != 0 && FaultyVfs::disk_full) {
        // The code SQLite's Unix layer also gives when it cannot enlarge the shared index.
        // Requests that don't extend still go through.
        return SQLITE_IOERR_SHMSIZE;
    }
    return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void shim_shm_barrier(sqlite3_file* f) {
    real_of(f)->pMethods->xShmBarrier(real_of(f));
}
int shim_shm_unmap(sqlite3_file* f, int remove) {
    return real_of(f)->pMethods->xShmUnmap(real_of(f), remove);
}

int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Cleared before anything can fail: SQLite calls xClose after a failed open if the methods are
    // set.
    shim->base.pMethods = nullptr;
    // A null name is a temporary file and is let through. With the database present but its log
    // absent, the first opens and the second is refused.
    if (FaultyVfs::no_new_files && name != nullptr && ::access(name, F_OK) != 0) {
        return SQLITE_CANTOPEN;
    }
    // Zeroed so that the real file's methods read as null until the real open sets them, which
    // shim_close relies on.
    std::memset(shim->real(), 0, static_cast<size_t>(real_vfs->szOsFile));
    int rc = real_vfs->xOpen(real_vfs, name, shim->real(), flags, out_flags);
    if (rc == SQLITE_OK) {
        shim->base.pMethods = &shim_methods;
    }
    return rc;
}
int shim_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    return real_vfs->xDelete(real_vfs, name, sync_dir);
}
int shim_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real_vfs->xAccess(real_vfs, name, flags, out);
}
int shim_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real_vfs->xFullPathname(real_vfs, name, size, out);
}
int shim_randomness(sqlite3_vfs*, int size, char* out) {
    return real_vfs->xRandomness(real_vfs, size, out);
}
int shim_sleep(sqlite3_vfs*, int micros) {
    return real_vfs->xSleep(real_vfs, micros);
}
int shim_current_time(sqlite3_vfs*, double* out) {
    return real_vfs->xCurrentTime(real_vfs, out);
}
int shim_last_error(sqlite3_vfs*, int size, char* out) {
    return real_vfs->xGetLastError(real_vfs, size, out);
}
int shim_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    return real_vfs->xCurrentTimeInt64(real_vfs, out);
}

}  // namespace

FaultyVfs::FaultyVfs() {
    // A null name asks for the current default, so this has to come before the registration below.
    real_ = sqlite3_vfs_find(nullptr);
    real_vfs = real_;
    shim_methods = sqlite3_io_methods{};
    shim_methods.iVersion = 2;  // With the shared-memory calls a write-ahead log needs.
    shim_methods.xClose = shim_close;
    shim_methods.xRead = shim_read;
    shim_methods.xWrite = shim_write;
    shim_methods.xTruncate = shim_truncate;
    shim_methods.xSync = shim_sync;
    shim_methods.xFileSize = shim_file_size;
    shim_methods.xLock = shim_lock;
    shim_methods.xUnlock = shim_unlock;
    shim_methods.xCheckReservedLock = shim_check_reserved;
    shim_methods.xFileControl = shim_file_control;
    shim_methods.xSectorSize = shim_sector_size;
    shim_methods.xDeviceCharacteristics = shim_device;
    shim_methods.xShmMap = shim_shm_map;
    shim_methods.xShmLock = shim_shm_lock;
    shim_methods.xShmBarrier = shim_shm_barrier;
    shim_methods.xShmUnmap = shim_shm_unmap;

    // Version 2 adds xCurrentTimeInt64 to the layer's methods.
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes for each file: 8 for ours and, say, 120 for the real one
    // make 128.
    vfs_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "curbside-faulty";
    vfs_.xOpen = shim_open;
    vfs_.xDelete = shim_delete;
    vfs_.xAccess = shim_access;
    vfs_.xFullPathname = shim_full_pathname;
    vfs_.xRandomness = shim_randomness;
    vfs_.xSleep = shim_sleep;
    vfs_.xCurrentTime = shim_current_time;
    vfs_.xGetLastError = shim_last_error;
    vfs_.xCurrentTimeInt64 = shim_current_time_int64;
    // The flags outlive an instance, so each new one starts with both off.
    disk_full = false;
    no_new_files = false;
    // The 1 makes it the default. SQLite keeps the pointer to vfs_, so the object must neither
    // move nor be copied.
    sqlite3_vfs_register(&vfs_, 1);
}

// Databases opened through this layer must be closed first, as their files still use it.
// Registering the real layer a second time only makes it the default again.
FaultyVfs::~FaultyVfs() {
    disk_full = false;
    no_new_files = false;
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
}

}  // namespace curbside::test

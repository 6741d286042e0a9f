/*
 * Puts itself between SQLite and the platform's file layer. SQLite's calls arrive at static
 * functions, which find their object through pAppData or, for an open file, through the owner
 * pointer kept in the file's own struct. Open, read, write, truncate, sync and lock look at the
 * fault settings first; the other file calls go straight to the wrapped file, apart from the
 * memory-mapping pair. One set of faults serves all connections opened through the layer and is
 * read at call time, so a switch also affects files that are already open.
 */
#pragma once
// A SQLite file layer for tests that fails on demand: it wraps the default one, forwards every
// call, and answers a chosen error code instead when a fault is switched on. Installed as the
// default while it lives, so code under test needs no hook to use it.
//
//     FaultyVfs vfs;
//     vfs.faults().writeRc = SQLITE_FULL;   // every write from now on: "disk full"
//     ...
//     vfs.clear();                          // the disk has recovered
//
// Connections opened while it is installed must be closed before it goes.

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <string>

namespace tov::test {

// The fields are atomic so that a test can switch faults while another thread is inside SQLite.
// Each is loaded on its own, so set a limiting field such as readFaultsLeft before the code it
// limits.
struct VfsFaults {
    // SQLITE_OK means "no fault"; any other code is what the call answers instead.
    std::atomic<int> openRc{SQLITE_OK};      // opening any file (database, journal, wal)
    std::atomic<bool> openWritableOnly{false}; // with openRc: fail only opens that ask to write
    std::atomic<int> readRc{SQLITE_OK};
    // With 2, the next two reads fail and later ones succeed although readRc is still set; 0 lets
    // every read through.
    std::atomic<int> readFaultsLeft{-1};     // with readRc: how many reads fail (-1: all of them)
    std::atomic<int> writeRc{SQLITE_OK};     // xWrite and xTruncate
    std::atomic<int> syncRc{SQLITE_OK};
    std::atomic<int> lockRc{SQLITE_OK};      // taking a lock on the database file
    // Counters of calls that reached the layer (faulty or not).
    std::atomic<int> writeCalls{0};
    std::atomic<int> openCalls{0};
};

class FaultyVfs {
public:
    FaultyVfs() {
        // A null name asks for the current default. This has to happen before the registration
        // below, or the layer would find itself and forward to itself.
        real_ = sqlite3_vfs_find(nullptr);
        std::memset(&vfs_, 0, sizeof vfs_);
        // Version 3 tells SQLite that the 64-bit clock and the system call members are filled in,
        // so the wrapped layer has to provide them as well.
        vfs_.iVersion = 3;
        // SQLite allocates this many bytes for each file it opens: our struct first, then the room
        // the wrapped layer needs for its own.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = "tovalinn-faulty";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyVfs::open;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int s) { return self(v)->real_->xDelete(self(v)->real_, n, s); };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* o) {
            return self(v)->real_->xAccess(self(v)->real_, n, f, o);
        };
        vfs_.xFullPathname = &FaultyVfs::fullPathname;
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) { return self(v)->real_->xDlOpen(self(v)->real_, n); };
        vfs_.xDlError = [](sqlite3_vfs* v, int n, char* o) { self(v)->real_->xDlError(self(v)->real_, n, o); };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* s) { return self(v)->real_->xDlSym(self(v)->real_, h, s); };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { self(v)->real_->xDlClose(self(v)->real_, h); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* o) { return self(v)->real_->xRandomness(self(v)->real_, n, o); };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return self(v)->real_->xSleep(self(v)->real_, us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* o) { return self(v)->real_->xCurrentTime(self(v)->real_, o); };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* o) {
            return self(v)->real_->xGetLastError(self(v)->real_, n, o);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* o) {
            return self(v)->real_->xCurrentTimeInt64(self(v)->real_, o);
        };
        vfs_.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
            return self(v)->real_->xSetSystemCall(self(v)->real_, n, p);
        };
        vfs_.xGetSystemCall = [](sqlite3_vfs* v, const char* n) {
            return self(v)->real_->xGetSystemCall(self(v)->real_, n);
        };
        vfs_.xNextSystemCall = [](sqlite3_vfs* v, const char* n) {
            return self(v)->real_->xNextSystemCall(self(v)->real_, n);
        };
        // The 1 makes this the default, which connections opened without a layer name pick up.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // After the default is unregistered, SQLite's choice of the next one is arbitrary, so the
        // earlier default is named explicitly.
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite keeps the address of vfs_, and pAppData points at this object; a copy would carry
    // pointers to the original.
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    VfsFaults& faults() { return faults_; }
    /// Switches every fault off (the counters keep counting).
    void clear() {
        faults_.openRc = SQLITE_OK;
        faults_.openWritableOnly = false;
        faults_.readRc = SQLITE_OK;
        // A limited count that has run down to 0 would otherwise silence the next read fault.
        faults_.readFaultsLeft = -1;
        faults_.writeRc = SQLITE_OK;
        faults_.syncRc = SQLITE_OK;
        faults_.lockRc = SQLITE_OK;
    }

private:
    // base has to stay the first member: SQLite only knows the sqlite3_file pointer, and file()
    // casts it back to this struct.
    struct File {
        sqlite3_file base;
        FaultyVfs* owner;
        sqlite3_file* real; // the wrapped file, stored right after this struct
    };

    static FaultyVfs* self(sqlite3_vfs* v) { return static_cast<FaultyVfs*>(v->pAppData); }
    static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static VfsFaults& faultsOf(sqlite3_file* f) { return file(f)->owner->faults_; }
    static sqlite3_file* real(sqlite3_file* f) { return file(f)->real; }

    static int fullPathname(sqlite3_vfs* v, const char* name, int size, char* out) {
        return self(v)->real_->xFullPathname(self(v)->real_, name, size, out);
    }

    static int open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        FaultyVfs* me = self(v);
        File* wrapped = file(f);
        // SQLite calls xClose even after a failed open if pMethods is set. Leaving it null on an
        // injected fault keeps close() away from a wrapped file that was never opened.
        wrapped->base.pMethods = nullptr;
        wrapped->owner = me;
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        ++me->faults_.openCalls;
        const int fault = me->faults_.openRc;
        // With openRc at SQLITE_CANTOPEN and openWritableOnly set, an open with
        // SQLITE_OPEN_READWRITE fails while a read-only one goes on to the wrapped layer.
        if (fault != SQLITE_OK && (!me->faults_.openWritableOnly || (flags & SQLITE_OPEN_READWRITE))) return fault;
        const int rc = me->real_->xOpen(me->real_, name, wrapped->real, flags, outFlags);
        // This follows the wrapped file's methods rather than rc, so a failed open that still
        // needs closing gets its xClose.
        if (wrapped->real->pMethods) wrapped->base.pMethods = &kMethods;
        return rc;
    }

    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        VfsFaults& faults = faultsOf(f);
        if (const int fault = faults.readRc; fault != SQLITE_OK) {
            const int left = faults.readFaultsLeft;
            if (left != 0) {
                // Only a positive count runs down: 2 goes to 1, then 0, and the third read is
                // real. The -1 for "all" must stay as it is.
                if (left > 0) --faults.readFaultsLeft;
                return fault;
            }
        }
        return real(f)->pMethods->xRead(real(f), out, amount, offset);
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        ++faultsOf(f).writeCalls;
        // The fault returns before the wrapped file is touched, so a failed write leaves no
        // partial data behind.
        if (const int fault = faultsOf(f).writeRc; fault != SQLITE_OK) return fault;
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        ++faultsOf(f).writeCalls;
        if (const int fault = faultsOf(f).writeRc; fault != SQLITE_OK) return fault;
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) {
        // Data written earlier is already in the wrapped file; only the flush is reported as
        // failed.
        if (const int fault = faultsOf(f).syncRc; fault != SQLITE_OK) return fault;
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* out) { return real(f)->pMethods->xFileSize(real(f), out); }
    // SQLITE_BUSY here looks like another connection holding the lock. unlock() has no fault, so
    // locks already held can still be released. The shared-memory locks of WAL mode go through
    // shmLock() and ignore lockRc.
    static int lock(sqlite3_file* f, int level) {
        if (const int fault = faultsOf(f).lockRc; fault != SQLITE_OK) return fault;
        return real(f)->pMethods->xLock(real(f), level);
    }
    static int unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
    static int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        // No memory-mapped reads: every read goes through read() where a fault can answer.
        (void)f;
        (void)offset;
        (void)amount;
        *out = nullptr;
        // A null pointer together with SQLITE_OK tells SQLite that no mapping is available, and it
        // falls back to xRead.
        return SQLITE_OK;
    }
    // fetch() never hands out a page, so there is nothing to give back.
    static int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
        (void)f;
        (void)offset;
        (void)p;
        return SQLITE_OK;
    }

    // The entries are positional and must keep the order of sqlite3_io_methods. The leading 3 is
    // the structure version: 2 adds the shared-memory calls that WAL uses, 3 adds fetch and
    // unfetch.
    static constexpr sqlite3_io_methods kMethods = {
        3,         &close,   &read,       &write,      &truncate,   &sync,
        &fileSize, &lock,    &unlock,     &checkReservedLock,       &fileControl,
        &sectorSize,         &deviceCharacteristics,   &shmMap,     &shmLock,
        &shmBarrier,         &shmUnmap,   &fetch,      &unfetch,
    };

    sqlite3_vfs vfs_;
    sqlite3_vfs* real_ = nullptr;
    VfsFaults faults_;
};

} // namespace tov::test

/*
 * Puts a layer between SQLite and the default VFS that makes chosen operations fail and forwards
 * the rest. The constructor keeps the current default and itself in two file-level pointers, then
 * registers its own function table as the default. shimOpen opens the real file in memory behind
 * its own record and installs shimMethods, so later calls on that file pass through here too. The
 * callbacks find their faults through the single active pointer, so two objects must not live at
 * once, and connections opened through one must be closed before it is destroyed.
 */
#include "tests/engine/prefs/FaultyVfs.h"

#include <unistd.h>

#include <cstring>

namespace {

FaultyVfs* active = nullptr;  // one at a time: it is the process's default VFS while it lives
sqlite3_vfs* realVfs = nullptr;

// Our file record, followed in the same allocation by the real VFS's one.
struct ShimFile {
  // Has to stay the first member: SQLite only knows a sqlite3_file pointer, and the callbacks cast
  // it back to the whole record.
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps the name alive while the file is open
  bool main;
};

// Valid only for a file that shimOpen has set up, since it reads the pointer stored there.
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

int shimClose(sqlite3_file* f) {
  // The real file is closed first, while its method table is still in place; clearing ours then
  // marks the record as closed.
  int rc = real(f)->pMethods->xClose(real(f));
  f->pMethods = nullptr;
  return rc;
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  // A negative limit switches the fault off. The count is shared by all files, journals and logs
  // included: with a limit of 2, calls at counts 0 and 1 go through and the third fails, as do
  // those after it.
  if (active->faults.writesBeforeFailure >= 0 && active->writes >= active->faults.writesBeforeFailure)
    return active->faults.writeError;
  ++active->writes;
  return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int shimSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // The index file sits beside the database; in a read-only folder a missing one cannot be made.
  auto* shim = reinterpret_cast<ShimFile*>(f);
  // Only the creation of a missing index file is refused; one that already exists is mapped as
  // usual.
  if (active->faults.readOnlyFolder && !exists(std::string(shim->name) + "-shm")) return SQLITE_CANTOPEN;
  return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
  return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// Filled by position, so the order must match sqlite3_io_methods. Version 3 tells SQLite that the
// shared-memory functions, which WAL mode needs, and the fetch pair are present.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  // SQLite calls xClose after a failed open if the method table is set. Leaving it null until the
  // real open has succeeded lets the fault returns below leave without anything to close.
  shim->base.pMethods = nullptr;
  // The real VFS's record starts right behind ours, in the extra room that szOsFile asks for.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  shim->name = name;
  shim->main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  const FaultyVfs::Faults& faults = active->faults;
  // The open faults hit the main database only. Other files meet the folder fault, and only when
  // they would have to be created; a temporary file has no name, so the name is checked before its
  // existence.
  if (shim->main) {
    if (faults.openAny != SQLITE_OK) return faults.openAny;
    // An open for reading only passes this check, so a caller can still fall back to it.
    if ((flags & SQLITE_OPEN_READWRITE) && faults.openReadWrite != SQLITE_OK) return faults.openReadWrite;
    // Drops the write and create flags instead of failing. The real open then sees a read-only
    // request and reports that through outFlags.
    if ((flags & SQLITE_OPEN_READWRITE) && faults.readOnlyFile)
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  } else if (faults.readOnlyFolder && (flags & SQLITE_OPEN_CREATE) && name && !exists(name)) {
    return SQLITE_READONLY_DIRECTORY;  // what the unix VFS says for a journal it cannot create
  }
  int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
  if (rc == SQLITE_OK && shim->real->pMethods) shim->base.pMethods = &shimMethods;
  return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
  // Removing an entry changes the folder, so a read-only one refuses this as well.
  if (active->faults.readOnlyFolder) return SQLITE_IOERR_DELETE;
  return realVfs->xDelete(realVfs, name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realVfs->xAccess(realVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return realVfs->xFullPathname(realVfs, name, n, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void shimDlError(sqlite3_vfs*, int n, char* out) { realVfs->xDlError(realVfs, n, out); }
void (*shimDlSym(sqlite3_vfs*, void* lib, const char* sym))(void) {
  return realVfs->xDlSym(realVfs, lib, sym);
}
void shimDlClose(sqlite3_vfs*, void* lib) { realVfs->xDlClose(realVfs, lib); }
int shimRandomness(sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness(realVfs, n, out); }
int shimSleep(sqlite3_vfs*, int us) { return realVfs->xSleep(realVfs, us); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int shimGetLastError(sqlite3_vfs*, int n, char* out) { return realVfs->xGetLastError(realVfs, n, out); }
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return realVfs->xCurrentTimeInt64(realVfs, out);
}

}  // namespace

FaultyVfs::FaultyVfs(Faults f) : faults(f) {
  sqlite3_initialize();
  // Must be looked up before our own table is registered: afterwards the default would be the
  // shim, and forwarding would call itself without end.
  real_ = sqlite3_vfs_find(nullptr);
  realVfs = real_;
  active = this;
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes for each open file, enough for our record and the real one
  // behind it.
  vfs_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
  vfs_.mxPathname = real_->mxPathname;
  vfs_.zName = "tarvix-faulty";
  vfs_.xOpen = shimOpen;
  vfs_.xDelete = shimDelete;
  vfs_.xAccess = shimAccess;
  vfs_.xFullPathname = shimFullPathname;
  vfs_.xDlOpen = shimDlOpen;
  vfs_.xDlError = shimDlError;
  vfs_.xDlSym = shimDlSym;
  vfs_.xDlClose = shimDlClose;
  vfs_.xRandomness = shimRandomness;
  vfs_.xSleep = shimSleep;
  vfs_.xCurrentTime = shimCurrentTime;
  vfs_.xGetLastError = shimGetLastError;
  vfs_.xCurrentTimeInt64 = shimCurrentTimeInt64;
  // The 1 makes it the default, so code that opens a database without naming a VFS gets the
  // faults.
  sqlite3_vfs_register(&vfs_, 1);
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(&vfs_);
  // Registering the real VFS again with 1 makes it the default once more, so stores opened later
  // meet no faults.
  sqlite3_vfs_register(real_, 1);
  // Cleared last; a callback arriving after this would go through a null pointer.
  active = nullptr;
}

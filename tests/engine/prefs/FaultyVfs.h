#pragma once
#include <sqlite3.h>

#include <string>

// SQLite's default file system with faults on demand: while it lives it is the default VFS, so a
// store opened meanwhile meets a full disk, an I/O error, a read-only file or a read-only folder
// exactly where SQLite would, without root, mounts or real hardware trouble.
class FaultyVfs {
 public:
  struct Faults {
    int openReadWrite = SQLITE_OK;  // returned instead of opening the main file for writing
    int openAny = SQLITE_OK;        // returned instead of opening the main file at all
    bool readOnlyFile = false;      // the main file opens read-only, as one without write permission
    bool readOnlyFolder = false;    // no journal, log or index file can be created beside it
    int writesBeforeFailure = -1;   // after this many writes every write fails with `writeError`
    int writeError = SQLITE_FULL;
  };

  explicit FaultyVfs(Faults faults);
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  Faults faults;
  int writes = 0;  // writes that went through

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
};

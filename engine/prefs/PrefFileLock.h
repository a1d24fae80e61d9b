#pragma once
#include <memory>
#include <string>

namespace tx {

// An exclusive advisory lock (flock) on a preference file, so that two running games never write one
// file at the same time (each would keep its own copy of the values and undo the other's sets).
// The kernel drops the lock with the last descriptor, so a killed game leaves no stale lock.
//
// Stores in one process share the lock of one file; only another process is kept out. SQLite's own
// locks are POSIX record locks, which flock locks do not meet. The lock must be released only after
// SQLite has closed the file: closing any descriptor of a file ends the process's record locks on it.
class PrefFileLock {
 public:
  enum class Outcome {
    Locked,      // the file is ours while the lock lives
    Busy,        // another process holds it
    NotRegular,  // the path leads to something other than a regular file
    Failed,      // it could not be opened or created; `why` says why
  };

  // Locks the file at `path`, creating it empty when absent (never through a symbolic link).
  static std::shared_ptr<PrefFileLock> acquire(const std::string& path, Outcome& outcome, std::string& why);

  ~PrefFileLock();
  PrefFileLock(const PrefFileLock&) = delete;
  PrefFileLock& operator=(const PrefFileLock&) = delete;

 private:
  PrefFileLock(int fd, unsigned long long dev, unsigned long long ino) : fd_(fd), dev_(dev), ino_(ino) {}
  int fd_;
  unsigned long long dev_, ino_;
};

}  // namespace tx

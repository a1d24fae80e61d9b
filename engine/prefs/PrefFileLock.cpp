#include "engine/prefs/PrefFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace tx {
namespace {

using FileId = std::pair<unsigned long long, unsigned long long>;  // device, inode

// The locks this process holds, by file. A weak entry lets a second store of the same file share
// the lock instead of meeting it as another game. Never destroyed: the process-wide store may
// release its lock during exit, after other statics are gone.
std::map<FileId, std::weak_ptr<PrefFileLock>>& held() {
  static auto* locks = new std::map<FileId, std::weak_ptr<PrefFileLock>>;
  return *locks;
}

int openForLock(const std::string& path, std::string& why) {
  // A fresh file is created here, so that it can be locked before SQLite sees it; O_EXCL never
  // follows a link, so a link planted meanwhile is not followed into creating its target.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  struct stat st {};
  if (fd < 0 && ::lstat(path.c_str(), &st) == 0) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) why = std::strerror(errno);
  return fd;
}

}  // namespace

std::shared_ptr<PrefFileLock> PrefFileLock::acquire(const std::string& path, Outcome& outcome,
                                                    std::string& why) {
  // A file this process already holds is shared without opening it again: closing a second
  // descriptor would end the record locks SQLite holds on it through the first store.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    auto it =
        held().find({static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
    if (it != held().end())
      if (auto shared = it->second.lock()) {
        outcome = Outcome::Locked;
        return shared;
      }
  }
  int fd = openForLock(path, why);
  if (fd < 0) {
    outcome = Outcome::Failed;
    return nullptr;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    outcome = Outcome::NotRegular;
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      outcome = Outcome::Busy;
      why = "another game is using it";
    } else {
      outcome = Outcome::Failed;
      why = std::strerror(err);
    }
    return nullptr;
  }
  FileId id{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  std::shared_ptr<PrefFileLock> lock(new PrefFileLock(fd, id.first, id.second));
  held()[id] = lock;
  outcome = Outcome::Locked;
  return lock;
}

PrefFileLock::~PrefFileLock() {
  auto it = held().find({dev_, ino_});
  if (it != held().end() && it->second.expired()) held().erase(it);
  ::close(fd_);
}

}  // namespace tx

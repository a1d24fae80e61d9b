// What the store does when the file is fine but the disk, the folder or another game is not: the
// player's file is never set aside for it, and paths that are not files are refused untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/FaultyVfs.h"

namespace fs = std::filesystem;
using tx::LogCapture;
using tx::LogLevel;
using tx::PrefStore;

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of a folder with its size and a digest of its bytes: what "left as it was" means.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Special files are never opened, since reading a FIFO without a writer would block. The check
    // follows links, so a link to a regular file is described by its target's bytes.
    std::string bytes = e.is_regular_file() ? readFile(e.path()) : "<not a file>";
    // Keyed by name in a sorted map, so two snapshots compare equal whatever order the folder is
    // listed in. Subfolders are not entered.
    files[e.path().filename().string()] =
        std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

class PrefStoreFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    // Process id and counter together give each test its own folder, also when several test
    // processes run side by side.
    dir_ = fs::temp_directory_path() /
           ("tarvix-prefs-faults-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "prefs.db").string();
  }
  void TearDown() override {
    PrefStore::close();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A played save, closed cleanly.
  void writeSave() {
    // Destroyed when the function returns, so the file is closed before a test installs its
    // faults.
    PrefStore store(file_);
    ASSERT_TRUE(store.persistent());
    store.setInt("STR_COINS", 4321);
    store.setString("STR_MAPLOCKED1", "false");
  }

  fs::path dir_;
  std::string file_;
};

struct Fault {
  const char* name;
  FaultyVfs::Faults faults;
  bool valuesReadable;  // whether anything can be read at all
};

class PrefStoreUnwritableTest : public PrefStoreFaultsTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(PrefStoreUnwritableTest, AHealthyFileIsLeftAloneAndReadAsFarAsPossible) {
  writeSave();
  const auto before = snapshot(dir_);
  {
    // Declared before the store, so it is destroyed after it: the store closes its file while the
    // faulty VFS is still there.
    FaultyVfs vfs(GetParam().faults);
    LogCapture log;
    PrefStore store(file_);
    // A refusal and a save problem are two separate states. A healthy file on a bad disk gives
    // only the second, which names the file.
    EXPECT_TRUE(store.refusal().empty()) << store.refusal();
    EXPECT_FALSE(store.persistent());
    EXPECT_NE(store.saveProblem().find(file_), std::string::npos) << store.saveProblem();
    EXPECT_TRUE(log.contains(LogLevel::Error, file_));
    if (GetParam().valuesReadable) {
      EXPECT_EQ(store.getInt("STR_COINS"), 4321);  // the player's progress is shown
      EXPECT_EQ(store.getString("STR_MAPLOCKED1"), "false");
    } else {
      EXPECT_EQ(store.size(), 0u);
    }
    // The run goes on with what it has; the player is told once.
    EXPECT_FALSE(store.setInt("STR_COINS", 1));
    EXPECT_EQ(store.getInt("STR_COINS"), 1);
    EXPECT_TRUE(store.takeSaveProblemNotice());
    EXPECT_FALSE(store.takeSaveProblemNotice());
    EXPECT_FALSE(store.save());
  }
  // Compared before the next store is opened, because that one has a working VFS and may write to
  // the folder.
  EXPECT_EQ(snapshot(dir_), before) << "the file was changed, moved or joined by another";
  PrefStore store(file_);
  EXPECT_EQ(store.getInt("STR_COINS"), 4321);
  EXPECT_TRUE(store.saveProblem().empty());
}

// The openReadWrite cases still allow a read-only open, so the values can be read. The openAny
// cases fail that one too, which leaves the store empty.
INSTANTIATE_TEST_SUITE_P(
    Faults, PrefStoreUnwritableTest,
    ::testing::Values(Fault{"IoErrorOpeningForWrite", {.openReadWrite = SQLITE_IOERR}, true},
                      Fault{"CannotOpenForWrite", {.openReadWrite = SQLITE_CANTOPEN}, true},
                      Fault{"PermissionDenied", {.openReadWrite = SQLITE_PERM}, true},
                      Fault{"ReadOnlyFile", {.readOnlyFile = true}, true},
                      Fault{"ReadOnlyFolder", {.readOnlyFolder = true}, true},
                      Fault{"CannotOpenAtAll", {.openAny = SQLITE_CANTOPEN}, false},
                      Fault{"IoErrorOnEveryOpen", {.openAny = SQLITE_IOERR}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreFaultsTest, AFailingDiskDuringPlayKeepsTheFileAndTellsOnce) {
  for (int error : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    // Run again for each error code, so both start from a saved 4321.
    writeSave();
    {
      // With 0 writes allowed, the first one already fails.
      FaultyVfs vfs({.writesBeforeFailure = 0, .writeError = error});
      LogCapture log;
      PrefStore store(file_);
      // The save already exists, so the store counts as persistent at first, and the trouble only
      // shows with the first set.
      ASSERT_TRUE(store.persistent()) << "opening needs no write";
      EXPECT_FALSE(store.takeSaveProblemNotice());
      EXPECT_FALSE(store.setInt("STR_COINS", 9999));
      EXPECT_EQ(store.getInt("STR_COINS"), 9999);  // the run stays consistent with itself
      EXPECT_FALSE(store.saveProblem().empty());
      EXPECT_TRUE(log.contains(LogLevel::Error, "STR_COINS"));
      EXPECT_TRUE(store.takeSaveProblemNotice());
      EXPECT_FALSE(store.setInt("STR_NOS", 3));
      EXPECT_FALSE(store.takeSaveProblemNotice()) << "told twice";
    }
    LogCapture log;
    PrefStore store(file_);
    // The 9999 lived only in memory; the file still has the last value that was saved.
    EXPECT_EQ(store.getInt("STR_COINS"), 4321) << sqlite3_errstr(error);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    // A full disk must not be taken for a damaged file, so no `.corrupt-1` file may appear beside
    // the save.
    EXPECT_FALSE(fs::exists(file_ + ".corrupt-1"));
  }
}

TEST_F(PrefStoreFaultsTest, AFreshFileOnAFullDiskRunsOnDefaults) {
  // There is no earlier save here. A new file has to be written before it can be used, so the
  // fault already strikes while the store opens, unlike in the test above.
  FaultyVfs vfs({.writesBeforeFailure = 0});
  PrefStore store(file_);
  EXPECT_FALSE(store.persistent());
  EXPECT_FALSE(store.saveProblem().empty());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(fs::exists(file_ + ".corrupt-1"));
}

// A path of some other kind: its name in the folder, the words the refusal must contain, and a
// function that creates it and returns false if the system does not allow it.
struct NotAFile {
  const char* name;
  const char* said;
  bool (*make)(const fs::path&);
};

class PrefStoreNotAFileTest : public PrefStoreFaultsTest, public ::testing::WithParamInterface<NotAFile> {};

// Paths that are not regular files are never opened, renamed, replaced or written beside.
TEST_P(PrefStoreNotAFileTest, IsRefusedAndLeftUntouched) {
  fs::path path = dir_ / GetParam().name;
  // Making a device node usually needs privileges, so that case is skipped where they are missing.
  if (!GetParam().make(path)) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  struct stat before {};
  // lstat describes a link itself and not its target, so a replaced link would be noticed, and a
  // dangling one does not fail.
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  const auto folder = snapshot(dir_);
  {
    LogCapture log;
    PrefStore store(path.string());
    EXPECT_NE(store.refusal().find(path.string()), std::string::npos) << store.refusal();
    EXPECT_NE(store.refusal().find(GetParam().said), std::string::npos) << store.refusal();
    EXPECT_TRUE(log.contains(LogLevel::Error, path.string()));
    EXPECT_FALSE(store.persistent());
    // The result does not matter here; the call is made so that the checks below would catch a
    // write to the path or beside it.
    store.setInt("k", 1);
    EXPECT_FALSE(store.save());
  }
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  // The mode covers the file type and permissions, the inode shows that it is still the same entry
  // and not a new one of the same kind, and st_rdev keeps the device number.
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  EXPECT_EQ(snapshot(dir_), folder);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "the link's target was created";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PrefStoreNotAFileTest,
    ::testing::Values(
        NotAFile{"Fifo", "FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
        // The same device as /dev/null, in our own folder: a mistake here can never reach the real one.
        NotAFile{"Device", "character device",
                 [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        NotAFile{"DanglingLink", "link to nothing",
                 [](const fs::path& p) {
                   // The target's parent folder is missing as well, so a store that creates
                   // folders on the way would be caught by the "nowhere" check.
                   fs::create_symlink(p.parent_path() / "nowhere" / "prefs.db", p);
                   return true;
                 }},
        NotAFile{"LinkToAFolder", "link to a folder",
                 [](const fs::path& p) {
                   fs::create_directory(p.parent_path() / "target-folder");
                   fs::create_symlink(p.parent_path() / "target-folder", p);
                   return true;
                 }},
        NotAFile{"Folder", "folder",
                 [](const fs::path& p) {
                   fs::create_directories(p / "photos");
                   return true;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreFaultsTest, ALinkToARegularFileIsUsedAndADamagedTargetLeftInPlace) {
  fs::create_directories(dir_ / "elsewhere");
  const fs::path target = dir_ / "elsewhere" / "real.db";
  const fs::path link = dir_ / "prefs.db";
  fs::create_symlink(target, link);
  {
    // The temporary stream closes at the end of this statement, so the target exists before the
    // store opens. Without it the link would point to nothing, which is refused.
    std::ofstream(target) << "";  // an empty file is a fresh store
    PrefStore store(link.string());
    ASSERT_TRUE(store.persistent()) << store.refusal() << store.saveProblem();
    store.setInt("STR_COINS", 77);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  // The value is read through the target's own path, which shows that the set went through the
  // link. The temporary store is gone after this statement, before the file is overwritten below.
  EXPECT_EQ(PrefStore(target.string()).getInt("STR_COINS"), 77);

  std::ofstream(target, std::ios::trunc) << "not a database, but somebody's file";
  // A snapshot covers one folder only, so the link's folder and the target's folder are both
  // recorded; a moved or added file could turn up in either.
  const auto top = snapshot(dir_);
  const auto elsewhere = snapshot(dir_ / "elsewhere");
  {
    PrefStore store(link.string());
    EXPECT_TRUE(store.refusal().empty());
    // The damaged target is not refused outright: the store runs empty and gives the link as part
    // of its save problem.
    EXPECT_NE(store.saveProblem().find("link"), std::string::npos) << store.saveProblem();
    EXPECT_EQ(store.size(), 0u);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(snapshot(dir_), top);
  EXPECT_EQ(snapshot(dir_ / "elsewhere"), elsewhere);
}

// A second game on the same file would keep its own copy of the values and undo the first's sets.
// The first holds the file in a child process; a pipe says when it has it, and SIGKILL ends it.
TEST_F(PrefStoreFaultsTest, ASecondGameIsKeptOutUntilTheFirstDies) {
  // Two pipes: the child reports through ready, and hold keeps it waiting for as long as the
  // parent has the write end open.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // Without this the child would keep a write end of the pipe it reads from, and would never see
    // its end.
    close(hold[1]);
    // Opened after the fork, so the file and its lock belong to the child alone.
    PrefStore store(file_);
    char ok = store.persistent() && store.setInt("STR_COINS", 600) ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(3);
    char c;
    // Blocks until the write end is closed. If the parent stops early and exits, that closes it
    // too, so the child is not left behind.
    while (read(hold[0], &c, 1) > 0) {
    }
    // Leaves without running the test framework's exit code a second time in the child.
    _exit(0);
  }
  // With the parent's write end closed, a child that dies before reporting makes the read below
  // return 0 instead of blocking.
  close(ready[1]);
  close(hold[0]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  {
    LogCapture log;
    PrefStore second(file_);
    EXPECT_NE(second.refusal().find(file_), std::string::npos) << second.refusal();
    EXPECT_NE(second.refusal().find("another game is using it"), std::string::npos) << second.refusal();
    EXPECT_FALSE(second.persistent());
    EXPECT_EQ(second.size(), 0u);
    // Must not reach the file: the last check finds the first game's 600 and not 300.
    second.setInt("STR_COINS", 300);
  }
  // SIGKILL cannot be handled, so the child's store gets no chance to close or to clean up.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone, since kill returns before that and the lock might still
  // be held.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(ready[0]);
  close(hold[1]);

  // The kernel dropped the lock with the killed process: no stale lock.
  PrefStore after(file_);
  EXPECT_TRUE(after.refusal().empty()) << after.refusal();
  EXPECT_TRUE(after.persistent());
  EXPECT_EQ(after.getInt("STR_COINS"), 600);
}

}  // namespace

/*
 * Exercises a key-value preference store kept in an SQLite file: what survives a reopen, what
 * readers get for absent or differently typed keys, and what happens to damaged, foreign or partly
 * unreadable files. The fixture gives each test its own folder and database path. Several tests
 * write through one store, let it go out of scope and open a second on the same path, so their
 * assertions see the file and not memory. Damage is done outside the store, by plain file writes
 * or direct SQL, and each log capture is created before the store whose messages it checks.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace fs = std::filesystem;
using tx::LogCapture;
using tx::LogLevel;
using tx::PrefStore;
using tx::PrefType;

namespace {

// A file that can't be opened reads as an empty string, just like an empty file, so callers that
// care check for existence separately.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a database file outside the store, to build damaged or foreign files.
void rawSql(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  // The message is copied before SQLite frees it, and the database is closed before the assertion,
  // which returns from this helper on failure. The calling test still carries on after that
  // return.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus counter keeps folders apart between tests of one run and between runs going
    // on at the same time.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("tarvix-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "prefs.db").string();
  }
  void TearDown() override {
    // The process-wide store outlives a test body, so it is closed before its folder is deleted.
    // Cleanup uses the error-code overload and can't throw.
    PrefStore::close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(PrefStoreTest, TypedValuesSurviveReopenExactly) {
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  const std::string nul("a\0b", 3);
  // The quote and bracket would end the literal if a key or value were pasted into SQL text. It is
  // stored as both.
  const std::string hostile = "x'); DELETE FROM prefs; --";
  {
    PrefStore store(file_);
    ASSERT_TRUE(store.persistent());
    EXPECT_TRUE(store.setInt("min", INT32_MIN));
    EXPECT_TRUE(store.setInt("max", INT32_MAX));
    EXPECT_TRUE(store.setFloat("tenth", 0.1f));
    EXPECT_TRUE(store.setFloat("negzero", -0.0f));
    EXPECT_TRUE(store.setFloat("inf", INFINITY));
    EXPECT_TRUE(store.setFloat("nan", NAN));
    EXPECT_TRUE(store.setString("text", "没有足够的金币"));
    EXPECT_TRUE(store.setString("empty", ""));
    EXPECT_TRUE(store.setString("nul", nul));
    EXPECT_TRUE(store.setString(hostile, hostile));
    EXPECT_TRUE(store.setInt("", 5));
    EXPECT_TRUE(store.setInt("over", 1));
    EXPECT_TRUE(store.setInt("over", 2));
  }
  PrefStore store(file_);
  // Thirteen writes above, but "over" is written twice, which leaves 12 keys. The empty key counts
  // as one of them.
  EXPECT_EQ(store.size(), 12u);
  EXPECT_EQ(store.getInt("min"), INT32_MIN);
  EXPECT_EQ(store.getInt("max"), INT32_MAX);
  EXPECT_EQ(store.getFloat("tenth"), 0.1f);
  // -0.0f == 0.0f is true, so only the sign bit shows that the sign was kept. NaN likewise needs
  // isnan, as it never equals itself.
  EXPECT_TRUE(std::signbit(store.getFloat("negzero")));
  EXPECT_EQ(store.getFloat("inf"), INFINITY);
  EXPECT_TRUE(std::isnan(store.getFloat("nan")));
  EXPECT_EQ(store.getString("text"), "没有足够的金币");
  EXPECT_TRUE(store.hasKey("empty"));
  EXPECT_EQ(store.getString("empty", "default"), "");
  EXPECT_EQ(store.getString("nul"), nul);
  EXPECT_EQ(store.getString(hostile), hostile);
  EXPECT_EQ(store.getInt(""), 5);
  EXPECT_EQ(store.getInt("over"), 2);
}

TEST_F(PrefStoreTest, AbsentKeyAndTypeMismatchGiveTheReadersDefault) {
  PrefStore store(file_);
  EXPECT_FALSE(store.hasKey("none"));
  EXPECT_EQ(store.getInt("none"), 0);
  EXPECT_EQ(store.getInt("none", 7), 7);
  EXPECT_EQ(store.getFloat("none"), 0.0f);
  EXPECT_EQ(store.getFloat("none", 2.5f), 2.5f);
  EXPECT_EQ(store.getString("none"), "");
  EXPECT_EQ(store.getString("none", "d"), "d");
  EXPECT_FALSE(store.typeOf("none").has_value());

  store.setInt("i", 3);
  store.setFloat("f", 3.0f);
  store.setString("s", "3");
  // Nothing is converted: integer 3 read as a float gives the default -1, not 3. The defaults
  // passed here differ from 3, so a conversion would show.
  EXPECT_EQ(store.getFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store.getString("i", "d"), "d");
  EXPECT_EQ(store.getInt("f", -1), -1);
  EXPECT_EQ(store.getString("f"), "");
  EXPECT_EQ(store.getInt("s"), 0);
  EXPECT_EQ(store.getFloat("s", 9.0f), 9.0f);
  EXPECT_TRUE(store.hasKey("i") && store.hasKey("f") && store.hasKey("s"));

  // Writing another type replaces the value and its type, also in the file.
  store.setString("i", "now text");
  EXPECT_EQ(store.typeOf("i"), PrefType::String);
  EXPECT_EQ(store.getInt("i", -1), -1);
  // The first store is still open here, so the new type and value must already be in the file
  // without waiting for it to close.
  PrefStore reopened(file_);
  EXPECT_EQ(reopened.typeOf("i"), PrefType::String);
  EXPECT_EQ(reopened.getString("i"), "now text");
}

TEST_F(PrefStoreTest, DeletesReachTheFile) {
  {
    PrefStore store(file_);
    for (const char* k : {"a", "b", "c"}) store.setInt(k, 1);
    EXPECT_TRUE(store.deleteKey("b"));
    // Deleting an absent key counts as success.
    EXPECT_TRUE(store.deleteKey("never-there"));
    EXPECT_FALSE(store.hasKey("b"));
  }
  {
    PrefStore store(file_);
    EXPECT_TRUE(store.hasKey("a"));
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_TRUE(store.deleteAll());
    EXPECT_EQ(store.size(), 0u);
    store.setInt("after", 4);
  }
  PrefStore store(file_);
  EXPECT_EQ(store.all(), nlohmann::json({{"after", 4}}));
}

TEST_F(PrefStoreTest, AllShowsEveryKeyWithItsType) {
  PrefStore store(file_);
  store.setInt("STR_COINS", 500);
  store.setFloat("STR_MUSIC_VOLUME", 0.1f);
  store.setFloat("whole", 2.0f);
  store.setString("Mute", "false");
  nlohmann::json all = store.all();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(all["STR_COINS"].is_number_integer());
  EXPECT_EQ(all["STR_COINS"], 500);
  EXPECT_TRUE(all["STR_MUSIC_VOLUME"].is_number_float());
  // 0.1f simply widened to double would print as 0.10000000149011612, so this needs the shortest
  // decimal for the float. The next check keeps a whole float distinct from the integer 2.
  EXPECT_EQ(all["STR_MUSIC_VOLUME"].dump(), "0.1");
  EXPECT_EQ(all["whole"].dump(), "2.0");
  EXPECT_EQ(all["Mute"], "false");
}

// A case name and the function that builds the file. It is a plain function pointer, so the
// lambdas below can't capture, and the name ends up in the test name, where only letters, digits
// and underscores fit.
struct BadFile {
  const char* name;
  void (*make)(const fs::path&);
};

class PrefStoreBadFileTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefStoreBadFileTest, IsMovedAsideAndTheStoreStartsOnDefaults) {
  GetParam().make(file_);
  // Taken before the store touches the file, to compare with the copy moved aside.
  const std::string original = readFile(file_);
  const std::string aside = file_ + ".corrupt-1";
  {
    LogCapture log;
    PrefStore store(file_);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.getInt("STR_COINS", 300), 300);
    EXPECT_TRUE(log.contains(LogLevel::Error, file_));
    EXPECT_TRUE(log.contains(LogLevel::Error, aside));
    // Goes into the replacement file; the second store below must read it back without logging an
    // error.
    store.setInt("STR_COINS", 42);
  }
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_TRUE(readFile(aside) == original) << "the file moved aside was changed";

  LogCapture log;
  PrefStore store(file_);
  EXPECT_EQ(store.getInt("STR_COINS"), 42);
  EXPECT_EQ(log.count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefStoreBadFileTest,
    ::testing::Values(
        BadFile{"Garbage",
                [](const fs::path& p) { writeFile(p, std::string(4096, '\x5a') + "not a database"); }},
        BadFile{"DamagedDatabase",
                [](const fs::path& p) {
                  // The page size has to be set before the first table is created. With 512-byte
                  // pages the 4000-byte blob spreads over several pages.
                  rawSql(p,
                         "PRAGMA page_size=512; CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(4000));");
                  std::string bytes = readFile(p);
                  // The first 100 bytes are the SQLite header and stay intact, so the file still
                  // looks like a database while everything after it is overwritten.
                  for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
                  writeFile(p, bytes);
                }},
        BadFile{"ForeignDatabase",
                [](const fs::path& p) { rawSql(p, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
        BadFile{
            "OtherVersion",
            [](const fs::path& p) {
              rawSql(
                  p,
                  "CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, value); PRAGMA user_version=7;");
            }},
        BadFile{"OtherColumns",
                [](const fs::path& p) {
                  rawSql(p, "CREATE TABLE prefs (k TEXT, v TEXT); PRAGMA user_version=1;");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, EarlierCorruptCopiesAreNeverOverwritten) {
  writeFile(file_, "first garbage");
  // Takes the first free name in advance, so the new garbage has to go to ".corrupt-2".
  writeFile(file_ + ".corrupt-1", "kept from before");
  LogCapture log;
  { PrefStore store(file_); }
  EXPECT_TRUE(log.contains(LogLevel::Error, file_ + ".corrupt-2"));
  EXPECT_EQ(readFile(file_ + ".corrupt-1"), "kept from before");
  EXPECT_EQ(readFile(file_ + ".corrupt-2"), "first garbage");
}

TEST_F(PrefStoreTest, AFolderIsNeverMovedAside) {
  fs::create_directories(dir_ / "home" / "photos");
  LogCapture log;
  PrefStore store((dir_ / "home").string());
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(log.contains(LogLevel::Error, "is a folder"));
  EXPECT_TRUE(fs::is_directory(dir_ / "home" / "photos"));
  EXPECT_FALSE(fs::exists(dir_ / "home.corrupt-1"));
  store.setInt("k", 1);  // still usable for the run
  EXPECT_EQ(store.getInt("k"), 1);
  // Saving fails because a file was asked for and can't be used. The store without a file in
  // ProcessWideStore reports success instead.
  EXPECT_FALSE(store.save());
}

TEST_F(PrefStoreTest, AnUnreadableRowIsSkippedAndTheRestKept) {
  { PrefStore(file_).setInt("good", 9); }
  // The first row pairs type 0 with text, the second has type 5. Both must be skipped one by one,
  // without the whole file being moved aside.
  rawSql(file_, "INSERT INTO prefs VALUES ('bad', 0, 'not a number'), ('odd', 5, 1);");
  LogCapture log;
  PrefStore store(file_);
  EXPECT_EQ(store.getInt("good"), 9);
  EXPECT_FALSE(store.hasKey("bad"));
  EXPECT_FALSE(store.hasKey("odd"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "\"bad\""));
  EXPECT_TRUE(log.contains(LogLevel::Error, "\"odd\""));
  EXPECT_FALSE(fs::exists(file_ + ".corrupt-1"));
}

TEST_F(PrefStoreTest, ProcessWideStore) {
  const std::string nested = (dir_ / "a" / "b" / "prefs.db").string();
  PrefStore& opened = PrefStore::open(nested);
  EXPECT_EQ(&PrefStore::get(), &opened);
  EXPECT_TRUE(opened.persistent());
  EXPECT_EQ(opened.path(), nested);
  PrefStore::get().setInt("k", 11);
  EXPECT_TRUE(PrefStore::get().save());
  EXPECT_EQ(PrefStore::open(nested).getInt("k"), 11);  // reopening the same file

  PrefStore::close();
  LogCapture log;
  // With no store open, get() still returns a usable one, kept in memory only and announced by a
  // warning.
  PrefStore& fallback = PrefStore::get();
  EXPECT_FALSE(fallback.persistent());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no preference file"));
  EXPECT_TRUE(fallback.save());
  EXPECT_FALSE(PrefStore::openInMemory().persistent());
  EXPECT_FALSE(PrefStore::get().hasKey("k"));
}

TEST_F(PrefStoreTest, DefaultPathFollowsTheUsersDataFolder) {
  // Copies the value, since a later setenv may invalidate the pointer from getenv. An unset
  // variable stays distinct from an empty one.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  auto xdg = saved("XDG_DATA_HOME");
  auto home = saved("HOME");

  setenv("HOME", "/home/racer", 1);
  setenv("XDG_DATA_HOME", "/data/racer", 1);
  EXPECT_EQ(PrefStore::defaultPath(), "/data/racer/tarvix/prefs.db");
  // A relative XDG_DATA_HOME is ignored, giving the same path under HOME as when it is unset.
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  EXPECT_EQ(PrefStore::defaultPath(), "/home/racer/.local/share/tarvix/prefs.db");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PrefStore::defaultPath(), "/home/racer/.local/share/tarvix/prefs.db");

  // The environment is shared by the whole process. The checks above are EXPECT, not ASSERT, so a
  // failure still gets here.
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

// A child process sets values one by one and reports each after its set returned; it is killed at an
// arbitrary point past K reports. Every reported value must be in the file afterwards.
TEST_F(PrefStoreTest, AKilledProcessLosesNothingItHadSet) {
  // Far more than the child can finish before the kill arrives; if it did finish, the signal check
  // below would fail.
  constexpr int kTotal = 1000000;
  constexpr int kKillAfter = 300;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    // Opened only after the fork, because an SQLite connection must not be carried into a child
    // process.
    PrefStore store(file_);
    for (int i = 0; i < kTotal; ++i) {
      // Alternates types: k3 holds the integer 21, k4 the text "4". The largest product, 999999 *
      // 7, fits an int.
      bool ok = (i % 2) ? store.setInt("k" + std::to_string(i), i * 7)
                        : store.setString("k" + std::to_string(i), std::to_string(i));
      // The index is reported only after its set returned. _exit skips the exit handlers and
      // buffers copied from the test program.
      if (!ok || write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
    }
    _exit(0);
  }
  // While the parent held its own write end, read would never see end of file after the child's
  // death.
  close(fds[1]);
  int last = -1;
  int value = 0;
  bool killed = false;
  while (read(fds[0], &value, sizeof value) == sizeof value) {
    EXPECT_EQ(value, last + 1);
    last = value;
    // Reports start at 0, so last + 1 is their count and the kill comes at value 299. Reading goes
    // on to drain reports already in the pipe.
    if (!killed && last + 1 >= kKillAfter) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to be killed, exit status " << status;
  ASSERT_GE(last + 1, kKillAfter);

  LogCapture log;
  PrefStore store(file_);
  EXPECT_EQ(log.count(LogLevel::Error), 0);
  int missing = 0;
  for (int i = 0; i <= last; ++i) {
    std::string key = "k" + std::to_string(i);
    bool good = (i % 2) ? store.getInt(key, -1) == i * 7 : store.getString(key) == std::to_string(i);
    // Adds one for each wrong or absent value, giving a single total instead of a failure per key.
    // The default -1 can't equal i * 7.
    missing += !good;
  }
  EXPECT_EQ(missing, 0) << "of " << last + 1 << " reported values";
}

}  // namespace

// Start-up as a player meets it: the preference file, the text tables and the first language.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTarvix.h"

// POSIX leaves this declaration to the program. start() hands it to the child, which is how the
// variables set by ScopedLocale reach the game.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// The locale variables as a test gives them (unset unless given), for the runs started while it lives.
class ScopedLocale {
 public:
  // Saves and clears the four variables before setting the given ones. Keys should be among
  // kNames, because the destructor clears no others.
  explicit ScopedLocale(const std::map<std::string, std::string>& locale) {
    for (const char* name : kNames) {
      if (const char* v = std::getenv(name)) saved_[name] = v;
      unsetenv(name);
    }
    for (const auto& [k, v] : locale) setenv(k.c_str(), v.c_str(), 1);
  }
  ~ScopedLocale() {
    // Clearing comes first so that a variable which was unset before the test ends up unset again,
    // not left at the test's value.
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  std::map<std::string, std::string> saved_;
};

// A running `tarvix` whose standard output comes through a pipe.
struct Running {
  pid_t pid = -1;
  FILE* out = nullptr;

  // Reads lines until one contains `what`; false at the end of the output.
  bool waitFor(const std::string& what) {
    char buf[65536];
    // Blocks until output arrives and uses up the lines it passes, so a second call sees only what
    // was printed after the first match.
    while (fgets(buf, sizeof buf, out))
      if (std::string(buf).find(what) != std::string::npos) return true;
    return false;
  }
  // SIGKILL cannot be caught, so the game gets no chance to save or tidy up. Waiting for it reaps
  // the process and makes sure it has ended before the caller goes on. The raw wait status is
  // returned, to be read with WIFSIGNALED and its relatives.
  int kill() {
    ::kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    fclose(out);
    return st;
  }
};

// Launches the game with its output on a pipe, and its input and error output on /dev/null. A
// failure leaves pid at -1, which callers must check before using the result.
Running start(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  // The child has no use for the reading end, and holding it would keep the pipe open even after
  // the test had closed its own.
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<std::string> argv{TARVIX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers lead into the strings of argv, so argv must not change from here until the
  // spawn. The null that follows ends the list.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  Running r;
  if (posix_spawn(&r.pid, TARVIX_BINARY, &fa, nullptr, cargv.data(), environ) != 0) r.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  // Were the parent to keep the writing end, reading would never reach the end of the output and
  // waitFor could hang after the game had exited.
  close(fds[1]);
  r.out = fdopen(fds[0], "r");
  return r;
}

TarvixRun runWithLocale(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& locale) {
  std::vector<std::string> env;
  // All four names are passed each time, empty when the test gives no value, so the locale of the
  // machine running the tests does not decide the outcome.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
    auto it = locale.find(name);
    env.push_back(std::string(name) + "=" + (it == locale.end() ? "" : it->second));
  }
  return runTarvix(args, env);
}

nlohmann::json printedPrefs(const std::string& out) {
  std::string line, prefs;
  std::istringstream in(out);
  while (std::getline(in, line))
    if (line.rfind("{\"event\"", 0) != 0 && !line.empty()) prefs = line;
  // With exceptions turned off, text that is not JSON gives a discarded value instead of throwing
  // from the parser.
  return nlohmann::json::parse(prefs, nullptr, false);
}

const std::map<std::string, std::string> kNoLocale;

// One kind of path that must be refused. The name serves as both file name and test suffix, so it
// has to stay alphanumeric for GoogleTest; said is a phrase the error must contain.
struct NotAFile {
  const char* name;
  const char* said;
  bool (*make)(const fs::path&);
};

class BootNotAFileTest : public ::testing::TestWithParam<NotAFile> {};

// `--prefs /dev/null` as root must leave the device alone; the device here is a node of our own
// with the same numbers as /dev/null, so that a fault can never reach the machine's.
TEST_P(BootNotAFileTest, APreferencePathThatIsNotAFileIsRefusedUntouched) {
  fs::path dir = makeTempDir("boot-notafile");
  fs::path path = dir / GetParam().name;
  // Making a device node usually needs root, so a refusal skips the case instead of failing it.
  if (!GetParam().make(path)) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  struct stat before {};
  // lstat looks at the entry itself. For the dangling link, stat would follow it and fail.
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  TarvixRun r = runWithLocale({"--headless", "--frames", "3", "--prefs", path.string()}, kNoLocale);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(path.string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("\"scene\""), std::string::npos) << "the game started";
  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // A file deleted and made anew under the same name would normally show another inode, even with
  // the same mode.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e.path().filename().string());
  // The dangling link points into a folder "gone" in this same directory, so creating its target
  // would show up here too.
  EXPECT_EQ(entries, std::vector<std::string>{GetParam().name}) << "something was made beside it";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BootNotAFileTest,
    ::testing::Values(
        NotAFile{"null", "character device",
                 [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        NotAFile{"fifo", "FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        NotAFile{"dangling", "link to nothing",
                 [](const fs::path& p) {
                   // This overload throws on failure, so reaching the return means the link
                   // exists.
                   fs::create_symlink(p.parent_path() / "gone" / "prefs.db", p);
                   return true;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Two games on one file would each keep their own copy and undo the other's rewards.
TEST(Boot, ASecondGameOnTheSameFileIsRefusedWhileTheFirstRuns) {
  std::string dir = makeTempDir("boot-lock");
  std::string prefs = dir + "/prefs.db";
  Running first;
  {
    // start() takes no locale of its own, so the environment is changed around it. The child has
    // its copy once spawned, and the old values can come back at the end of the block.
    ScopedLocale scoped(kNoLocale);
    // No --frames limit is given, so that the game still holds the file when the second one
    // starts.
    first = start({"--headless", "--prefs", prefs});
  }
  // The test must stop here if the spawn failed, because a SIGKILL sent to pid -1 goes to every
  // process the user may signal.
  ASSERT_GT(first.pid, 0);
  // The store is open before the first scene loads.
  ASSERT_TRUE(first.waitFor("\"event\":\"scene\""));

  TarvixRun second = runWithLocale({"--headless", "--frames", "3", "--prefs", prefs}, kNoLocale);
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find(prefs), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("another game is using it"), std::string::npos) << second.err;
  EXPECT_EQ(second.out.find("\"scene\""), std::string::npos);

  // Killed, the first leaves no lock behind.
  int st = first.kill();
  EXPECT_TRUE(WIFSIGNALED(st));
  TarvixRun third =
      runWithLocale({"--headless", "--frames", "3", "--prefs", prefs, "--print-prefs"}, kNoLocale);
  ASSERT_EQ(third.status, 0) << third.err;
  // The first and third starts are counted and the refused second is not, or this would be 3.
  EXPECT_EQ(printedPrefs(third.out)["STR_START"], 2);  // the killed game's start was kept
  fs::remove_all(dir);
}

// The first three cases add one variable at a time to show which wins: LANG alone gives 2,
// LC_MESSAGES overrides it with 5, and LC_ALL overrides both with 8.
TEST(Boot, TheFirstStartSpeaksTheDesktopsLanguageAndTheStoredChoiceStays) {
  struct Case {
    std::map<std::string, std::string> locale;
    int language;
  } cases[] = {
      {{{"LANG", "fr_FR.UTF-8"}}, 2},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, 5},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}}, 8},
      {{{"LANG", "sv_SE.UTF-8"}}, 1},  // no Swedish column: the default
      {{{"LANG", "C.UTF-8"}}, 1},
  };
  for (const auto& c : cases) {
    // Each case gets a new folder, since a language stored by the case before would hide the
    // effect of the locale.
    std::string dir = makeTempDir("boot-lang");
    std::string prefs = dir + "/prefs.db";
    TarvixRun fresh =
        runWithLocale({"--headless", "--frames", "2", "--prefs", prefs, "--print-prefs"}, c.locale);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(printedPrefs(fresh.out)["STR_LANGUAGE"], c.language) << c.locale.begin()->second;
    // The next start on an English desktop keeps the language the store holds.
    TarvixRun later = runWithLocale({"--headless", "--frames", "2", "--prefs", prefs, "--print-prefs"},
                                    {{"LANG", "en_US.UTF-8"}});
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(printedPrefs(later.out)["STR_LANGUAGE"], c.language);
    fs::remove_all(dir);
  }
}

// Assets whose text tables can be broken: the data folder copied, everything else linked.
std::string assetsWithOwnData() {
  // Tests may edit the copied tables without touching the real assets, and fs::remove_all later
  // deletes the links, not what they point to.
  fs::path dir = makeTempDir("boot-assets");
  for (const auto& e : fs::directory_iterator(TARVIX_ASSETS_DIR)) {
    if (e.path().filename() == "data")
      fs::copy(e.path(), dir / "data", fs::copy_options::recursive);
    else
      fs::create_symlink(e.path(), dir / e.path().filename());
  }
  return dir.string();
}

TEST(Boot, ABrokenTextTableIsRefusedWithItsFileRowAndColumn) {
  // Each case damages one table in its own way: a value of the wrong type, a missing last row, and
  // a missing column. The strings in said must all appear in the error.
  struct Case {
    const char* table;
    std::function<void(nlohmann::json&)> change;
    std::vector<std::string> said;
  } cases[] = {
      {"LanguageSheetSerializableSet",
       [](nlohmann::json& j) { j["Languages"][12]["Japanese"] = 3; },
       {"LanguageSheetSerializableSet.json", "row 12", "Japanese"}},
      {"LanguageSheetSerializableSet",
       [](nlohmann::json& j) { j["Languages"].erase(j["Languages"].size() - 1); },
       {"LanguageSheetSerializableSet.json", "no row for TextTag"}},
      {"DynamicLanguageSheetSerializableSet",
       [](nlohmann::json& j) { j["DynamicLanguages"][4].erase("Russian"); },
       {"DynamicLanguageSheetSerializableSet.json", "row 4", "Russian"}},
  };
  for (const auto& c : cases) {
    std::string assets = assetsWithOwnData();
    std::string file = assets + "/data/" + c.table + ".json";
    // The reading stream is a temporary that closes at the end of this statement, before the same
    // path is opened for truncation below.
    auto j = nlohmann::json::parse(std::ifstream(file));
    c.change(j);
    // This temporary also closes at once, so the whole table is on disk before the game starts.
    std::ofstream(file, std::ios::trunc) << j.dump();
    TarvixRun r = runWithLocale(
        {"--headless", "--frames", "5", "--assets", assets, "--prefs", assets + "/p.db"}, kNoLocale);
    EXPECT_EQ(r.status, 2) << c.table;
    for (const auto& part : c.said)
      EXPECT_NE(r.err.find(part), std::string::npos) << part << " in: " << r.err;
    EXPECT_EQ(r.out.find("\"scene\""), std::string::npos) << "the game started";
    fs::remove_all(assets);
  }
}

// A store that cannot write its file runs on, and the garage tells the player so.
TEST(Boot, AGameThatCannotSaveTellsThePlayer) {
  std::string dir = makeTempDir("boot-unsaved");
  // A regular file in the place of a folder makes every path below it fail to open, even for root,
  // which permission bits would not do.
  std::ofstream(dir + "/file") << "a file where the folder should be";
  std::string script = dir + "/look.txt";
  std::ofstream(script) << "frames 3\n"
                           "expect active MessageCanvas/MessageWindow/TuSi true\n"
                           "expect text MessageCanvas/MessageWindow/TuSi/txtMessageTuSi "
                           "\"Progress can't be saved: changes made this session will be lost.\"\n";
  // An English locale is needed because the script compares the message word for word.
  TarvixRun r = runWithLocale({"--headless", "--prefs", dir + "/file/prefs.db", "--script", script},
                              {{"LANG", "en_GB.UTF-8"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("will not be saved"), std::string::npos) << "the log line";
  fs::remove_all(dir);
}

}  // namespace

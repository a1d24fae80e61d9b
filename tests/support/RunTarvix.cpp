/*
 * Launches the built binary with redirected streams, waits for it and returns its exit status and
 * output. Output goes to files in a temporary folder, so a long stdout or stderr cannot block the
 * child as a full pipe would.
 */
#include "tests/support/RunTarvix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace {
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

std::string makeTempDir(const std::string& tag) {
  static std::atomic<int> serial{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("tarvix-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  // A folder left by an earlier process with the same id is cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

TarvixRun runTarvix(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::string dir = makeTempDir("run");
  std::string outPath = dir + "/out", errPath = dir + "/err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv{TARVIX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // cargv points into the strings of argv, so argv must not change until the spawn is done.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // The '=' is kept in the name so that "LANG=" does not match "LANGUAGE=en".
  auto nameOf = [](std::string_view var) { return var.substr(0, var.find('=') + 1); };
  // Runs start from a known locale (the first start picks its language from it) unless a test says otherwise.
  std::vector<std::string> vars = env;
  for (const char* pinned : {"LANG=C.UTF-8", "LC_ALL=", "LC_MESSAGES="}) {
    bool given = false;
    for (const std::string& v : env) given |= nameOf(v) == nameOf(pinned);
    if (!given) vars.emplace_back(pinned);
  }
  // Inherited variables come last and are skipped when pinned or named in `env`, so none of them
  // competes with a value already in vars.
  for (char** e = environ; *e; ++e) {
    bool pinned = nameOf(*e) == "LANG=" || nameOf(*e) == "LC_ALL=" || nameOf(*e) == "LC_MESSAGES=";
    if (pinned) continue;
    bool replaced = false;
    for (const std::string& v : env) replaced |= nameOf(v) == nameOf(*e);
    if (!replaced) vars.emplace_back(*e);
  }
  std::vector<char*> cenv;
  for (auto& v : vars) cenv.push_back(v.data());
  cenv.push_back(nullptr);
  TarvixRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, TARVIX_BINARY, &fa, nullptr, cargv.data(), cenv.data()) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    // Death by a signal is reported the shell's way, so signal 9 gives 137. If the spawn fails,
    // status stays -1.
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  std::filesystem::remove_all(dir);
  return run;
}

std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ha = static_cast<bool>(std::getline(ia, la)), hb = static_cast<bool>(std::getline(ib, lb));
    // Both ran out with all lines equal though the strings differ, as with "a" and "a\n".
    if (!ha && !hb) return "the outputs differ only in their last newline";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(n) + ":\n  " + (ha ? la : "(none)") + "\n  " + (hb ? lb : "(none)");
  }
}

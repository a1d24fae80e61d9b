/*
 * Keeps one virtual X display for the whole test program, opens a window and renderer on it for
 * each test suite, and runs child programs with their output captured. Suite setup gets the
 * display first and points DISPLAY at it before opening the window. Without a display or window
 * the tests skip with the stored reason, while a renderer that won't start makes them fail.
 * Children write to files in a fresh temporary folder, which is read back and then removed.
 */
#include "tests/engine/render/GlFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tx::gl::test {

VirtualDisplay* sharedDisplay(std::string& why) {
  static std::unique_ptr<VirtualDisplay> display;
  static std::string failure;
  // A failure is remembered: later suites get null and the same reason without another attempt.
  if (!display && failure.empty()) {
    if (!VirtualDisplay::available()) {
      failure = "Xvfb is not installed (scripts/setup-deps installs it)";
    } else {
      auto d = std::make_unique<VirtualDisplay>();
      if (d->start(1280, 720, failure)) display = std::move(d);
    }
  }
  why = failure;
  return display.get();
}

std::unique_ptr<Window> GlTest::window;
std::unique_ptr<Renderer> GlTest::renderer;
std::string GlTest::skipReason;

void GlTest::SetUpTestSuite() {
  VirtualDisplay* d = sharedDisplay(skipReason);
  if (!d) return;
  ::setenv("DISPLAY", d->name().c_str(), 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  window = std::make_unique<Window>();
  WindowSettings s;
  s.width = 320;
  s.height = 180;
  s.vsync = false;
  s.resizable = false;
  std::string error;
  if (!window->open(s, error)) {
    skipReason = "no window on the virtual display: " + error;
    window.reset();
    return;
  }
  renderer = std::make_unique<Renderer>();
  if (!renderer->init(error)) {
    // The display works but the renderer does not: that is a failure, not a reason to skip.
    ADD_FAILURE() << "renderer: " << error;
    // With the window still set, SetUp doesn't skip, and its assertion on the renderer fails each
    // test.
    renderer.reset();
  }
}

void GlTest::TearDownTestSuite() {
  // Reverse order of creation: the renderer was initialised with the window open.
  renderer.reset();
  window.reset();
}

void GlTest::SetUp() {
  if (!window) GTEST_SKIP() << skipReason;
  ASSERT_TRUE(renderer);
}

std::string tempDir(const std::string& tag) {
  auto base =
      std::filesystem::temp_directory_path() / ("tarvix-render-" + tag + "-" + std::to_string(::getpid()));
  static int n = 0;
  auto dir = base.string() + "-" + std::to_string(++n);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

ChildRun runChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra) {
  ChildRun run;
  std::string dir = tempDir("child");
  std::string outPath = dir + "/out", errPath = dir + "/err";
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c".
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : extra) {
    if (v.empty())
      env.erase(k);
    else
      env[k] = v;
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  // These pointers refer into envStrings, which must not grow from here on, or they would dangle.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argsCopy = args;
  for (auto& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // posix_spawn doesn't search PATH, so the first argument must be a path. If spawning fails, the
  // status stays -1.
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by signal maps to 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  std::filesystem::remove_all(dir);
  return run;
}

}  // namespace tx::gl::test

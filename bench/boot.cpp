// Boot to the title screen, headless, as a player would wait for it: from starting a fresh process
// to the end of the first frame of the menu scene in which the title panel shows. Each iteration
// starts this program again as a child ("--boot-child <fd>"), which boots the game as
// `tarvix --headless` does (assets, preferences, tables, scenes), plays frames of 1/60 s until the
// title panel is up, and then writes one byte to the pipe the parent waits on. The time runs from
// just before the child is spawned to that byte; the child's exit is not counted.
//
// Counters: "frames" is the frame the title first showed in (1: the very first frame).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/screens/MenuView.h"

extern char** environ;

namespace {

constexpr int kMaxFrames = 600;

bool titleShown() {
  MenuView* menu = MenuView::Instance.get();
  return menu && menu->UIGameObject && menu->UIGameObject->activeInHierarchy();
}

// The child: boot, frames until the title shows, then report the frame number (0: never shown).
[[noreturn]] void bootChild(int fd, const char* prefsPath) {
  Options options;
  options.headless = true;
  options.prefsPath = prefsPath;
  std::string error;
  unsigned char frames = 0;
  if (bootGame(options, error) == 0) {
    for (int i = 1; i <= kMaxFrames; ++i) {
      tx::engine().frame(options.timeStep);
      if (titleShown()) {
        frames = static_cast<unsigned char>(i < 255 ? i : 255);
        break;
      }
    }
  }
  if (write(fd, &frames, 1) != 1) _exit(3);
  _exit(frames ? 0 : 2);  // the measured part is over: no teardown
}

void BM_BootToTitle(benchmark::State& state) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }
  self[n] = '\0';
  std::string dir = (std::filesystem::temp_directory_path() / "tarvix-bench-boot-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string prefs = dir + "/prefs.db";
  int lastFrames = 0;
  for (auto _ : state) {
    std::filesystem::remove(prefs);  // a first start every time, as after installing
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const std::string fdArg = std::to_string(fds[1]);
    char* argv[] = {self, const_cast<char*>("--boot-child"), const_cast<char*>(fdArg.c_str()),
                    const_cast<char*>(prefs.c_str()), nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addclose(&io, fds[0]);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);

    const auto t0 = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &io, nullptr, argv, environ);
    close(fds[1]);
    unsigned char frames = 0;
    const bool reported = spawned == 0 && read(fds[0], &frames, 1) == 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    close(fds[0]);
    posix_spawn_file_actions_destroy(&io);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    if (!reported || frames == 0) {
      state.SkipWithError("the child did not reach the title screen");
      break;
    }
    state.SetIterationTime(seconds);
    lastFrames = frames;
  }
  state.counters["frames"] = lastFrames;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToTitle)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--boot-child") == 0) bootChild(std::atoi(argv[2]), argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

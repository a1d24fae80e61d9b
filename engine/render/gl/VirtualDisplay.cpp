/*
 * Runs an Xvfb server as a child process and keeps its process id and display name. start launches
 * it, then waits on a pipe until the server reports its display number; stop ends it and clears
 * both. available only looks for the program and starts nothing.
 */
#include "engine/render/gl/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace tx::gl {

bool VirtualDisplay::available() {
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The comparison includes the end of the string, so an empty last entry is tried too; an empty
  // entry means the current directory.
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    std::filesystem::path candidate = std::filesystem::path(paths.substr(start, end - start)) / "Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool VirtualDisplay::start(int width, int height, std::string& error, int timeoutMs) {
  // Ends an earlier server first, since its process id is about to be overwritten.
  stop();
  int fds[2];
  if (::pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the server
  // The child inherits the write end under the same number, so it can be passed as plain text.
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must not change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  // The write end is closed here next: while this process held it, read would never report the end
  // of the pipe if the server died.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    // posix_spawnp returns its error code instead of setting errno.
    error = std::string("cannot start Xvfb: ") + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  // The server writes its display number once it is ready; it closes the pipe if it dies first.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (true) {
    // The timeout applies to each wait, not to the whole loop.
    int r = ::poll(&p, 1, timeoutMs);
    if (r <= 0) {
      error = r == 0 ? "Xvfb did not get ready in time" : std::string("poll: ") + std::strerror(errno);
      break;
    }
    char buf[32];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) {
      error = "Xvfb stopped before it was ready";
      break;
    }
    number.append(buf, static_cast<size_t>(n));
    // The number may arrive in pieces; the newline marks it as complete.
    if (number.find('\n') != std::string::npos) break;
  }
  ::close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    if (error.empty()) error = "Xvfb reported no display number";
    stop();
    return false;
  }
  name_ = ":" + number;
  return true;
}

// Waits for the child after SIGTERM, so no zombie remains, and blocks until it has exited. The
// test for a positive id matters, because kill with -1 would signal every process it may reach. A
// second call does nothing more.
void VirtualDisplay::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  name_.clear();
}

}  // namespace tx::gl

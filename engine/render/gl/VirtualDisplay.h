#pragma once
#include <sys/types.h>

#include <string>

namespace tx::gl {

// A private X server (Xvfb) for tests and benchmarks that need a window on a machine without a
// display. It picks a free display number itself and reports it once it accepts connections, so
// nothing waits on a clock. Stopped (by its process id) when this object goes away.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // True when an Xvfb program is on the PATH.
  static bool available();
  // Starts the server with one screen of the given size; false with the reason.
  bool start(int width, int height, std::string& error, int timeoutMs = 20000);
  void stop();
  bool running() const { return pid_ > 0; }
  // The DISPLAY value, such as ":5".
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace tx::gl

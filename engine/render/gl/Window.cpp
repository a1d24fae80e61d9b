#include "engine/render/gl/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif
#include <string>

namespace tx::gl {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leak checker names leaks by the library that made them; a GL driver unloaded at shut-down
// leaves them nameless, and the suppressions below cannot match. Keep every loaded library.
int pin(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
void keepDriversLoaded() { dl_iterate_phdr(pin, nullptr); }
#else
void keepDriversLoaded() {}
#endif

}  // namespace

Window::~Window() { close(); }

bool Window::open(const WindowSettings& s, std::string& error, bool* noDisplay) {
  if (noDisplay) *noDisplay = false;
  // Touches are touches: no mouse events made up from them, and no touches made up from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::getenv("DISPLAY") ? SDL_GetError() : "DISPLAY is not set";
    if (noDisplay) *noDisplay = true;
    return false;
  }
  sdlStarted_ = true;
  // Without a display SDL settles for a window nobody sees; that is no window unless asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  std::string d = driver ? driver : "";
  if ((!asked || !*asked) && (d == "offscreen" || d == "dummy" || d == "evdev")) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    error = (!x || !*x) && (!wl || !*wl) ? "DISPLAY is not set" : "no X11 or Wayland display answers";
    if (noDisplay) *noDisplay = true;
    close();
    return false;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // a missing gamepad layer is no reason to stop
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                             s.height, flags);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  keepDriversLoaded();
  vsync_ = s.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!s.vsync) SDL_GL_SetSwapInterval(0);
  return true;
}

void Window::close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
  }
  sdlStarted_ = false;
}

void Window::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::drawableSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

float Window::pixelRatio() const {
  if (!window_) return 1;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  return ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

void Window::setFullscreen(bool on) {
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

}  // namespace tx::gl

// The leak suppressions for the libraries a window brings in live in LeakSuppressions.cpp.
namespace tx::gl {
extern const int kLeakSuppressionsLinked;
[[gnu::used]] static const int* const windowPullsSuppressions = &kLeakSuppressionsLinked;
}  // namespace tx::gl


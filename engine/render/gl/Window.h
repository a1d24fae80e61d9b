#pragma once
#include <string>

struct SDL_Window;

namespace tx::gl {

struct WindowSettings {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  std::string title = "Tarvix";
};

// The game window: SDL2 with an OpenGL 3.3 core context, high-DPI aware.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False with the reason. `noDisplay` is set when there is no display to open a window on at all.
  bool open(const WindowSettings& settings, std::string& error, bool* noDisplay = nullptr);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  void swap();
  // The picture's size in pixels (larger than the window's on high-DPI screens).
  void drawableSize(int& width, int& height) const;
  // Pixels per window unit, for mouse and touch positions.
  float pixelRatio() const;
  void setFullscreen(bool on);
  bool fullscreen() const;
  // The display's refresh rate, 60 when it cannot be told.
  int refreshRate() const;
  // True when buffer swaps wait for the display.
  bool vsync() const { return vsync_; }
  SDL_Window* sdl() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool sdlStarted_ = false;
};

}  // namespace tx::gl

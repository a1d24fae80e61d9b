#include "app/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ImmediateGui.h"
#include "engine/core/Screen.h"
#include "engine/render/gl/Controls.h"
#include "engine/render/gl/Png.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/Window.h"
#include "engine/ui/Canvas.h"

namespace {

constexpr float kLongestFrame = 0.1f;  // a stall (a dragged window) is not played as one huge step

struct Session {
  tx::gl::Window window;
  tx::gl::Controls controls;
  std::map<SDL_FingerID, int> fingers;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  bool quit = false;

  ~Session() {
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
  }

  tx::Vec2 fromWindow(int x, int y) const {
    int w = 0, h = 0;
    window.drawableSize(w, h);
    float r = window.pixelRatio();
    return {static_cast<float>(x) * r, static_cast<float>(h) - static_cast<float>(y) * r};
  }
  tx::Vec2 fromTouch(float x, float y) const {
    int w = 0, h = 0;
    window.drawableSize(w, h);
    return {x * static_cast<float>(w), (1.0f - y) * static_cast<float>(h)};
  }
  int fingerId(SDL_FingerID f, bool create) {
    if (auto it = fingers.find(f); it != fingers.end()) return it->second;
    if (!create) return -1;
    int id = 1;
    for (bool taken = true; taken; ++id) {
      taken = false;
      for (auto& [k, v] : fingers) taken = taken || v == id;
      if (!taken) break;
    }
    fingers[f] = id;
    return id;
  }

  // While a script plays, the script is the only input: the window answers its events but only a
  // close (or Ctrl+Q) is heard.
  void drain() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) ||
          (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_Q &&
           (e.key.keysym.mod & KMOD_CTRL)))
        quit = true;
    }
  }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) controls.releaseAll();
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
            window.setFullscreen(!window.fullscreen());
          } else if (e.key.keysym.scancode == SDL_SCANCODE_Q && (e.key.keysym.mod & KMOD_CTRL)) {
            quit = true;
          } else {
            controls.keyDown(e.key.keysym.scancode, e.key.repeat != 0);
          }
          break;
        case SDL_KEYUP:
          controls.keyUp(e.key.keysym.scancode);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            controls.pointerDown(tx::gl::Controls::kMousePointer, fromWindow(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID)
            controls.pointerMove(tx::gl::Controls::kMousePointer, fromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            controls.pointerUp(tx::gl::Controls::kMousePointer, fromWindow(e.button.x, e.button.y));
          break;
        case SDL_FINGERDOWN:
          controls.pointerDown(fingerId(e.tfinger.fingerId, true), fromTouch(e.tfinger.x, e.tfinger.y));
          break;
        case SDL_FINGERMOTION:
          if (int id = fingerId(e.tfinger.fingerId, false); id > 0)
            controls.pointerMove(id, fromTouch(e.tfinger.x, e.tfinger.y));
          break;
        case SDL_FINGERUP:
          if (int id = fingerId(e.tfinger.fingerId, false); id > 0) {
            controls.pointerUp(id, fromTouch(e.tfinger.x, e.tfinger.y));
            fingers.erase(e.tfinger.fingerId);
          }
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads.count(id)) SDL_GameControllerClose(pads[id]);
            pads[id] = pad;
            tx::Log::info(std::string("gamepad connected: ") +
                          (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
          }
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          if (auto it = pads.find(e.cdevice.which); it != pads.end()) {
            SDL_GameControllerClose(it->second);
            pads.erase(it);
            controls.releaseAll();
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          controls.padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
          break;
        case SDL_CONTROLLERAXISMOTION:
          controls.padAxis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.0f);
          break;
        default:
          break;
      }
    }
  }
};

// Opens the window and its renderer; on failure says why on standard error and returns false.
bool openWindow(Session& s, tx::gl::Renderer& renderer, const Options& options, bool vsync, bool resizable) {
  tx::gl::WindowSettings settings;
  settings.width = options.windowWidth;
  settings.height = options.windowHeight;
  settings.fullscreen = options.fullscreen;
  settings.vsync = vsync;
  settings.resizable = resizable;
  std::string error;
  bool noDisplay = false;
  if (!s.window.open(settings, error, &noDisplay)) {
    if (noDisplay)
      std::fprintf(stderr,
                   "tarvix: no display to open a window on (%s); use --headless to play without one\n",
                   error.c_str());
    else
      std::fprintf(stderr, "tarvix: the window cannot open (%s); use --headless to play without one\n",
                   error.c_str());
    return false;
  }
  if (!renderer.init(error)) {
    std::fprintf(stderr, "tarvix: cannot draw in the window (%s); use --headless to play without one\n",
                 error.c_str());
    return false;
  }
  return true;
}

// Writes the frame drawn last (not yet presented) as the --screenshot PNG; returns the exit status.
int writeScreenshot(tx::gl::Renderer& renderer, const Options& options, int w, int h, EventLog& events) {
  std::vector<uint8_t> pixels;
  std::string error;
  if (!renderer.readPixels(w, h, pixels) || !tx::gl::writePng(options.screenshot, w, h, pixels, error)) {
    std::fprintf(stderr, "tarvix: cannot write the screenshot %s: %s\n", options.screenshot.c_str(),
                 error.empty() ? "the picture could not be read back" : error.c_str());
    return 1;
  }
  events.emit("screenshot", {{"file", options.screenshot}, {"width", w}, {"height", h}});
  return 0;
}

}  // namespace

int runDesktop(const Options& options, EventLog& events, int64_t played) {
  const bool screenshot = !options.screenshot.empty();
  Session s;
  tx::gl::Renderer renderer;
  if (!openWindow(s, renderer, options, !screenshot, true)) return 1;
  // bootGame has already chosen the sound device: OpenAL Soft for a window, silent with --mute.

  // A screenshot needs one drawn frame at least; otherwise --frames 0 plays no frame at all.
  const int64_t limit =
      screenshot ? std::max<int64_t>(options.frames.value_or(1), played + 1) : options.frames.value_or(-1);
  const int rate = s.window.refreshRate();
  const double frameSeconds = 1.0 / std::max(rate, 1);
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  int status = 0;

  bool screenSaverOff = false;
  for (int64_t n = played; limit < 0 || n < limit; ++n) {
    s.pump();
    if (s.quit) break;
    // The back key is the game's own (its screens read it); the game ends the run by asking to.
    if (std::optional<int> quit = quitStatus()) {
      status = *quit;
      break;
    }
    // Screenshots step at the fixed frame step, so the picture of frame N is always the same.
    float dt = options.timeStep;
    if (!screenshot) {
      uint64_t now = SDL_GetPerformanceCounter();
      dt = std::min(static_cast<float>(static_cast<double>(now - last) / ticks), kLongestFrame);
      last = now;
    }
    int w = 0, h = 0;
    s.window.drawableSize(w, h);
    if (w > 0 && h > 0) {
      tx::Screen::get().setSize(w, h);
    }
    tx::Screen::get().fullScreen = s.window.fullscreen();
    s.controls.update(dt);
    stepFrame(dt, events);
    renderer.render(w, h, dt);
    tx::ImmediateGui::clear();

    bool lastFrame = limit >= 0 && n + 1 >= limit;
    if (screenshot && lastFrame) {
      status = writeScreenshot(renderer, options, w, h, events);
      break;
    }
    s.window.swap();
    if (!screenSaverOff && tx::Screen::get().sleepTimeout == tx::Screen::NeverSleep) {
      SDL_DisableScreenSaver();  // the game keeps the screen awake, as on the phone
      screenSaverOff = true;
    }
    if (!s.window.vsync() && !screenshot) {
      // No swap wait to pace us: keep to the display's rate instead of spinning.
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / ticks;
      if (spent < frameSeconds) SDL_Delay(static_cast<Uint32>((frameSeconds - spent) * 1000.0));
    }
  }
  // Hand the sound device back before the window's session ends.
  tx::AudioSystem::get().useSilent();
  return status;
}

int runDesktopScript(const Options& options, const std::vector<ScriptCommand>& commands, EventLog& events) {
  Session s;
  tx::gl::Renderer renderer;
  // The screen keeps the size it starts with, so the script taps the same layout all through.
  if (!openWindow(s, renderer, options, false, false)) return 1;
  int w = 0, h = 0;
  s.window.drawableSize(w, h);
  if (w > 0 && h > 0) tx::Screen::get().setSize(w, h);
  tx::Screen::get().fullScreen = s.window.fullscreen();

  // Each stepped frame is drawn and shown when the next one is drawn; the last stays unshown, so the
  // picture read back is the last frame the script played.
  bool drawn = false;
  setFrameDrawer([&](float dt) {
    s.drain();
    if (s.quit && !tx::engine().quitRequested()) tx::engine().requestQuit(0);
    if (drawn) s.window.swap();
    renderer.render(w, h, dt);
    drawn = true;
  });
  int status = runScript(commands, options.timeStep, events);
  setFrameDrawer({});

  if (s.quit) {
    std::fputs("tarvix: the window was closed before the script ended; no screenshot was written\n", stderr);
    status = 1;
  } else if (!quitStatus()) {
    // A script that played no frame is shown as the scene stands.
    if (!drawn) renderer.render(w, h, 0);
    if (int written = writeScreenshot(renderer, options, w, h, events); written != 0 && status == 0)
      status = written;
  }
  tx::AudioSystem::get().useSilent();
  return status;
}

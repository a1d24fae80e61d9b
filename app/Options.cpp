#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace {

bool toInt(const std::string& s, int64_t& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}
bool toUInt(const std::string& s, uint64_t& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}
bool toFloat(const std::string& s, float& v) {
  try {
    size_t used = 0;
    v = std::stof(s, &used);
    return used == s.size() && std::isfinite(v);
  } catch (...) {
    return false;
  }
}

}  // namespace

const char* usageText() {
  return "usage: tarvix [options]\n"
         "  --headless            run without window or sound device, at a fixed frame step\n"
         "  --frames N            stop after N frames (exit 0)\n"
         "  --time-step S         headless frame step in seconds (default 1/60)\n"
         "  --prefs PATH          preference store file (default $XDG_DATA_HOME/tarvix/prefs.db)\n"
         "  --print-prefs         at exit, print every stored preference as one JSON object\n"
         "  --seed N              seed of the random service (default 1)\n"
         "  --assets DIR          assets folder (default: the one built in)\n"
         "  --test-mode           unlock every car and episode (writes through)\n"
         "  --script FILE         run an automation script (headless)\n"
         "  --scene NAME          start in this scene (developer scenes: UiProbe)\n"
         "  --track-demo N        track N with eight cars driven by their AI drivers\n"
         "  --window WxH          window size (default 1280x720)\n"
         "  --fullscreen          full-screen window\n"
         "  --mute                no sound output\n"
         "  --screenshot FILE     write a PNG of the frame after --frames N and exit\n"
         "  --ad-seconds S        length of a simulated advertisement (default 3, headless 0)\n"
         "  --ad-decline          simulated advertisements never reward\n"
         "  --eea yes|no          answer of the simulated consent check (default no)\n"
         "  --help                this text\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--test-mode") o.testMode = true;
    else if (a == "--print-prefs") o.printPrefs = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--mute") o.mute = true;
    else if (a == "--ad-decline") o.adDecline = true;
    else if (a == "--frames") {
      int64_t n;
      if (!value(v)) return false;
      if (!toInt(v, n) || n < 0) return error = "--frames takes a whole number >= 0, not '" + v + "'", false;
      o.frames = n;
    } else if (a == "--seed") {
      uint64_t n;
      if (!value(v)) return false;
      if (!toUInt(v, n)) return error = "--seed takes a whole number >= 0, not '" + v + "'", false;
      o.seed = n;
    } else if (a == "--time-step") {
      float f;
      if (!value(v)) return false;
      if (!toFloat(v, f) || f <= 0 || f > 1) return error = "--time-step takes seconds in (0, 1], not '" + v + "'", false;
      o.timeStep = f;
    } else if (a == "--ad-seconds") {
      float f;
      if (!value(v)) return false;
      if (!toFloat(v, f) || f < 0) return error = "--ad-seconds takes seconds >= 0, not '" + v + "'", false;
      o.adSeconds = f;
    } else if (a == "--track-demo") {
      int64_t n;
      if (!value(v)) return false;
      if (!toInt(v, n) || n < 1 || n > 99) return error = "--track-demo takes a track number, not '" + v + "'", false;
      o.trackDemo = static_cast<int>(n);
    } else if (a == "--window") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      int64_t w, h;
      if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 160 ||
          h < 120 || w > 16384 || h > 16384)
        return error = "--window takes WIDTHxHEIGHT such as 1280x720, not '" + v + "'", false;
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a == "--eea") {
      if (!value(v)) return false;
      if (v != "yes" && v != "no") return error = "--eea takes yes or no, not '" + v + "'", false;
      o.eea = v == "yes";
    } else if (a == "--prefs") {
      if (!value(o.prefsPath)) return false;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

/*
 * Turns the command-line words into an Options record and holds the help text. The words are
 * walked once from left to right: a flag sets its field directly, while an option with a value
 * takes the following word, has it checked against the limits below, and stores it only if it
 * passes. The first bad word ends the walk with a one-line reason. Rules that involve several
 * options are checked after the walk, because the options may come in any order. Paths and scene
 * names are stored as given; bootGame and the run itself find out whether they work.
 */
#include "app/Options.h"

#include "app/InputText.h"

namespace {

constexpr int64_t kMaxFrames = 2147483647;
// The lower bound stays above 0, so every accepted step moves time forward.
constexpr double kMinTimeStep = 0.0001, kMaxTimeStep = 1;
constexpr double kMaxAdSeconds = 3600;
constexpr int64_t kMinWindow = 160, kMaxWindow = 16384;
// Only bounds the number; whether that track exists shows when bootGame loads its scene.
constexpr int64_t kMaxTrack = 99;
// The map list's length is known once the tables are read; boot refuses an id past it.
constexpr int64_t kMaxMapId = 2147483647;

}  // namespace

// The limits in this text are typed by hand: a change to one of the constants above has to be
// repeated here.
const char* usageText() {
  return "usage: tarvix [options]\n"
         "  --headless            run without window or sound device, at a fixed frame step\n"
         "  --frames N            stop after N frames (0..2147483647; exit 0)\n"
         "  --time-step S         headless frame step in seconds, 0.0001..1 (default 1/60)\n"
         "  --prefs PATH          preference store file (default $XDG_DATA_HOME/tarvix/prefs.db)\n"
         "  --print-prefs         at exit, print every stored preference as one JSON object\n"
         "  --seed N              seed of the random service (default 1)\n"
         "  --assets DIR          assets folder (default: the one built in)\n"
         "  --test-mode           unlock every car and episode (writes through)\n"
         "  --script FILE         run an automation script (headless; in the window with --screenshot)\n"
         "  --scene NAME          start in this scene (developer scenes: UiProbe)\n"
         "  --track-demo N        track N (1..99) with eight cars driven by their AI drivers\n"
         "  --race MAPID          make map MAPID current and load its race through the loading screen\n"
         "                        (a locked map needs --test-mode); prints the outcome at exit\n"
         "  --autopilot           the player's car is driven by its own AI driver from the green light\n"
         "  --window WxH          window size, each 160..16384 (default 1280x720)\n"
         "  --fullscreen          full-screen window\n"
         "  --mute                no sound output\n"
         "  --screenshot FILE     write a PNG of the frame after --frames N, or with --script of the\n"
         "                        script's last frame, and exit (needs a window)\n"
         "  --ad-seconds S        simulated advertisement length, 0..3600 (default 3, headless 0)\n"
         "  --ad-decline          simulated advertisements never reward\n"
         "  --eea yes|no          answer of the simulated consent check (default no)\n"
         "  --now DATE            the device's date, 2027-01-05, or date and time, 2027-01-05T23:59:00;\n"
         "                        its clock runs on with the game's real time (default: the system clock)\n"
         "  --help                this text\n";
}

// Expects the arguments without the program name, since the first word is already matched as an
// option. A repeated option overwrites its earlier value. On false, `error` holds the reason and
// `o` keeps whatever was set before the bad word, so it should not be used for a run.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. The next word is
      // taken whatever it looks like: "--prefs --mute" stores "--mute" as the path and does not
      // mute.
      out = args[++i];
      return true;
    };
    // Fresh for each word and declared ahead of `refuse`, which reads it by reference at the
    // moment of refusal.
    std::string v;
    // The refusal names what the option takes and shows the word given, escaped and short.
    auto refuse = [&](const std::string& takes) {
      error = a + " takes " + takes + ", not '" + echoText(v, 40) + "'";
      return false;
    };
    // Words are matched whole, so "--frames=5" is an unknown option. Help does not end the walk: a
    // bad word after it still fails.
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--test-mode") o.testMode = true;
    else if (a == "--print-prefs") o.printPrefs = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--mute") o.mute = true;
    else if (a == "--ad-decline") o.adDecline = true;
    else if (a == "--autopilot") o.autopilot = true;
    else if (a == "--frames") {
      int64_t n;
      if (!value(v)) return false;
      // The parser writes `n` only when it returns None, so the uninitialised value is never read.
      if (parseWhole(v, 0, kMaxFrames, n) != NumberFault::None)
        return refuse("a whole number " + rangeText(int64_t{0}, kMaxFrames));
      o.frames = n;
    } else if (a == "--seed") {
      uint64_t n;
      if (!value(v)) return false;
      // Any 64-bit seed is accepted, so this overload takes no bounds and the message spells out
      // the top value. "-1" is refused instead of wrapping round to it.
      if (parseWhole(v, n) != NumberFault::None)
        return refuse("a whole number from 0 to 18446744073709551615");
      o.seed = n;
    } else if (a == "--time-step") {
      double f;
      if (!value(v)) return false;
      if (parseDecimal(v, kMinTimeStep, kMaxTimeStep, f) != NumberFault::None)
        return refuse("seconds " + rangeText(kMinTimeStep, kMaxTimeStep));
      // Checked as a double and narrowed afterwards, so the bounds are compared at full precision.
      o.timeStep = static_cast<float>(f);
    } else if (a == "--ad-seconds") {
      double f;
      if (!value(v)) return false;
      if (parseDecimal(v, 0, kMaxAdSeconds, f) != NumberFault::None)
        return refuse("seconds " + rangeText(0.0, kMaxAdSeconds));
      o.adSeconds = static_cast<float>(f);
    } else if (a == "--track-demo") {
      int64_t n;
      if (!value(v)) return false;
      if (parseWhole(v, 1, kMaxTrack, n) != NumberFault::None)
        return refuse("a track number " + rangeText(int64_t{1}, kMaxTrack));
      o.trackDemo = static_cast<int>(n);
    } else if (a == "--race") {
      int64_t n;
      if (!value(v)) return false;
      if (parseWhole(v, 0, kMaxMapId, n) != NumberFault::None)
        return refuse("a map id, a whole number from 0");
      o.race = n;
    } else if (a == "--window") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      int64_t w, h;
      // The missing "x" has to be tested first: npos + 1 wraps to 0, so both halves would be the
      // whole word and "800" would pass as 800 by 800. The split is at the first "x", so
      // "1280x720x2" leaves "720x2" for the height, which is not a whole number and is refused.
      if (x == std::string::npos ||
          parseWhole(std::string_view(v).substr(0, x), kMinWindow, kMaxWindow, w) != NumberFault::None ||
          parseWhole(std::string_view(v).substr(x + 1), kMinWindow, kMaxWindow, h) != NumberFault::None)
        return refuse("WIDTHxHEIGHT, each " + rangeText(kMinWindow, kMaxWindow) +
                      " pixels, such as 1280x720");
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a == "--eea") {
      if (!value(v)) return false;
      if (v != "yes" && v != "no") return refuse("yes or no");
      o.eea = v == "yes";
    } else if (a == "--now") {
      if (!value(v)) return false;
      auto moment = tx::parseDateTime(v);
      if (!moment)
        return refuse("a calendar date YYYY-MM-DD or a date and time YYYY-MM-DDTHH:MM[:SS], such as 2027-01-05 "
                      "or 2027-01-05T23:59:00");
      o.now = *moment;
    } else if (a == "--prefs") {
      // An empty value counts as not given: bootGame then uses the default path, and treats the
      // assets folder the same way.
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
      // Also reached by a bare word without dashes, as there are no positional arguments.
      error = "unknown option '" + echoText(a, 40) + "'";
      return false;
    }
  }
  if (!o.screenshot.empty() && o.headless) {
    error = "--screenshot needs a window; leave out --headless";
    return false;
  }
  if (o.race) {
    // The race starts from the menu scene's first frame, which builds the map progress.
    if (!o.scene.empty() || o.trackDemo > 0) {
      // With both options present this names --scene; --track-demo is named once that one is gone.
      error = std::string("--race starts in the menu scene; leave out ") +
              (o.scene.empty() ? "--track-demo" : "--scene");
      return false;
    }
    // True only for an explicit 0: without --frames the optional is empty and does not equal 0.
    if (o.frames == 0) {
      error = "--race plays at least the menu's first frame; --frames takes 1 or more with it";
      return false;
    }
  }
  return true;
}

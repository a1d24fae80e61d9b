/*
 * Plays a parsed script against the running game. runScript hands the commands in order to a
 * ScriptRun, which feeds input, advances frames or reads the game, and stops at the first non-zero
 * status or once the game asks to quit. Expectations go through check, which reports what it found
 * without changing the game, so `until` can repeat it between frames. Objects are looked up afresh
 * by findScriptObject for each command, since frames in between may create or destroy them.
 * ScriptRun trusts the parser for word counts, operators and number ranges and indexes `args` and
 * `numbers` without checking.
 */
#include "app/Script.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/InputText.h"
#include "app/RaceRun.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using nlohmann::json;

// `value OP want` for the comparisons a script writes: = < <= > >=.
bool compare(double value, const std::string& op, double want) {
  // An operator other than the first four is taken as >=, so callers must pass one of the five the
  // parser accepts. Equality is exact, with no tolerance.
  return op == "="    ? value == want
         : op == "<"  ? value < want
         : op == "<=" ? value <= want
         : op == ">"  ? value > want
                      : value >= want;
}

// Walks the object and its children depth first, inactive ones included, so a dump also shows what
// is switched off.
json describeTree(tx::SceneObject& obj) {
  json node;
  node["name"] = obj.name;
  node["active"] = obj.activeSelf();
  node["activeInHierarchy"] = obj.activeInHierarchy();
  node["tag"] = obj.tag;
  node["layer"] = obj.layer;
  json comps = json::array();
  for (auto& c : obj.components()) {
    json d = json::object();
    c->describe(d);
    // A component's own `type` entry wins; the type name fills in when describe wrote none.
    if (!d.contains("type")) d["type"] = c->typeName();
    comps.push_back(d);
  }
  node["components"] = comps;
  json kids = json::array();
  for (int i = 0; i < obj.transform().childCount(); ++i) kids.push_back(describeTree(obj.transform().child(i)->object()));
  node["children"] = kids;
  return node;
}

// Goes on below a match too, so a child with its parent's name counts as a second match.
void collectByName(tx::SceneObject& o, const std::string& name, std::vector<tx::SceneObject*>& out) {
  if (o.name == name) out.push_back(&o);
  for (int i = 0; i < o.transform().childCount(); ++i) collectByName(o.transform().child(i)->object(), name, out);
}

// An object without a RectTransform gives the origin rather than an error, and the pointer then
// acts there.
tx::Vec2 centreOf(tx::SceneObject& obj) {
  if (auto* rt = obj.getComponent<tx::RectTransform>()) return tx::screenCenter(*rt);
  return {0, 0};
}

// One run of a parsed script: each command returns 0 to go on, or the run's exit status.
class ScriptRun {
 public:
  // Keeps a reference to the log, which must outlive the run.
  ScriptRun(float timeStep, EventLog& events) : timeStep_(timeStep), events_(events) {}

  int command(const ScriptCommand& c);
  // Reports to standard error and to the event log, then returns 2 so that callers can write
  // `return fail(...)`.
  int fail(const ScriptCommand& c, const std::string& why) {
    std::fprintf(stderr, "tarvix: script line %d: %s\n", c.line, why.c_str());
    events_.emit("error", {{"line", c.line}, {"command", echoText(c.text)}, {"error", why}});
    return 2;
  }

 private:
  // No frame runs once the game has asked to quit.
  void step(long long frames) {
    // The quit status is read before each frame: if the third of 10 frames asks to quit, the other
    // seven do not run.
    for (long long i = 0; i < frames && !quitStatus(); ++i) stepFrame(timeStep_, events_);
  }
  // What an expectation found: whether it holds, and what was there.
  struct Seen {
    bool ok = false;
    // The value read from the game, or the reason as text when there was nothing to read.
    json saw;
  };
  // 0 when it held, else 1. `frames` is how long an `until` waited (none for an expect).
  int expectation(const ScriptCommand& c, const Seen& seen, std::optional<long long> frames = std::nullopt) {
    json e = {{"line", c.line}, {"command", echoText(c.text)}, {"ok", seen.ok}, {"saw", seen.saw}};
    if (frames) e["frames"] = *frames;
    events_.emit("expect", std::move(e));
    return seen.ok ? 0 : 1;
  }
  // Frames of game time at the run's frame step; the bound on frames is checked here.
  std::optional<long long> framesFor(double seconds) const {
    // At a step of 1/60 s, 0.5 s is 30 frames, 0.01 s rounds up to 1 and 0.005 s rounds down to 0.
    double frames = std::round(seconds / static_cast<double>(timeStep_));
    // Written as a negated <= so that a NaN is refused along with a count that is too large; the
    // cast below then has a value it can hold.
    if (!(frames <= static_cast<double>(kScriptMaxFrames))) return std::nullopt;
    return static_cast<long long>(frames);
  }
  int pointer(const ScriptCommand& c);
  int until(const ScriptCommand& c);
  // Reads the game; changes nothing, so `until` may ask again after every frame.
  Seen check(const ScriptCommand& c) const;
  Seen checkPref(const ScriptCommand& c) const;
  Seen checkNumber(const ScriptCommand& c) const;
  Seen checkState(const ScriptCommand& c) const;

  float timeStep_;
  EventLog& events_;
  // One finger id for all pointer commands, so a `release` ends the touch that an earlier `press`
  // began.
  static constexpr int kFinger = 0;
};

int ScriptRun::command(const ScriptCommand& c) {
  const auto& a = c.args;
  std::string err;
  // Comes before the switch because an `until` carries the op of the expectation it waits for; a
  // `within` of 0 still counts as an until.
  if (c.within >= 0) return until(c);
  switch (c.op) {
    case ScriptOp::Frames:
      step(static_cast<long long>(c.numbers[0]));
      return 0;
    case ScriptOp::Seconds: {
      // The parser bounds the seconds but does not know the frame step, so the frame count is
      // checked here.
      std::optional<long long> frames = framesFor(c.numbers[0]);
      if (!frames)
        return fail(c, "seconds " + a[1] + " is more than " + std::to_string(kScriptMaxFrames) +
                           " frames at this frame step; one command advances at most that many");
      step(*frames);
      return 0;
    }
    case ScriptOp::Tap:
    case ScriptOp::Press:
    case ScriptOp::Release:
    case ScriptOp::Drag:
      return pointer(c);
    case ScriptOp::Tilt:
      // Runs no frame: the tilt is there for the frames that later commands step.
      tx::Input::get().acceleration.x = static_cast<float>(c.numbers[0]);
      return 0;
    case ScriptOp::Key:
      if (a[2] == "down")
        tx::Input::get().pressKey(a[1]);
      else
        tx::Input::get().releaseKey(a[1]);
      return 0;
    case ScriptOp::Android:
      // Delivered at the next frame, as the Android side's messages are; refusals are logged.
      tx::Platform::get().deliver(a[1], a[2], a[3]);
      return 0;
    case ScriptOp::Dump: {
      tx::SceneObject* obj = findScriptObject(a[1], err);
      if (!obj) return fail(c, err);
      events_.emit("dump", {{"line", c.line}, {"path", a[1]}, {"tree", describeTree(*obj)}});
      return 0;
    }
    case ScriptOp::Turn: {
      tx::SceneObject* obj = findScriptObject(a[1], err);
      if (!obj) return fail(c, err);
      // Setting the pose teleports a body on the object (keeping its velocity).
      tx::Transform& t = obj->transform();
      // Multiplying on the left turns the object about the world's up axis, whatever way it leans.
      // The turn is relative: two turns of 45 degrees make 90.
      t.setRotation(tx::Quat::angleAxis(static_cast<float>(c.numbers[0]), tx::Vec3::up()) * t.rotation());
      return 0;
    }
    case ScriptOp::Clock:
      if (!setRaceClock(c.numbers[0], err)) return fail(c, err);
      return 0;
    case ScriptOp::ExpectText:
    case ScriptOp::ExpectContains:
    case ScriptOp::ExpectNumber:
    case ScriptOp::ExpectActive:
    case ScriptOp::ExpectExists:
    case ScriptOp::ExpectScene:
    case ScriptOp::ExpectPref:
    case ScriptOp::ExpectState:
    case ScriptOp::ExpectDistance:
      return expectation(c, check(c));
  }
  return fail(c, "this command cannot run");
}

// Waits in single frames until the expectation holds, the limit is reached or the game quits. With
// 0.5 s at 1/60 s it runs at most 30 frames and asks at most 31 times; a limit of 0 asks once.
int ScriptRun::until(const ScriptCommand& c) {
  std::optional<long long> limit = framesFor(c.within);
  if (!limit)
    return fail(c, "within " + c.args.back() + " is more than " + std::to_string(kScriptMaxFrames) +
                       " frames at this frame step; one command waits at most that many");
  // Asked before the first frame too: what already holds needs no wait.
  long long waited = 0;
  Seen seen = check(c);
  while (!seen.ok && waited < *limit && !quitStatus()) {
    step(1);
    ++waited;
    seen = check(c);
  }
  // The last answer decides, so a wait cut short by a quit is still reported as held or failed.
  return expectation(c, seen, waited);
}

// The operands start at a[2]: a[0] is `expect` or `until` and a[1] the kind of expectation, the
// same for both forms.
ScriptRun::Seen ScriptRun::check(const ScriptCommand& c) const {
  const auto& a = c.args;
  std::string err;
  switch (c.op) {
    case ScriptOp::ExpectScene: {
      tx::Scene* s = tx::engine().activeScene();
      std::string name = s ? s->name() : "";
      return {name == a[2], name};
    }
    case ScriptOp::ExpectActive: {
      tx::SceneObject* obj = findScriptObject(a[2], err);
      bool want = a[3] == "true";
      // An object that is not there is not active.
      if (!obj) return {!want, err};
      // Takes the parents into account: an object switched on under an inactive parent counts as
      // not active.
      return {obj->activeInHierarchy() == want, obj->activeInHierarchy()};
    }
    case ScriptOp::ExpectExists: {
      int matches = 0;
      tx::SceneObject* obj = findScriptObject(a[2], err, &matches);
      bool want = a[3] == "true";
      // A name that is not unique names no one object: the line must say which.
      if (!obj && matches > 1) return {false, err};
      // With no match at all, `exists ... false` holds.
      return {(obj != nullptr) == want, obj != nullptr};
    }
    case ScriptOp::ExpectText:
    case ScriptOp::ExpectContains: {
      tx::SceneObject* obj = findScriptObject(a[2], err);
      if (!obj) return {false, err};
      auto* t = obj->getComponent<tx::Text>();
      if (!t) return {false, "'" + echoText(a[2], 120) + "' has no text"};
      if (c.op == ScriptOp::ExpectContains)
        return {t->plainText().find(a[3]) != std::string::npos, t->plainText()};
      // The raw text or the plain text may match, and the raw one is reported; `contains` above
      // searches and reports the plain text.
      return {t->text() == a[3] || t->plainText() == a[3], t->text()};
    }
    case ScriptOp::ExpectNumber:
      return checkNumber(c);
    case ScriptOp::ExpectPref:
      return checkPref(c);
    case ScriptOp::ExpectState:
      return checkState(c);
    case ScriptOp::ExpectDistance: {
      tx::SceneObject* from = findScriptObject(a[2], err);
      if (!from) return {false, err};
      tx::SceneObject* to = findScriptObject(a[3], err);
      if (!to) return {false, err};
      const double d = tx::Vec3::distance(from->transform().position(), to->transform().position());
      return {compare(d, a[4], c.numbers[0]), d};
    }
    default:
      return {false, "not an expectation"};
  }
}

ScriptRun::Seen ScriptRun::checkNumber(const ScriptCommand& c) const {
  std::string err;
  tx::SceneObject* obj = findScriptObject(c.args[2], err);
  if (!obj) return {false, err};
  auto* t = obj->getComponent<tx::Text>();
  if (!t) return {false, "'" + echoText(c.args[2], 120) + "' has no text"};
  // Labels are often padded; the number itself is read as strictly as a script's own.
  std::string text = t->plainText();
  // In "  42 " the first kept character is at 2 and the last at 3, which gives a word of 3 - 2 + 1
  // = 2 characters. A blank label finds none and gives an empty word.
  const size_t from = text.find_first_not_of(" \t\n");
  const size_t to = text.find_last_not_of(" \t\n");
  // A view into `text`, which therefore has to stay unchanged while `word` is in use.
  std::string_view word =
      from == std::string::npos ? std::string_view{} : std::string_view(text).substr(from, to - from + 1);
  double value = 0;
  if (parseDecimal(word, -DBL_MAX, DBL_MAX, value) != NumberFault::None)
    return {false, "'" + echoText(text, 120) + "' is not a number"};
  return {compare(value, c.args[3], c.numbers[0]), value};
}

// The first component of type TYPE on the object, described as `dump` does; KEY is one of its values.
ScriptRun::Seen ScriptRun::checkState(const ScriptCommand& c) const {
  std::string err;
  tx::SceneObject* obj = findScriptObject(c.args[2], err);
  if (!obj) return {false, err};
  const std::string& typeKey = c.args[3];
  const size_t dot = typeKey.find('.');
  // Splits at the first dot, so in `A.b.c` the type is `A` and the key `b.c`. The parser has made
  // sure that there is a dot with something on both sides.
  const std::string type = typeKey.substr(0, dot), key = typeKey.substr(dot + 1);
  const tx::Component* comp = nullptr;
  for (auto& k : obj->components())
    if (type == k->typeName()) {
      comp = k.get();
      break;
    }
  if (!comp) return {false, "'" + echoText(c.args[2], 120) + "' has no " + echoText(type, 60)};
  json state = json::object();
  comp->describe(state);
  // Asked before state[key], because indexing a non-const json object with a missing key would add
  // a null entry.
  if (!state.contains(key)) return {false, echoText(type, 60) + " has no " + echoText(key, 60)};
  const json& value = state[key];
  const std::string& op = c.args[4];
  const std::string& want = c.args[5];
  if (op == "=") {
    const bool truth = want == "true";
    // The type of the state's value decides how VALUE is read. A number needs a VALUE that parsed
    // as one, since `numbers` is empty otherwise; a boolean accepts just the words true and false;
    // a string is compared letter for letter, so a string "5" equals the word 5. Null, arrays and
    // objects never match.
    bool ok = value.is_number()    ? !c.numbers.empty() && value.get<double>() == c.numbers[0]
              : value.is_boolean() ? (truth || want == "false") && value.get<bool>() == truth
              : value.is_string()  ? value.get<std::string>() == want
                                   : false;
    return {ok, value};
  }
  if (!value.is_number()) return {false, value};
  // numbers[0] exists here: after an ordering operator the parser refuses a VALUE that is not a
  // number.
  return {compare(value.get<double>(), op, c.numbers[0]), value};
}

// Gives each pointer event a frame of its own, so the game sees the down before the up. The centre
// is taken once at the start, and an object that moves during the gesture is not followed.
int ScriptRun::pointer(const ScriptCommand& c) {
  std::string err;
  tx::SceneObject* obj = findScriptObject(c.args[1], err);
  if (!obj) return fail(c, err);
  auto& ui = tx::EventSystem::get();
  tx::Vec2 p = centreOf(*obj);
  switch (c.op) {
    case ScriptOp::Tap:
      ui.pointerDown(kFinger, p);
      step(1);
      ui.pointerUp(kFinger, p);
      step(1);
      break;
    case ScriptOp::Press:
      ui.pointerDown(kFinger, p);
      step(1);
      break;
    case ScriptOp::Release:
      ui.pointerUp(kFinger, p);
      step(1);
      break;
    default: {
      tx::Vec2 d{static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])};
      ui.pointerDown(kFinger, p);
      step(1);
      for (int i = 1; i <= 5; ++i) {
        // Moves in five equal parts: a DX of 100 passes 20, 40, 60, 80 and 100. With the down and
        // the up, a drag takes 7 frames.
        ui.pointerMove(kFinger, p + d * (static_cast<float>(i) / 5.0f));
        step(1);
      }
      ui.pointerUp(kFinger, p + d);
      step(1);
    }
  }
  return 0;
}

// The stored type decides how the expected word is read, and a missing key fails whatever the
// value.
ScriptRun::Seen ScriptRun::checkPref(const ScriptCommand& c) const {
  const std::string& key = c.args[2];
  const std::string& value = c.args[3];
  auto& prefs = tx::PrefStore::get();
  std::optional<tx::PrefType> type = prefs.typeOf(key);
  if (!type) return {false, "absent"};
  json saw;
  bool ok = false;
  switch (*type) {
    case tx::PrefType::Int: {
      constexpr int64_t kLeast = std::numeric_limits<int64_t>::min(), kMost = std::numeric_limits<int64_t>::max();
      int64_t want = 0;
      saw = prefs.getInt(key);
      ok = parseWhole(value, kLeast, kMost, want) == NumberFault::None && want == prefs.getInt(key);
      break;
    }
    case tx::PrefType::Float: {
      double want = 0;
      saw = prefs.getFloat(key);
      // The tolerance is 0.0001 up to a magnitude of 1 and grows with the expected value beyond
      // it: for 2000 it is 0.2. A decimal written in a script seldom equals a stored float
      // exactly.
      ok = parseDecimal(value, -DBL_MAX, DBL_MAX, want) == NumberFault::None &&
           std::fabs(want - prefs.getFloat(key)) <= 1e-4 * std::max(1.0, std::fabs(want));
      break;
    }
    case tx::PrefType::String:
      saw = prefs.getString(key);
      ok = prefs.getString(key) == value;
      break;
  }
  return {ok, saw};
}

}  // namespace

// Tries the engine's own lookup first and then, for a word without a slash, searches both scenes
// by name. Returns null unless exactly one object fits.
tx::SceneObject* findScriptObject(const std::string& path, std::string& error, int* matches) {
  if (matches) *matches = 0;
  if (tx::SceneObject* o = tx::engine().find(path)) {
    if (matches) *matches = 1;
    return o;
  }
  const std::string shown = "'" + echoText(path, 120) + "'";
  // A slash makes it a path, and a path that fails is not tried as a name.
  if (path.find('/') != std::string::npos) {
    error = "no object at path " + shown;
    return nullptr;
  }
  std::vector<tx::SceneObject*> found;
  auto scan = [&](tx::Scene* s) {
    if (!s) return;
    for (auto& r : s->roots()) collectByName(*r, path, found);
  };
  scan(tx::engine().activeScene());
  // Objects kept alive across scenes are searched too, so a name found once in each scene counts
  // as two.
  scan(&tx::engine().keepAliveScene());
  if (matches) *matches = static_cast<int>(found.size());
  if (found.size() == 1) return found[0];
  error = found.empty() ? "no object named " + shown
                        : "the name " + shown + " is not unique (" + std::to_string(found.size()) + " objects)";
  return nullptr;
}

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec) {
    error = "cannot read script " + path + ": " + ec.message();
    return false;
  }
  if (fs::is_directory(st)) {
    error = "script " + path + " is a folder, not a file";
    return false;
  }
  const std::string limit = "a script may be at most " + std::to_string(kScriptMaxBytes) + " bytes (4 MiB)";
  if (fs::is_regular_file(st)) {
    // A failure to get the size is passed over here; the limit in the read loop still applies.
    uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kScriptMaxBytes) {
      error = "script " + path + " is " + std::to_string(size) + " bytes; " + limit;
      return false;
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read script " + path;
    return false;
  }
  // A pipe or a growing file has no size to check first: read in pieces up to the limit.
  text.clear();
  // Pieces of 65536 bytes, so `text` passes the limit by at most one piece before the loop gives
  // up.
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    // The last read usually comes up short and puts the stream in a failed state, but gcount still
    // tells how many bytes arrived; they are added before the loop tests the stream again.
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > kScriptMaxBytes) {
      error = "script " + path + " is too large: " + limit;
      return false;
    }
  }
  // Reaching the end sets the eof and fail bits but not bad, so this catches real read errors
  // alone.
  if (in.bad()) {
    error = "cannot read script " + path;
    return false;
  }
  return true;
}

int runScript(const std::vector<ScriptCommand>& commands, float timeStep, EventLog& events) {
  ScriptRun run(timeStep, events);
  for (const ScriptCommand& c : commands) {
    int status = 0;
    try {
      status = run.command(c);
    } catch (const std::bad_alloc&) {
      status = run.fail(c, "out of memory");
    } catch (const std::exception& e) {
      status = run.fail(c, std::string("unexpected error: ") + e.what());
    } catch (...) {
      status = run.fail(c, "unexpected error");
    }
    // A failed command's status takes precedence over the game's quit status, which is looked at
    // after a success.
    if (status != 0) return status;
    // The game ended the run (the quit panel's yes): the rest of the script is not played.
    if (std::optional<int> quit = quitStatus()) return *quit;
  }
  return 0;
}

#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using nlohmann::json;

bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= n || line[i] == '#') break;
    std::string tok;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '\\' && i < n) {
          char e = line[i++];
          tok += e == 'n' ? '\n' : e;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          tok += c;
        }
      }
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) tok += line[i++];
    }
    out.push_back(std::move(tok));
  }
  return true;
}

bool isNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

bool isWhole(const std::string& s, long long& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// How many words each command takes (after the command word), and a check of their form.
std::string checkCommand(const std::vector<std::string>& a) {
  const std::string& c = a[0];
  auto want = [&](size_t n) -> std::string {
    return a.size() == n + 1 ? "" : c + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
  };
  double d;
  long long w;
  if (c == "frames") {
    if (auto e = want(1); !e.empty()) return e;
    return isWhole(a[1], w) && w >= 0 ? "" : "frames takes a whole number";
  }
  if (c == "seconds") {
    if (auto e = want(1); !e.empty()) return e;
    return isNumber(a[1], d) && d >= 0 ? "" : "seconds takes a number of seconds";
  }
  if (c == "tap" || c == "press" || c == "release" || c == "dump") return want(1);
  if (c == "drag") {
    if (auto e = want(3); !e.empty()) return e;
    return isNumber(a[2], d) && isNumber(a[3], d) ? "" : "drag takes PATH DX DY";
  }
  if (c == "tilt") {
    if (auto e = want(1); !e.empty()) return e;
    return isNumber(a[1], d) && d >= -1 && d <= 1 ? "" : "tilt takes a number from -1 to 1";
  }
  if (c == "key") {
    if (auto e = want(2); !e.empty()) return e;
    return a[2] == "down" || a[2] == "up" ? "" : "key takes NAME down|up";
  }
  if (c == "android") return want(3);
  if (c == "expect") {
    if (a.size() < 2) return "expect takes text|active|scene|pref";
    const std::string& k = a[1];
    if (k == "text") return a.size() == 4 ? "" : "expect text takes PATH \"TEXT\"";
    if (k == "active")
      return a.size() == 4 && (a[3] == "true" || a[3] == "false") ? "" : "expect active takes PATH true|false";
    if (k == "scene") return a.size() == 3 ? "" : "expect scene takes NAME";
    if (k == "pref") return a.size() == 4 ? "" : "expect pref takes KEY VALUE";
    return "expect takes text|active|scene|pref, not '" + k + "'";
  }
  return "unknown command '" + c + "'";
}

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
    if (!d.contains("type")) d["type"] = c->typeName();
    comps.push_back(d);
  }
  node["components"] = comps;
  json kids = json::array();
  for (int i = 0; i < obj.transform().childCount(); ++i) kids.push_back(describeTree(obj.transform().child(i)->object()));
  node["children"] = kids;
  return node;
}

void collectByName(tx::SceneObject& o, const std::string& name, std::vector<tx::SceneObject*>& out) {
  if (o.name == name) out.push_back(&o);
  for (int i = 0; i < o.transform().childCount(); ++i) collectByName(o.transform().child(i)->object(), name, out);
}

tx::Vec2 centreOf(tx::SceneObject& obj) {
  if (auto* rt = obj.getComponent<tx::RectTransform>()) return tx::screenCenter(*rt);
  return {0, 0};
}

}  // namespace

tx::SceneObject* findScriptObject(const std::string& path, std::string& error) {
  if (tx::SceneObject* o = tx::engine().find(path)) return o;
  if (path.find('/') != std::string::npos) {
    error = "no object at path '" + path + "'";
    return nullptr;
  }
  std::vector<tx::SceneObject*> found;
  auto scan = [&](tx::Scene* s) {
    if (!s) return;
    for (auto& r : s->roots()) collectByName(*r, path, found);
  };
  scan(tx::engine().activeScene());
  scan(&tx::engine().keepAliveScene());
  if (found.size() == 1) return found[0];
  error = found.empty() ? "no object named '" + path + "'"
                        : "the name '" + path + "' is not unique (" + std::to_string(found.size()) + " objects)";
  return nullptr;
}

ScriptParse parseScript(const std::string& source) {
  ScriptParse out;
  std::istringstream in(source);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ScriptCommand cmd;
    cmd.line = n;
    cmd.text = line;
    std::string err;
    if (!tokenize(line, cmd.args, err)) {
      out.error = "line " + std::to_string(n) + ": " + err;
      return out;
    }
    if (cmd.args.empty()) continue;
    if (std::string e = checkCommand(cmd.args); !e.empty()) {
      out.error = "line " + std::to_string(n) + ": " + e + ": " + line;
      return out;
    }
    out.commands.push_back(std::move(cmd));
  }
  return out;
}

int runScript(const std::vector<ScriptCommand>& commands, float timeStep, EventLog& events) {
  auto step = [&](long long frames) {
    for (long long i = 0; i < frames; ++i) stepFrame(timeStep, events);
  };
  auto fail = [&](const ScriptCommand& c, const std::string& why) {
    events.emit("error", {{"line", c.line}, {"command", c.text}, {"error", why}});
    return 2;
  };
  auto expectation = [&](const ScriptCommand& c, bool ok, const json& saw) {
    events.emit("expect", {{"line", c.line}, {"command", c.text}, {"ok", ok}, {"saw", saw}});
    return ok;
  };
  auto& ui = tx::EventSystem::get();
  const int finger = 0;

  for (const ScriptCommand& c : commands) {
    const auto& a = c.args;
    const std::string& cmd = a[0];
    std::string err;
    if (cmd == "frames") {
      step(std::stoll(a[1]));
    } else if (cmd == "seconds") {
      step(std::llround(std::stod(a[1]) / timeStep));
    } else if (cmd == "tap" || cmd == "press" || cmd == "release" || cmd == "drag") {
      tx::SceneObject* obj = findScriptObject(a[1], err);
      if (!obj) return fail(c, err);
      tx::Vec2 p = centreOf(*obj);
      if (cmd == "tap") {
        ui.pointerDown(finger, p);
        step(1);
        ui.pointerUp(finger, p);
        step(1);
      } else if (cmd == "press") {
        ui.pointerDown(finger, p);
        step(1);
      } else if (cmd == "release") {
        ui.pointerUp(finger, p);
        step(1);
      } else {
        tx::Vec2 d{std::stof(a[2]), std::stof(a[3])};
        ui.pointerDown(finger, p);
        step(1);
        for (int i = 1; i <= 5; ++i) {
          ui.pointerMove(finger, p + d * (static_cast<float>(i) / 5.0f));
          step(1);
        }
        ui.pointerUp(finger, p + d);
        step(1);
      }
    } else if (cmd == "tilt") {
      tx::Input::get().acceleration.x = std::stof(a[1]);
    } else if (cmd == "key") {
      if (a[2] == "down")
        tx::Input::get().pressKey(a[1]);
      else
        tx::Input::get().releaseKey(a[1]);
    } else if (cmd == "android") {
      // Delivered at the next frame, as the Android side's messages are; refusals are logged.
      tx::Platform::get().deliver(a[1], a[2], a[3]);
    } else if (cmd == "dump") {
      tx::SceneObject* obj = findScriptObject(a[1], err);
      if (!obj) return fail(c, err);
      events.emit("dump", {{"line", c.line}, {"path", a[1]}, {"tree", describeTree(*obj)}});
    } else if (cmd == "expect") {
      const std::string& kind = a[1];
      if (kind == "scene") {
        tx::Scene* s = tx::engine().activeScene();
        std::string name = s ? s->name() : "";
        if (!expectation(c, name == a[2], name)) return 1;
      } else if (kind == "active") {
        tx::SceneObject* obj = findScriptObject(a[2], err);
        bool want = a[3] == "true";
        if (!obj) {
          // An object that is not there is not active.
          if (!expectation(c, !want, err)) return 1;
          continue;
        }
        if (!expectation(c, obj->activeInHierarchy() == want, obj->activeInHierarchy())) return 1;
      } else if (kind == "text") {
        tx::SceneObject* obj = findScriptObject(a[2], err);
        if (!obj) {
          expectation(c, false, err);
          return 1;
        }
        auto* t = obj->getComponent<tx::Text>();
        if (!t) {
          expectation(c, false, "'" + a[2] + "' has no text");
          return 1;
        }
        bool ok = t->text() == a[3] || t->plainText() == a[3];
        if (!expectation(c, ok, t->text())) return 1;
      } else if (kind == "pref") {
        auto& prefs = tx::PrefStore::get();
        auto type = prefs.typeOf(a[2]);
        json saw = nullptr;
        bool ok = false;
        if (type == tx::PrefType::Int) {
          long long want;
          saw = prefs.getInt(a[2]);
          ok = isWhole(a[3], want) && want == prefs.getInt(a[2]);
        } else if (type == tx::PrefType::Float) {
          double want;
          saw = prefs.getFloat(a[2]);
          ok = isNumber(a[3], want) && std::fabs(want - prefs.getFloat(a[2])) <= 1e-4 * std::max(1.0, std::fabs(want));
        } else if (type == tx::PrefType::String) {
          saw = prefs.getString(a[2]);
          ok = prefs.getString(a[2]) == a[3];
        } else {
          saw = "absent";
        }
        if (!expectation(c, ok, saw)) return 1;
      }
    }
  }
  return 0;
}

/*
 * Turns a track's JSON description into a TrackAsset, or into an error text that names the faulty
 * field. Small typed readers take a value with its path and throw on the first mismatch; the
 * route, decoration and layout readers are built from them, and parseTrackAsset catches whatever
 * they throw. Routes have to be read first, because decorations and layouts refer to them by name.
 * loadTrackAsset adds the outer steps: fetch the data, parse it, then have checkTrackRoutes build
 * each route's centre line to prove that its geometry works.
 */
#include "content/tracks/TrackAsset.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "content/tracks/CenterLine.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

using nlohmann::json;

namespace {

// Thrown inside the reader only; parseTrackAsset turns it into the error text.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An empty path stands for the top level and adds no dot: "" with "step" gives "step", "wall" with
// "height" gives "wall.height".
std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Being noreturn lets callers use a pointer straight after its null check, and lets decorationKind
// end without a return value.
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw FieldError(path + ": " + what); }

// Null means that the key is absent. An explicit JSON null counts as present, so it goes on to the
// type checks and is refused there instead of selecting the default.
const json* member(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Takes whole and fractional JSON numbers alike, but no numbers written as text.
float number(const json& v, const std::string& path) {
  if (!v.is_number()) fail(path, "expected a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) fail(path, "not a finite number");
  return static_cast<float>(d);
}

// Both limits are allowed values. The fallback is returned unchecked, so the range applies to what
// the asset states, not to the defaults.
float optNumber(const json& obj, const char* key, const std::string& path, float fallback, float lo, float hi) {
  const json* v = member(obj, key);
  if (!v) return fallback;
  float f = number(*v, join(path, key));
  if (f < lo || f > hi)
    fail(join(path, key), "must be within " + std::to_string(lo) + " .. " + std::to_string(hi));
  return f;
}

// The test goes by how the number is written: 3 is accepted, 3.0 is a fractional number to the
// JSON library and is refused.
int integer(const json& v, const std::string& path) {
  if (!v.is_number_integer()) fail(path, "expected a whole number");
  return v.get<int>();
}

// Absence stays distinct from 0; callers either keep the empty optional or pick their own default
// with value_or.
std::optional<int> optInteger(const json& obj, const char* key, const std::string& path) {
  const json* v = member(obj, key);
  if (!v) return std::nullopt;
  return integer(*v, join(path, key));
}

bool optBool(const json& obj, const char* key, const std::string& path, bool fallback) {
  const json* v = member(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) fail(join(path, key), "expected true or false");
  return v->get<bool>();
}

std::string text(const json& v, const std::string& path) {
  if (!v.is_string()) fail(path, "expected a text");
  return v.get<std::string>();
}

std::string optText(const json& obj, const char* key, const std::string& path, std::string fallback) {
  const json* v = member(obj, key);
  return v ? text(*v, join(path, key)) : std::move(fallback);
}

// Returns its argument so that a check can be used inside an expression; the reference is into the
// caller's JSON, and nothing is copied.
const json& array(const json& v, const std::string& path) {
  if (!v.is_array()) fail(path, "expected a list");
  return v;
}

// Must come before looking up members: find on a value that is no object simply finds nothing, so
// a list given for "wall" would otherwise pass as a section with every field left out.
const json& object(const json& v, const std::string& path) {
  if (!v.is_object()) fail(path, "expected an object");
  return v;
}

tx::Color color(const json& v, const std::string& path) {
  tx::Color c;
  if (!v.is_string() || !tx::Color::parseHex(v.get<std::string>().c_str(), c))
    fail(path, "expected a colour \"#rrggbb\"");
  return c;
}

// Leaves `out` untouched when the key is absent, so the default already in the struct stays.
void optColor(const json& obj, const char* key, const std::string& path, tx::Color& out) {
  if (const json* v = member(obj, key)) out = color(*v, join(path, key));
}

// [min, max] pair.
void range(const json& obj, const char* key, const std::string& path, float& lo, float& hi, float minAllowed,
           float maxAllowed) {
  // An absent pair keeps both defaults; a pair cannot be given by half.
  const json* v = member(obj, key);
  if (!v) return;
  std::string p = join(path, key);
  if (!v->is_array() || v->size() != 2) fail(p, "expected [min, max]");
  lo = number(v->at(0), item(p, 0));
  hi = number(v->at(1), item(p, 1));
  // Equal ends are fine and fix the value: [5, 5] passes, [6, 5] does not. `lo` and `hi` are
  // already overwritten here, which does no harm because the exception discards the whole asset.
  if (lo > hi) fail(p, "min is above max");
  if (lo < minAllowed || hi > maxAllowed)
    fail(p, "must be within " + std::to_string(minAllowed) + " .. " + std::to_string(maxAllowed));
}

// Checks form and types, plus the bridge numbers. Whether the points make a drivable loop is left
// to buildCenterLine.
TrackRoute readRoute(const std::string& id, const json& v, const std::string& path) {
  object(v, path);
  TrackRoute route;
  route.id = id;
  // The road width for points that state none. The bounds are left wide open here because
  // buildCenterLine enforces 4 to 40 m on each point and names the one at fault.
  float width = optNumber(v, "width", path, 12.0f, -1e9f, 1e9f);
  const json* pts = member(v, "points");
  if (!pts) fail(join(path, "points"), "missing");
  std::string pp = join(path, "points");
  array(*pts, pp);
  for (size_t i = 0; i < pts->size(); ++i) {
    const json& p = pts->at(i);
    std::string ip = item(pp, i);
    // Entries go by position, so banking can only be given together with a width: [0, 0, 50, 14,
    // 5] is 14 m wide and banked by 5 degrees.
    if (!p.is_array() || p.size() < 3 || p.size() > 5) fail(ip, "expected [x, y, z] or [x, y, z, width, banking]");
    TrackControlPoint cp;
    cp.position = {number(p[0], item(ip, 0)), number(p[1], item(ip, 1)), number(p[2], item(ip, 2))};
    cp.width = p.size() > 3 ? number(p[3], item(ip, 3)) : width;
    cp.banking = p.size() > 4 ? number(p[4], item(ip, 4)) : 0.0f;
    route.points.push_back(cp);
  }
  // Read after the points, because the span ends are checked against their number.
  if (const json* b = member(v, "bridges")) {
    std::string bp = join(path, "bridges");
    array(*b, bp);
    for (size_t i = 0; i < b->size(); ++i) {
      const json& e = object(b->at(i), item(bp, i));
      TrackBridge br;
      const json* f = member(e, "from");
      const json* t = member(e, "to");
      if (!f || !t) fail(item(bp, i), "needs \"from\" and \"to\" control point numbers");
      br.from = integer(*f, join(item(bp, i), "from"));
      br.to = integer(*t, join(item(bp, i), "to"));
      int n = static_cast<int>(route.points.size());
      // `from` may be larger than `to`, for a span that runs over the loop's closure. Equal
      // numbers are refused since inBridge would take them for the whole loop.
      if (br.from < 0 || br.from >= n || br.to < 0 || br.to >= n || br.from == br.to)
        fail(item(bp, i), "control points must be two different numbers below " + std::to_string(n));
      route.bridges.push_back(br);
    }
  }
  return route;
}

// Matches exactly, including case. A new kind needs a line here and a mention in the error text,
// which lists the accepted words.
DecorationKind decorationKind(const std::string& s, const std::string& path) {
  if (s == "tree") return DecorationKind::Tree;
  if (s == "building") return DecorationKind::Building;
  if (s == "lamp") return DecorationKind::LampPost;
  if (s == "stand") return DecorationKind::Stand;
  if (s == "cone") return DecorationKind::Cone;
  if (s == "rock") return DecorationKind::Rock;
  fail(path, "unknown kind \"" + s + "\" (tree, building, lamp, stand, cone, rock)");
}

// Fields left out keep the defaults of DecorationRule, passed in as fallbacks; "kind" and "colors"
// have none and must be given.
DecorationRule readDecoration(const json& v, const std::string& path) {
  object(v, path);
  DecorationRule r;
  const json* k = member(v, "kind");
  if (!k) fail(join(path, "kind"), "missing");
  r.kind = decorationKind(text(*k, join(path, "kind")), join(path, "kind"));
  // Stored as a sign: -1 for left, 1 for right, 0 for both, which is also the default.
  std::string side = optText(v, "side", path, "both");
  if (side == "left")
    r.side = -1;
  else if (side == "right")
    r.side = 1;
  else if (side == "both")
    r.side = 0;
  else
    fail(join(path, "side"), "expected left, right or both");
  r.spacing = optNumber(v, "spacing", path, r.spacing, 2.0f, 1000.0f);
  r.chance = optNumber(v, "chance", path, r.chance, 0.0f, 1.0f);
  range(v, "distance", path, r.minDistance, r.maxDistance, 0.0f, 500.0f);
  range(v, "size", path, r.minSize, r.maxSize, 0.1f, 200.0f);
  r.from = optNumber(v, "from", path, r.from, 0.0f, 1e6f);
  r.to = optNumber(v, "to", path, r.to, -1.0f, 1e6f);
  // The names are just collected here, as this reader does not see the asset; parseTrackAsset
  // checks them against the routes.
  if (const json* rs = member(v, "routes")) {
    array(*rs, join(path, "routes"));
    for (size_t i = 0; i < rs->size(); ++i) r.routes.push_back(text(rs->at(i), item(join(path, "routes"), i)));
  }
  const json* cs = member(v, "colors");
  if (!cs) fail(join(path, "colors"), "missing");
  array(*cs, join(path, "colors"));
  // An empty list is refused too, so a rule that was read has at least one colour to pick from.
  if (cs->empty()) fail(join(path, "colors"), "needs at least one colour");
  for (size_t i = 0; i < cs->size(); ++i) r.colors.push_back(color(cs->at(i), item(join(path, "colors"), i)));
  optColor(v, "accent", path, r.accent);
  return r;
}

// `asset` must already hold all its routes, since the layout's route is looked up in it at once.
TrackLayoutSpec readLayout(const json& v, const std::string& path, const TrackAsset& asset) {
  object(v, path);
  TrackLayoutSpec l;
  const json* n = member(v, "name");
  if (!n) fail(join(path, "name"), "missing");
  l.name = text(*n, join(path, "name"));
  const json* r = member(v, "route");
  if (!r) fail(join(path, "route"), "missing");
  l.route = text(*r, join(path, "route"));
  if (!asset.findRoute(l.route)) fail(join(path, "route"), "no route \"" + l.route + "\"");
  std::string dir = optText(v, "direction", path, "forward");
  if (dir == "forward")
    l.reversed = false;
  else if (dir == "reversed")
    l.reversed = true;
  else
    fail(join(path, "direction"), "expected forward or reversed");
  l.start = optNumber(v, "start", path, 0.0f, 0.0f, 1e6f);
  // Two steps: a missing value becomes 0, then anything other than -1 or 0 is refused.
  l.startLap = optInteger(v, "startLap", path).value_or(0);
  if (l.startLap < -1 || l.startLap > 0) fail(join(path, "startLap"), "must be -1 or 0");
  // These four stay empty when the asset does not give them, so later code can tell "not set" from
  // a stated 0.
  l.startRank = optInteger(v, "startRank", path);
  l.endRank = optInteger(v, "endRank", path);
  l.showEndPos = optInteger(v, "showEndPos", path);
  l.currentRankWayPoint = optInteger(v, "currentRankWayPoint", path);
  l.bannerDistance = optNumber(v, "bannerDistance", path, l.bannerDistance, 20.0f, 5000.0f);
  l.drivingLines = optInteger(v, "drivingLines", path).value_or(3);
  if (l.drivingLines < 2 || l.drivingLines > 3) fail(join(path, "drivingLines"), "must be 2 or 3");
  l.traffic = optBool(v, "traffic", path, false);
  l.fastestCar = optNumber(v, "fastestCar", path, 0.0f, 0.0f, 500.0f);
  // The range above still lets small speeds through; this closes the gap between "off" and a
  // plausible top speed: 0 passes, 45 is refused, 60 passes.
  if (l.fastestCar > 0.0f && l.fastestCar < 60.0f)
    fail(join(path, "fastestCar"), "must be 0 (brake zones for sharp corners only) or a top speed of 60 km/h or more");
  // The three lists below are optional and follow one pattern: check the list, check each entry is
  // an object, read it, append. An absent list leaves the layout's list empty.
  if (const json* bs = member(v, "bottles")) {
    std::string bp = join(path, "bottles");
    array(*bs, bp);
    for (size_t i = 0; i < bs->size(); ++i) {
      const json& b = object(bs->at(i), item(bp, i));
      TrackBottleSpec s;
      const json* at = member(b, "at");
      if (!at) fail(join(item(bp, i), "at"), "missing");
      s.at = number(*at, join(item(bp, i), "at"));
      s.offset = optNumber(b, "offset", item(bp, i), 0.0f, -40.0f, 40.0f);
      // A bottle without a kind is a NOS1, unlike hints and obstacles, where the kind has to be
      // stated.
      std::string kind = optText(b, "kind", item(bp, i), "NOS1");
      if (kind == "NOS1")
        s.kind = TrackItemKind::NOS1;
      else if (kind == "NOS2")
        s.kind = TrackItemKind::NOS2;
      else
        fail(join(item(bp, i), "kind"), "expected NOS1 or NOS2");
      l.bottles.push_back(s);
    }
  }
  if (const json* hs = member(v, "hints")) {
    std::string hp = join(path, "hints");
    array(*hs, hp);
    for (size_t i = 0; i < hs->size(); ++i) {
      const json& h = object(hs->at(i), item(hp, i));
      TrackHintSpec s;
      // The empty fallback matches neither word, so a missing kind ends in the same error as a
      // wrong one.
      std::string kind = optText(h, "kind", item(hp, i), "");
      if (kind == "brake")
        s.kind = HintZoneKind::Brake;
      else if (kind == "drift")
        s.kind = HintZoneKind::Drift;
      else
        fail(join(item(hp, i), "kind"), "expected brake or drift");
      const json* at = member(h, "at");
      if (!at) fail(join(item(hp, i), "at"), "missing");
      s.at = number(*at, join(item(hp, i), "at"));
      s.length = optNumber(h, "length", item(hp, i), s.length, 1.0f, 200.0f);
      l.hints.push_back(s);
    }
  }
  if (const json* os = member(v, "obstacles")) {
    std::string op = join(path, "obstacles");
    array(*os, op);
    for (size_t i = 0; i < os->size(); ++i) {
      const json& o = object(os->at(i), item(op, i));
      TrackObstacleSpec s;
      const json* at = member(o, "at");
      if (!at) fail(join(item(op, i), "at"), "missing");
      s.at = number(*at, join(item(op, i), "at"));
      s.offset = optNumber(o, "offset", item(op, i), 0.0f, -40.0f, 40.0f);
      // Kept as text rather than an enum, so this test is what limits it to the three accepted
      // names; again a missing kind fails as an empty one.
      s.kind = optText(o, "kind", item(op, i), "");
      if (s.kind != "Mutou" && s.kind != "Tie" && s.kind != "LuZhang")
        fail(join(item(op, i), "kind"), "expected Mutou, Tie or LuZhang");
      l.obstacles.push_back(s);
    }
  }
  return l;
}

}  // namespace

// Returns null for an unknown name. The pointer leads into `routes`, so adding a route afterwards
// may leave it dangling.
const TrackRoute* TrackAsset::findRoute(const std::string& id) const {
  for (const TrackRoute& r : routes)
    if (r.id == id) return &r;
  return nullptr;
}

// All or nothing: one bad field gives nullopt and an `error` that starts with the asset's name,
// and a partly filled asset is never returned. Nothing is logged here; loadTrackAsset does that.
std::optional<TrackAsset> parseTrackAsset(const json& j, const std::string& assetName, std::string& error) {
  error.clear();
  TrackAsset a;
  a.assetName = assetName;
  try {
    object(j, "");
    const json* name = member(j, "name");
    if (!name) fail("name", "missing");
    a.name = text(*name, "name");
    a.scene = optInteger(j, "scene", "").value_or(0);
    // Each default is the value the fresh TrackAsset already has, so defaults are kept in one
    // place, the struct, and the limits here.
    a.step = optNumber(j, "step", "", a.step, 0.5f, 10.0f);
    a.waypointSpacing = optNumber(j, "waypointSpacing", "", a.waypointSpacing, 3.0f, 20.0f);
    a.sharpCornerRadius = optNumber(j, "sharpCornerRadius", "", a.sharpCornerRadius, 10.0f, 1000.0f);
    a.bridgeClearance = optNumber(j, "bridgeClearance", "", a.bridgeClearance, 3.0f, 50.0f);
    // The wall, look and terrain sections may each be left out, whole or in part; what is missing
    // keeps its default.
    if (const json* w = member(j, "wall")) {
      object(*w, "wall");
      a.wall.height = optNumber(*w, "height", "wall", a.wall.height, 0.3f, 10.0f);
      a.wall.offset = optNumber(*w, "offset", "wall", a.wall.offset, 0.0f, 20.0f);
      a.wall.thickness = optNumber(*w, "thickness", "wall", a.wall.thickness, 0.1f, 5.0f);
      a.wall.panelLength = optNumber(*w, "panelLength", "wall", a.wall.panelLength, 1.0f, 100.0f);
      optColor(*w, "colorA", "wall", a.wall.colorA);
      optColor(*w, "colorB", "wall", a.wall.colorB);
    }
    if (const json* c = member(j, "look")) {
      object(*c, "look");
      optColor(*c, "asphalt", "look", a.look.asphalt);
      optColor(*c, "shoulder", "look", a.look.shoulder);
      optColor(*c, "lines", "look", a.look.lines);
      optColor(*c, "kerbA", "look", a.look.kerbA);
      optColor(*c, "kerbB", "look", a.look.kerbB);
      optColor(*c, "ground", "look", a.look.ground);
      optColor(*c, "embankment", "look", a.look.embankment);
      optColor(*c, "structure", "look", a.look.structure);
      optColor(*c, "gantry", "look", a.look.gantry);
    }
    if (const json* t = member(j, "terrain")) {
      object(*t, "terrain");
      a.terrain.cell = optNumber(*t, "cell", "terrain", a.terrain.cell, 2.0f, 50.0f);
      a.terrain.margin = optNumber(*t, "margin", "terrain", a.terrain.margin, 10.0f, 2000.0f);
      a.terrain.hills = optNumber(*t, "hills", "terrain", a.terrain.hills, 0.0f, 500.0f);
      a.terrain.hillScale = optNumber(*t, "hillScale", "terrain", a.terrain.hillScale, 20.0f, 5000.0f);
    }
    // The routes have to be complete before decorations and layouts are read, as both look names
    // up with findRoute.
    const json* routes = member(j, "routes");
    if (!routes) fail("routes", "missing");
    object(*routes, "routes");
    if (routes->empty()) fail("routes", "needs at least one route");
    // The JSON library walks an object's keys in sorted order, so `routes` ends up ordered by name
    // and not as written in the asset. Refer to a route by id, not by its place in the list.
    for (auto it = routes->begin(); it != routes->end(); ++it)
      a.routes.push_back(readRoute(it.key(), it.value(), "routes." + it.key()));
    if (const json* ds = member(j, "decorations")) {
      array(*ds, "decorations");
      for (size_t i = 0; i < ds->size(); ++i) {
        DecorationRule r = readDecoration(ds->at(i), item("decorations", i));
        // An empty list passes without a check, as it names no routes.
        for (const std::string& id : r.routes)
          if (!a.findRoute(id)) fail(join(item("decorations", i), "routes"), "no route \"" + id + "\"");
        a.decorations.push_back(std::move(r));
      }
    }
    const json* layouts = member(j, "layouts");
    if (!layouts) fail("layouts", "missing");
    array(*layouts, "layouts");
    if (layouts->empty()) fail("layouts", "needs at least one layout");
    // `a` is handed over while its own layouts are still growing; that works because readLayout
    // looks at nothing but the routes.
    for (size_t i = 0; i < layouts->size(); ++i) a.layouts.push_back(readLayout(layouts->at(i), item("layouts", i), a));
  } catch (const FieldError& e) {
    // FieldError is caught ahead of its base std::exception; its text already holds the field's
    // path, giving for example "tracks/track1: wall.height: expected a number".
    error = assetName + ": " + e.what();
    return std::nullopt;
  } catch (const std::exception& e) {  // a json type error the checks above did not foresee
    error = assetName + ": " + e.what();
    return std::nullopt;
  }
  return a;
}

// Scene 3 is looked up as "tracks/track3".
std::string trackAssetName(int sceneId) { return "tracks/track" + std::to_string(sceneId); }

// Each failure is both returned in `error` and logged once, so callers need not log it again.
std::optional<TrackAsset> loadTrackAsset(const std::string& assetName, std::string& error) {
  std::string loadError;
  auto data = tx::ResourceStore::get().load<tx::DataAsset>(assetName, loadError);
  if (!data) {
    // The store's own reason is added in brackets when it gives one.
    error = assetName + ": cannot load the track asset" + (loadError.empty() ? "" : " (" + loadError + ")");
    tx::Log::error(error);
    return std::nullopt;
  }
  auto asset = parseTrackAsset(data->json, assetName, error);
  // The geometry is tested only once parsing has succeeded. Resetting the optional turns a bad
  // route into the same result as a parse error, so one line below logs either.
  if (asset && !checkTrackRoutes(*asset, error)) asset.reset();
  if (!asset) tx::Log::error(error);
  return asset;
}

// Builds every route's centre line and throws the result away, stopping at the first that is
// refused. A track is therefore rejected on loading even if no layout uses the bad route.
bool checkTrackRoutes(const TrackAsset& asset, std::string& error) {
  // `reversed` stays false: buildCenterLine checks before it reverses, so one pass covers both
  // directions. The other settings come from the asset, so the test uses its own walls and
  // clearance.
  CenterLineOptions opt;
  opt.step = asset.step;
  opt.wallOffset = asset.wall.offset;
  opt.wallThickness = asset.wall.thickness;
  opt.bridgeClearance = asset.bridgeClearance;
  for (const TrackRoute& route : asset.routes) {
    std::string why;
    if (!buildCenterLine(route, opt, why)) {
      error = asset.assetName + ": " + why;
      return false;
    }
  }
  // Clears whatever text the caller's string held, so an empty `error` goes with a true result.
  error.clear();
  return true;
}

/*
 * Turns one layout of a track asset into the data a race runs on: waypoints, grid, driving lines,
 * brake zones, items, traffic lanes, meshes and scenery. buildTrackLayoutData samples the route as
 * authored, and a second time reversed if the layout asks for it, then hands both lines to a
 * Builder whose steps fill one shared TrackLayoutData. Racing features are measured along the race
 * line from startS, while terrain, pillars and decorations follow the authored line. waypoints()
 * must run before the driving lines, brake zones and traffic lanes, which take their count and
 * startRank from it. Failures travel up as text, prefixed with the asset and layout.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "content/tracks/BrakeZonePlan.h"
#include "content/tracks/TrackLayoutData.h"
#include "content/tracks/TrackMeshes.h"

using tx::Quat;
using tx::Vec3;
using namespace trackmesh;

namespace {

constexpr float kLift = 0.5f;      // spawn and waypoint points sit this far above the surface
constexpr float kDeck = 1.0f;      // bridge deck thickness
constexpr float kGrip = 1.1f;      // tyre friction coefficient for corner speeds
constexpr float kGravity = 9.81f;
constexpr float kBrakeDecel = 9.0f;    // m/s², arcade braking
constexpr float kTopSpeedCap = 330.0f; // km/h, the fastest car
constexpr float kKerbRadius = 150.0f;  // corners tighter than this get kerbs
constexpr int kZonePiece = 8;           // waypoints a brake-zone box spans at most (sized zones)

// Drops the vertical part so the result turns about the up axis only. A direction with no
// horizontal part would give no heading, so it falls back to forward.
Quat yawTowards(const Vec3& dir) {
  Vec3 flat{dir.x, 0, dir.z};
  return Quat::lookRotation(flat.sqrLength() > 1e-8f ? flat : Vec3::forward(), Vec3::up());
}

// Nearby centre-line samples, for keeping things off the road.
class SampleHash {
 public:
  // Files each sample index under its ground cell. The line is held by reference and must outlive
  // the hash.
  SampleHash(const CenterLine& line, float cell) : line_(line), cell_(cell) {
    for (int i = 0; i < line.count(); ++i) {
      const Vec3& p = line.samples[i].position;
      cells_[key(cellOf(p.x), cellOf(p.z))].push_back(i);
    }
  }
  template <class F>
  void near(float x, float z, float radius, F&& fn) const {
    // A point within the radius is at most this many cells away. A 40 m radius with 20 m cells
    // gives r = 2, a block of 5 by 5 cells.
    int r = static_cast<int>(std::ceil(radius / cell_));
    int cx = cellOf(x), cz = cellOf(z);
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        auto it = cells_.find(key(cx + dx, cz + dz));
        if (it == cells_.end()) continue;
        for (int i : it->second) {
          const CenterSample& c = line_.samples[i];
          // Distance on the ground plane: road passing above or below counts as near, so a caller
          // that cares about height must compare y itself.
          float d = std::hypot(c.position.x - x, c.position.z - z);
          if (d < radius) fn(c, d);
        }
      }
  }

 private:
  // floor rather than truncation, so that -3 m and 3 m fall in cells -1 and 0 instead of sharing
  // cell 0.
  int cellOf(float v) const { return static_cast<int>(std::floor(v / cell_)); }
  // Masking b to its low 32 bits keeps the sign bits of a negative cell out of the half that holds
  // a, so different cell pairs get different keys.
  static int64_t key(int a, int b) { return (static_cast<int64_t>(a) << 32) ^ static_cast<int64_t>(b & 0xffffffff); }
  const CenterLine& line_;
  float cell_;
  std::unordered_map<int64_t, std::vector<int>> cells_;
};

// Footprints of placed scenery, so that items do not stand inside one another.
class Footprints {
 public:
  // Compares circles, in a linear scan over everything placed so far; two circles that just touch
  // are still free.
  bool free(float x, float z, float r) const {
    for (const auto& f : items_)
      if (std::hypot(f.x - x, f.z - z) < f.r + r) return false;
    return true;
  }
  void add(float x, float z, float r) { items_.push_back({x, z, r}); }

 private:
  struct F {
    float x, z, r;
  };
  std::vector<F> items_;
};

// The references must outlive the builder, and the first six members are filled by position in
// buildTrackLayoutData, so their order matters. `race` runs in race direction and `fwd` as
// authored; a distance along one is not valid on the other when the layout is reversed.
struct Builder {
  const TrackAsset& asset;
  const TrackLayoutSpec& spec;
  const CenterLine& race;
  const CenterLine& fwd;
  TrackLayoutData& out;
  std::string error;

  // From the road edge to the outer face of the wall: 1.5 + 0.6 = 2.1 m with the default wall.
  float wallOut() const { return asset.wall.offset + asset.wall.thickness; }
  // From the centre line to the inner face of the wall: 6 + 1.5 = 7.5 m on a 12 m road with the
  // default shoulder.
  float edge(const CenterSample& c) const { return c.width * 0.5f + asset.wall.offset; }

  // Offset and lift follow the sample's own banked frame, so lifted points stay square to the road
  // surface.
  TrackPose pose(float s, float lateral, float lift) const {
    CenterSample c = race.sampleAt(s);
    return {c.at(lateral) + c.up * lift, Quat::lookRotation(c.tangent, c.up)};
  }

  // Returns false so that a step can end with `return fail(...)`; the caller adds the asset and
  // layout names.
  bool fail(const std::string& why) {
    error = why;
    return false;
  }

  // Curvature averaged over +-10 m: what a driver sees as the corner.
  float cornerCurvature(float s) const {
    // Eleven samples, 2 m apart. The sum keeps its sign, so opposite bends within the window
    // cancel. Distances may run outside the lap here and in the other steps, which relies on
    // sampleAt wrapping them.
    float sum = 0;
    int n = 0;
    for (float d = -10; d <= 10; d += 2, ++n) sum += race.sampleAt(s + d).curvature;
    return sum / n;
  }

  bool waypoints();
  void drivingLines();
  void brakeZones();
  bool items();
  void trafficLanes();
  void roadMeshes();
  void surroundings();
  void decorate(const DecorationRule& rule, size_t ruleIndex, const Terrain& terrain, const SampleHash& hash,
                Footprints& taken, ColorBatches& batches);
};

// Spreads the ranking waypoints evenly round the loop, resolves the lap settings against their
// count, and places the grid, start line and banner.
bool Builder::waypoints() {
  const float L = race.length;
  // The spacing is stretched to close the loop without a short last gap: 1000 m at 7 m gives 143
  // waypoints, 6.99 m apart. Short loops still get eight.
  const int n = std::max(8, static_cast<int>(std::lround(L / asset.waypointSpacing)));
  const float spacing = L / n;
  LevelSettings& lv = out.level;
  // Takes the authored value or the fallback, and rejects an index outside 0 .. n - 1 because
  // these settings point into rankWaypoints.
  auto check = [&](const std::optional<int>& v, const char* field, int fallback, int& target) {
    target = v.value_or(fallback);
    if (target < 0 || target >= n) return fail(fmt::format("{} {} is not a ranking waypoint (0 .. {})", field, target, n - 1));
    return true;
  };
  lv.startLap = spec.startLap;
  // Has to come first, as the fallbacks for the three settings below are worked out from
  // startRank.
  if (!check(spec.startRank, "startRank", 0, lv.startRank)) return false;
  if (!check(spec.endRank, "endRank", lv.startRank, lv.endRank)) return false;
  int before = static_cast<int>(std::lround(spec.bannerDistance / spacing));
  // % keeps the sign of a negative number, hence the added n. With 143 waypoints, startRank 0 and
  // 200 m of banner distance, `before` is 29 and the result is 114.
  if (!check(spec.showEndPos, "showEndPos", ((lv.startRank - before) % n + n) % n, lv.showEndPos)) return false;
  // By default the waypoint just behind the start, so startRank 0 gives n - 1.
  if (!check(spec.currentRankWayPoint, "currentRankWayPoint", (lv.startRank + n - 1) % n, lv.currentRankWayPoint))
    return false;
  out.rankWaypoints.resize(n);
  // Waypoint startRank lies on the start line and the others are counted from there. The later
  // steps turn an index into a distance with this same formula, so it has to change everywhere at
  // once.
  for (int i = 0; i < n; ++i) out.rankWaypoints[i] = pose(out.startS + (i - lv.startRank) * spacing, 0, kLift);

  // Eight slots, staggered left and right, from 6 m to 34 m behind the line. They stand 2.5 m off
  // centre, or a quarter of the width on roads narrower than 10 m.
  for (int i = 0; i < 8; ++i) {
    CenterSample c = race.sampleAt(out.startS - (6.0f + 4.0f * i));
    float lateral = (i % 2 == 0 ? -1.0f : 1.0f) * std::min(2.5f, c.width * 0.25f);
    out.gridSlots[i] = {c.at(lateral) + c.up * kLift, Quat::lookRotation(c.tangent, c.up)};
  }
  out.startLine = pose(out.startS, 0, 0);
  out.bannerHolder = pose(out.startS, 0, 5.0f);
  return true;
}

// Gives each line one point per ranking waypoint, so the same index means the same place on the
// lap. The lines differ in their base offset and share one corner shift; speeds come from each
// line's own shape.
void Builder::drivingLines() {
  const int n = static_cast<int>(out.rankWaypoints.size());
  const float spacing = race.length / n;
  std::vector<CenterSample> cs(n);
  std::vector<float> apexRaw(n), apex(n);
  for (int i = 0; i < n; ++i) {
    float s = out.startS + (i - out.level.startRank) * spacing;
    cs[i] = race.sampleAt(s);
    // Shift as a fraction of the usable half width. A 40 m radius or tighter gives the full 0.4, a
    // 100 m radius 0.16; the sign of the curvature picks the side.
    apexRaw[i] = tx::clamp(cornerCurvature(s) * 40.0f, -1.0f, 1.0f) * 0.4f;
  }
  // Smooths the shift over about 25 m each way so the line eases across the road. At 7 m spacing
  // win is 4, an average of nine waypoints.
  const int win = std::max(1, static_cast<int>(std::lround(25.0f / spacing)));
  for (int i = 0; i < n; ++i) {
    float sum = 0;
    for (int d = -win; d <= win; ++d) sum += apexRaw[((i + d) % n + n) % n];
    apex[i] = sum / (2 * win + 1);
  }
  // Three lines are centre, left and right; any other number gives two. Order matters:
  // estimateLapSeconds drives the first one.
  std::vector<float> bases = spec.drivingLines == 3 ? std::vector<float>{0.0f, -0.5f, 0.5f}
                                                    : std::vector<float>{-0.35f, 0.35f};
  for (float base : bases) {
    DrivingLine line;
    std::vector<Vec3> p(n);
    for (int i = 0; i < n; ++i) {
      float half = std::max(0.5f, cs[i].width * 0.5f - 1.8f);
      float off = tx::clamp((base + apex[i]) * half, -half, half);
      p[i] = cs[i].at(off) + cs[i].up * kLift;
    }
    // Cornering speed from the line's own bend, then braking distance before each slow point.
    std::vector<float> v(n), seg(n);
    std::vector<float> heading(n);
    for (int i = 0; i < n; ++i) {
      Vec3 d = p[(i + 1) % n] - p[i];
      // The minimum length keeps the division by seg below from blowing up when two points nearly
      // coincide.
      seg[i] = std::max(0.1f, d.length());
      heading[i] = std::atan2(d.x, d.z) * tx::kRad2Deg;
    }
    // Bend in radians per metre. heading[i] belongs to the stretch leaving point i, so the turn at
    // i is measured against the stretch before it; deltaAngle takes the short way round when the
    // heading crosses its wrap point.
    std::vector<float> kappa(n);
    for (int i = 0; i < n; ++i)
      kappa[i] = tx::deltaAngle(heading[(i + n - 1) % n], heading[i]) * tx::kDeg2Rad / seg[i];
    for (int i = 0; i < n; ++i) {
      // Averages five signed values before taking the size, so small wobbles cancel instead of
      // reading as a corner. A nearly straight stretch gets a 100 km radius, which the speed cap
      // then overrides.
      float k = 0;
      for (int d = -2; d <= 2; ++d) k += kappa[((i + d) % n + n) % n];
      k = std::fabs(k / 5);
      float radius = k > 1e-5f ? 1.0f / k : 1e5f;
      v[i] = std::min(kTopSpeedCap, cornerSpeedKmh(radius)) / 3.6f;
    }
    // Walks backwards so that each point is slow enough to brake for the next: 20 m/s ahead over 7
    // m allows sqrt(400 + 126) = 22.9 m/s. The first pass starts from a v[0] that has not yet been
    // limited by braking; the second carries the limit across the end of the lap.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = n - 1; i >= 0; --i) {
        float next = v[(i + 1) % n];
        v[i] = std::min(v[i], std::sqrt(next * next + 2 * kBrakeDecel * seg[i]));
      }
    for (int i = 0; i < n; ++i) {
      // Faces from the previous point to the next, which halves the turn at the point instead of
      // snapping to the outgoing stretch.
      Vec3 dir = p[(i + 1) % n] - p[(i + n - 1) % n];
      line.points.push_back({p[i], Quat::lookRotation(dir, cs[i].up)});
      line.targetSpeeds.push_back(v[i] * 3.6f);
    }
    out.drivingLines.push_back(std::move(line));
  }
}

// Hands the corner radius at each waypoint to planBrakeZones and turns the planned waypoint ranges
// into oriented trigger boxes. A range may run past the last waypoint; it is wrapped when a box is
// stored.
void Builder::brakeZones() {
  const int n = static_cast<int>(out.rankWaypoints.size());
  const float spacing = race.length / n;
  // Takes unwrapped indices, so distances keep rising through a zone that crosses waypoint 0.
  auto sOf = [&](int i) { return out.startS + (i - out.level.startRank) * spacing; };
  std::vector<float> radius(n);
  for (int i = 0; i < n; ++i) {
    float k = std::fabs(cornerCurvature(sOf(i)));
    radius[i] = k > 1e-5f ? 1.0f / k : 1e5f;
  }
  BrakeZoneRules rules;
  rules.fastestCar = spec.fastestCar;
  rules.sharpCornerRadius = asset.sharpCornerRadius;
  rules.spacing = spacing;
  const std::vector<BrakeZonePlan> zones = planBrakeZones(radius, rules);

  // Half the widest road plus shoulder and wall. It widens the search in box(), so that a stretch
  // centred outside the box but reaching into it is still found.
  const float half = [&] {
    float w = 0;
    for (const CenterSample& c : race.samples) w = std::max(w, c.width);
    return w * 0.5f + wallOut();
  }();
  SampleHash hash(race, 25.0f);
  // The trigger box over the road from waypoint `from` to `to` (unwrapped), or none when another
  // stretch of road would be inside it and its cars would brake too.
  auto box = [&](int from, int to, const BrakeZonePlan& z) -> std::optional<BrakeZoneData> {
    // `from` must be less than `to`: with no length the sampling step below would be zero and the
    // loop would not end. shortest() passes at least two waypoints.
    float s0 = sOf(from), s1 = sOf(to);
    CenterSample a = race.sampleAt(s0), b = race.sampleAt(s1);
    // The box lies along the chord between its ends. When a hairpin brings the ends within 3 m of
    // each other the chord has no useful direction, so the entry tangent is used.
    Vec3 axis{b.position.x - a.position.x, 0, b.position.z - a.position.z};
    if (axis.length() < 3.0f) axis = {a.tangent.x, 0, a.tangent.z};
    axis = axis.normalized();
    Vec3 side = Vec3::up().cross(axis);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Grows the box round both outer wall faces, measured in the box's own axes from a.position.
    // The step is at most 2 m, and at most half the length so short zones are sampled in the
    // middle too.
    for (float s = s0; s <= s1 + 1e-3f; s += std::min(2.0f, (s1 - s0) / 2)) {
      CenterSample c = race.sampleAt(s);
      for (float lat : {-edge(c) - asset.wall.thickness, edge(c) + asset.wall.thickness}) {
        Vec3 p = c.at(lat) - a.position;
        minX = std::min(minX, p.dot(side));
        maxX = std::max(maxX, p.dot(side));
        minZ = std::min(minZ, p.dot(axis));
        maxZ = std::max(maxZ, p.dot(axis));
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    }
    // Room below the surface and above it for cars; the extremes so far are those of the road
    // alone.
    minY -= 1.0f;
    maxY += 4.0f;
    // side and axis are both horizontal, so the height has to be added on its own.
    Vec3 center = a.position + side * ((minX + maxX) / 2) + axis * ((minZ + maxZ) / 2) + Vec3{0, (minY + maxY) / 2, 0};
    Vec3 size{maxX - minX, maxY - minY, maxZ - minZ};
    bool foreign = false;
    // The box's half diagonal plus the widest half road, a circle that covers whatever the exact
    // test below could hit.
    float radius = std::hypot(size.x, size.z) / 2 + half;
    hash.near(center.x, center.z, radius, [&](const CenterSample& c, float) {
      if (foreign) return;
      // The zone's own road, with 25 m more at each end, is expected inside the box and must not
      // reject it.
      float mid = (s0 + s1) / 2, span = (s1 - s0) / 2;
      if (race.loopDistance(c.s, mid) <= span + 25.0f) return;
      Vec3 d = c.position - center;
      float reach = c.width * 0.5f;
      // Tests in the box's axes, widened by half the other road's width. The height test lets a
      // road pass over or under when it is clear of the box by more than 1 m.
      if (std::fabs(d.dot(side)) < size.x / 2 + reach && std::fabs(d.dot(axis)) < size.z / 2 + reach &&
          std::fabs(d.y) < size.y / 2 + 1.0f)
        foreign = true;
    });
    if (foreign) return std::nullopt;
    BrakeZoneData data;
    // After wrapping, endIndex can be smaller than startIndex when the zone crosses waypoint 0.
    data.startIndex = ((from % n) + n) % n;
    data.endIndex = ((to % n) + n) % n;
    data.targetSpeed = z.speed;
    data.cornerRadius = z.radius;
    data.pose = {center, Quat::lookRotation(axis, Vec3::up())};
    data.size = size;
    return data;
  };
  // A box that would hold other road is shortened from where braking starts.
  auto shortest = [&](int from, int to, const BrakeZonePlan& z) {
    // Gives up the earliest waypoints first, so the end of the range is kept. If even the last two
    // waypoints hold other road, no box is added.
    for (; to - from >= 2; ++from)
      if (auto d = box(from, to, z)) {
        out.brakeZones.push_back(*d);
        return;
      }
  };
  for (const BrakeZonePlan& z : zones) {
    if (rules.fastestCar <= 0) {
      shortest(z.start, z.end, z);
      continue;
    }
    // Long zones go in pieces that follow the road and overlap by a waypoint, so no box reaches far
    // off the road or past the corner; the driver holds one target through pieces of one zone.
    const int pieces = std::max(1, (z.end - z.start + kZonePiece - 1) / kZonePiece);
    // Integer division spreads the remainder. A zone from 10 to 30 needs three pieces with bounds
    // 10, 16, 23 and 30; with the overlap the boxes run 10-16, 15-23 and 22-30.
    for (int k = 0; k < pieces; ++k) {
      int from = z.start + (z.end - z.start) * k / pieces;
      int to = z.start + (z.end - z.start) * (k + 1) / pieces;
      shortest(k == 0 ? from : from - 1, to, z);
    }
  }
}

// Checks and places bottles, hints and obstacles, whose `at` counts from the start line in race
// direction. It stops at the first bad entry; what was already added is dropped with the whole
// result by the caller.
bool Builder::items() {
  const float L = race.length;
  for (size_t i = 0; i < spec.bottles.size(); ++i) {
    const TrackBottleSpec& b = spec.bottles[i];
    std::string where = fmt::format("bottles[{}]", i);
    // The full length is rejected as well, being the same place as 0.
    if (b.at < 0 || b.at >= L) return fail(fmt::format("{}.at: {:g} m is not within the lap of {:.0f} m", where, b.at, L));
    CenterSample c = race.sampleAt(out.startS + b.at);
    // A bottle's centre stays half a metre inside the road edge, so at most 5.5 m from the middle
    // of a 12 m road.
    if (std::fabs(b.offset) > c.width * 0.5f - 0.5f)
      return fail(fmt::format("{}.offset: {:g} m is off the {:.0f} m wide road", where, b.offset, c.width));
    BottleData d;
    d.kind = b.kind;
    d.radius = b.kind == TrackItemKind::NOS2 ? 1.5f : 1.2f;
    d.pose = pose(out.startS + b.at, b.offset, 1.0f);
    out.bottles.push_back(d);
  }
  for (size_t i = 0; i < spec.hints.size(); ++i) {
    const TrackHintSpec& h = spec.hints[i];
    if (h.at < 0 || h.at >= L)
      return fail(fmt::format("hints[{}].at: {:g} m is not within the lap of {:.0f} m", i, h.at, L));
    // `at` is where the hint begins but a pose is its middle: at 100 with length 8 is centred on
    // 104 and covers 100 to 108.
    float s = out.startS + h.at + h.length / 2;
    CenterSample c = race.sampleAt(s);
    HintZoneData d;
    d.kind = h.kind;
    d.pose = pose(s, 0, 2.5f);
    // Reaches past the outer faces of both walls, so no car on the road can pass beside it: 2 *
    // 8.1 + 1 = 17.2 m on a 12 m road with default walls.
    d.size = {2 * (edge(c) + asset.wall.thickness) + 1.0f, 6.0f, h.length};
    out.hints.push_back(d);
  }
  for (size_t i = 0; i < spec.obstacles.size(); ++i) {
    const TrackObstacleSpec& o = spec.obstacles[i];
    if (o.at < 0 || o.at >= L)
      return fail(fmt::format("obstacles[{}].at: {:g} m is not within the lap of {:.0f} m", i, o.at, L));
    CenterSample c = race.sampleAt(out.startS + o.at);
    // Measured from the wall rather than the road edge, so obstacles may stand on the shoulder: up
    // to 7 m out on a 12 m road, where bottles stop at 5.5 m.
    if (std::fabs(o.offset) > edge(c) - 0.5f)
      return fail(fmt::format("obstacles[{}].offset: {:g} m is off the road", i, o.offset));
    ObstacleData d;
    d.tag = o.kind;
    ColorBatches looks;
    if (o.kind == "Mutou") {  // two stacked crates
      // The meshes are modelled about the middle of the size box. The lower crate's underside is
      // at -0.5 - 0.6 = -1.1, half of 2.2, so it meets the road once the pose is lifted; keep size
      // and shapes in step.
      d.size = {1.6f, 2.2f, 1.6f};
      tx::Color wood{0.55f, 0.36f, 0.18f, 1}, slat{0.40f, 0.25f, 0.12f, 1};
      addBox(looks.of(wood, "Crate"), {0, -0.5f, 0}, {1.5f, 1.2f, 1.5f});
      addBox(looks.of(wood, "Crate"), {0.1f, 0.5f, -0.05f}, {1.1f, 0.9f, 1.1f}, {{}, Quat::euler(0, 17, 0)});
      addBox(looks.of(slat, "Crate slats"), {0, -0.5f, 0}, {1.56f, 0.18f, 1.56f});
    } else if (o.kind == "Tie") {  // iron drums
      d.size = {1.4f, 1.3f, 1.4f};
      tx::Color iron{0.25f, 0.35f, 0.48f, 1}, band{0.75f, 0.75f, 0.78f, 1};
      addCylinder(looks.of(iron, "Drum"), {0, -0.65f, 0}, 0.6f, 1.3f, 12);
      addCylinder(looks.of(band, "Drum bands"), {0, -0.25f, 0}, 0.62f, 0.08f, 12);
      addCylinder(looks.of(band, "Drum bands"), {0, 0.25f, 0}, 0.62f, 0.08f, 12);
    } else {  // LuZhang: striped road barrier
      // Any kind not matched above ends up with this shape, while its tag keeps the authored text.
      d.size = {3.2f, 1.1f, 0.5f};
      tx::Color red{0.85f, 0.12f, 0.10f, 1}, white{0.95f, 0.95f, 0.95f, 1}, leg{0.2f, 0.2f, 0.22f, 1};
      // Six panels of 0.5333 m fill the 3.2 m width, the first centred half a panel in from the
      // left end.
      for (int k = 0; k < 6; ++k)
        addBox(looks.of(k % 2 ? white : red, "Barrier"), {-1.3333f + k * 0.5333f, 0.2f, 0}, {0.5333f, 0.45f, 0.2f});
      addBox(looks.of(leg, "Barrier legs"), {-1.3f, -0.3f, 0}, {0.15f, 0.5f, 0.5f});
      addBox(looks.of(leg, "Barrier legs"), {1.3f, -0.3f, 0}, {0.15f, 0.5f, 0.5f});
    }
    // Lifted by half the height, because the pose is the middle of the box and its underside
    // should rest on the road.
    d.pose = pose(out.startS + o.at, o.offset, d.size.y / 2);
    d.meshes = looks.take();
    out.obstacles.push_back(std::move(d));
  }
  return true;
}

// Builds one lane each way, on the right-hand side for its own direction. Both keep their points
// in waypoint order, so the oncoming lane faces towards lower indices.
void Builder::trafficLanes() {
  if (!spec.traffic) return;
  const int n = static_cast<int>(out.rankWaypoints.size());
  const float spacing = race.length / n;
  for (int dir = 0; dir < 2; ++dir) {
    TrafficLane lane;
    lane.forward = dir == 0;
    for (int i = 0; i < n; ++i) {
      CenterSample c = race.sampleAt(out.startS + (i - out.level.startRank) * spacing);
      // 27% of the width from the centre line, 3.24 m on a 12 m road.
      float lateral = (lane.forward ? 1.0f : -1.0f) * c.width * 0.27f;
      Vec3 facing = lane.forward ? c.tangent : -c.tangent;
      lane.points.push_back({c.at(lateral) + c.up * kLift, Quat::lookRotation(facing, c.up)});
    }
    out.trafficLanes.push_back(std::move(lane));
  }
}

void Builder::roadMeshes() {
  const TrackLook& look = asset.look;
  out.road.name = "Road";
  out.road.color = look.asphalt;
  buildRoadSurface(out.road, race, asset.wall.offset);

  // Each layer of paint has its own height above the asphalt, from 0.008 m for shoulders to 0.03 m
  // for kerbs, so that overlapping layers do not flicker.
  ColorBatches details;
  const float L = race.length;
  if (asset.wall.offset > 0.05f)
    for (int side = -1; side <= 1; side += 2)
      addEdgeRibbon(details.of(look.shoulder, "Shoulders"), race, 0, L, side, 0.0f, asset.wall.offset, 0.008f);
  for (int side = -1; side <= 1; side += 2)
    addEdgeRibbon(details.of(look.lines, "Lines"), race, 0, L, side, -0.6f, -0.35f, 0.015f);
  // Centre dashes of 3 m with 6 m gaps, counted from the start line and kept 4 m clear of it at
  // both ends of the lap, leaving the chequers free.
  for (float s = 4.0f; s + 3.0f < L - 4.0f; s += 9.0f)
    addRibbon(details.of(look.lines, "Lines"), race, out.startS + s, out.startS + s + 3.0f, -0.1f, 0.1f, 0.015f);

  // Kerbs on the corners, alternating blocks.
  const int m = race.count();
  std::vector<char> bend(m, 0);
  // Carries the kerb about 6 m past each end of a corner: three samples with a 2 m step. Marks
  // wrap, so a corner across the line's first sample stays whole.
  const int grow = std::max(1, static_cast<int>(std::lround(6.0f / race.step)));
  for (int k = 0; k < m; ++k)
    if (std::fabs(race.samples[k].curvature) * kKerbRadius > 1.0f)
      for (int d = -grow; d <= grow; ++d) bend[race.wrap(k + d)] = 1;
  // With a shoulder of at least 1 m the kerb straddles the road edge; with less room it lies
  // wholly on the asphalt so it does not run into the wall.
  float in = asset.wall.offset >= 1.0f ? -0.3f : -1.0f, outer = asset.wall.offset >= 1.0f ? 0.9f : 0.0f;
  const float block = 2.0f;
  // Counts from the line's first sample, not from the start line, because bend is indexed by
  // sample. The last block is cut at the lap length, and the 0.01 m margin avoids a sliver after
  // it.
  for (float s = 0; s < L - 0.01f; s += block) {
    float e = std::min(L, s + block);
    if (!bend[race.wrap(static_cast<int>((s + e) / 2 / race.step))]) continue;
    const tx::Color& col = static_cast<int>(s / block) % 2 ? look.kerbA : look.kerbB;
    for (int side = -1; side <= 1; side += 2)
      addEdgeRibbon(details.of(col, "Kerbs"), race, s, e, side, in, outer, 0.03f);
  }

  // Chequered start line and the grid boxes.
  CenterSample c = race.sampleAt(out.startS);
  const float sq = 0.8f;
  // Whole squares centred on the road, leaving at least 0.6 m free at each side where there is
  // room: 12 m gives 13 columns, 10.4 m wide. One row lies before the line and one after.
  int cols = std::max(2, static_cast<int>(std::floor((c.width - 1.2f) / sq)));
  tx::Color black{0.05f, 0.05f, 0.05f, 1};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < cols; ++col) {
      float lat = -cols * sq / 2 + col * sq;
      float s0 = out.startS - sq + row * sq;
      addRibbon(details.of((row + col) % 2 ? black : look.lines, (row + col) % 2 ? "Start squares" : "Lines"), race, s0,
                s0 + sq, lat, lat + sq, 0.02f);
    }
  // Marks the front of each grid box, 2.6 m ahead of its slot. Spacing and side repeat the formula
  // in waypoints(); change both together.
  for (int i = 0; i < 8; ++i) {
    float s = out.startS - (6.0f + 4.0f * i) + 2.6f;
    CenterSample g = race.sampleAt(s);
    float lateral = (i % 2 == 0 ? -1.0f : 1.0f) * std::min(2.5f, g.width * 0.25f);
    addRibbon(details.of(look.lines, "Lines"), race, s, s + 0.25f, lateral - 1.3f, lateral + 1.3f, 0.02f);
  }
  out.roadDetails = details.take();

  // Each side is built twice: here as one mesh per side, and below as the two panel colours that
  // go into wallMeshes.
  out.wallLeft.name = "WallLeft";
  out.wallLeft.color = asset.wall.colorA;
  buildWall(out.wallLeft, race, asset.wall, -1, -1);
  out.wallRight.name = "WallRight";
  out.wallRight.color = asset.wall.colorA;
  buildWall(out.wallRight, race, asset.wall, 1, -1);
  ColorBatches walls;
  for (int side = -1; side <= 1; side += 2) {
    buildWall(walls.of(asset.wall.colorA, "Wall panels A"), race, asset.wall, side, 0);
    buildWall(walls.of(asset.wall.colorB, "Wall panels B"), race, asset.wall, side, 1);
  }
  out.wallMeshes = walls.take();
}

// The terrain comes first because the embankment, pillars and decorations take their heights from
// it. Pillars and gantry then claim their footprints before the decorations, which give way to
// them.
void Builder::surroundings() {
  const TrackLook& look = asset.look;
  Terrain terrain;
  terrain.build(fwd, asset);
  out.ground = terrain.mesh(look.ground);

  ColorBatches structures;
  buildEmbankment(structures.of(look.embankment, "Embankment"), structures.of(look.structure, "Bridge deck"), fwd,
                  asset.wall, terrain, kDeck);

  SampleHash hash(fwd, 20.0f);
  Footprints taken;

  // Pillars under the bridge decks, clear of the road passing below.
  for (const CenterSample& c : fwd.samples) {
    if (c.bridge < 0) continue;
    // Picks about one sample in every 16 m: with a 2 m step, those at 0, 16, 32 and so on.
    if (std::fmod(c.s, 16.0f) >= fwd.step) continue;
    float bottom = c.position.y - kDeck;
    float ground = terrain.heightAt(c.position.x, c.position.z);
    // Near the ends of a ramp there is too little height under the deck for a pillar.
    if (bottom - ground < 2.5f) continue;
    bool clear = true;
    hash.near(c.position.x, c.position.z, 40.0f, [&](const CenterSample& o, float d) {
      // The deck's own samples lie right above the pillar and would rule out every one of them.
      if (o.bridge == c.bridge) return;
      if (d < o.width * 0.5f + wallOut() + 3.0f) clear = false;
    });
    if (!clear) continue;
    // The extra 0.2 m sinks the pillar 0.1 m into both deck and ground, so no gap shows.
    Vec3 size{2.4f, bottom - ground + 0.2f, 1.4f};
    Vec3 center{c.position.x, (bottom + ground) / 2, c.position.z};
    Quat rot = yawTowards(c.tangent);
    addBox(structures.of(look.structure, "Bridge deck"), {}, size, {center, rot});
    out.scenery.push_back({SceneryKind::Pillar, center, rot, size});
    taken.add(center.x, center.z, 2.0f);
  }

  // Start gantry astride the line.
  {
    // The start line is a distance along the race line, so unlike the rest of this step the gantry
    // cannot use fwd.
    CenterSample c = race.sampleAt(out.startS);
    // On a 12 m road with default walls the posts are centred 8.9 m out, which leaves 0.3 m
    // between the wall and a post 1 m thick.
    float half = edge(c) + asset.wall.thickness + 0.8f;
    Quat rot = yawTowards(c.tangent);
    float base = c.position.y - 0.3f;
    for (int side = -1; side <= 1; side += 2) {
      Vec3 foot = c.position + c.flatRight * (side * half);
      Vec3 center{foot.x, base + 4.0f, foot.z};
      Vec3 size{1.0f, 8.0f, 1.0f};
      addBox(structures.of(look.gantry, "Gantry"), {}, size, {center, rot});
      out.scenery.push_back({SceneryKind::Gantry, center, rot, size});
      taken.add(center.x, center.z, 2.0f);
    }
    // The beam's underside is 7 m above the sunken base, about 6.7 m over the road. It is added as
    // mesh alone, while the posts are also listed as scenery.
    Vec3 top{c.position.x, base + 7.7f, c.position.z};
    addBox(structures.of(look.gantry, "Gantry"), {}, {2 * half + 1.0f, 1.4f, 1.0f}, {top, rot});
    addBox(structures.of(look.lines, "Gantry stripes"), {0, 0, 0.52f}, {2 * half - 1.0f, 0.45f, 0.05f}, {top, rot});
    addBox(structures.of(look.lines, "Gantry stripes"), {0, 0, -0.52f}, {2 * half - 1.0f, 0.45f, 0.05f}, {top, rot});
  }
  out.structures = structures.take();

  ColorBatches scenery;
  for (size_t i = 0; i < asset.decorations.size(); ++i) {
    const DecorationRule& r = asset.decorations[i];
    // A rule that names no routes applies to every route.
    if (!r.routes.empty() && std::find(r.routes.begin(), r.routes.end(), spec.route) == r.routes.end()) continue;
    decorate(r, i, terrain, hash, taken, scenery);
  }
  out.sceneryMeshes = scenery.take();
}

// Walks the authored line and makes one try per side at each stop: draw a size, distance and
// colour, reject spots too near any road or earlier item, then build the mesh and record the item.
// A rejected try is dropped, not moved.
void Builder::decorate(const DecorationRule& rule, size_t ruleIndex, const Terrain& terrain, const SampleHash& hash,
                       Footprints& taken, ColorBatches& batches) {
  // Seeded from asset, route and rule index, so every build repeats the same sequence. Adding or
  // reordering a draw changes what the rule places after it, and moving a rule in the list reseeds
  // it.
  Rng rng(hashText(asset.assetName + "/" + spec.route, ruleIndex * 7919 + 17));
  const float to = rule.to < 0 ? fwd.length : std::min(rule.to, fwd.length);
  // Steps vary by a fifth either way, 16 to 24 m for a spacing of 20. The spacing must be positive
  // or the walk never ends.
  for (float s = rule.from + rng.range(0, rule.spacing); s < to; s += rule.spacing * rng.range(0.8f, 1.2f)) {
    for (int side = -1; side <= 1; side += 2) {
      if (rule.side != 0 && side != rule.side) continue;
      if (rng.value() >= rule.chance) continue;
      float height = rng.range(rule.minSize, rule.maxSize);
      float distance = rng.range(rule.minDistance, rule.maxDistance);
      // The rule needs at least one colour to choose from.
      const tx::Color color = rule.colors[rng.below(static_cast<int>(rule.colors.size()))];
      CenterSample c = fwd.sampleAt(s);
      // Footprint: half extents across (toward the road) and along.
      float across = 0.5f, along = 0.5f;
      // w runs along the road and d away from it; they stay zero for kinds other than buildings
      // and stands.
      float w = 0, d = 0;
      switch (rule.kind) {
        case DecorationKind::Tree: across = along = 0.3f * height; break;
        case DecorationKind::Building:
          w = rng.range(12, 22);
          d = rng.range(10, 18);
          across = d / 2;
          along = w / 2;
          break;
        case DecorationKind::LampPost: across = along = 0.4f; break;
        case DecorationKind::Stand:
          w = rng.range(30, 50);
          d = height * 1.3f;
          across = d / 2;
          along = w / 2;
          break;
        case DecorationKind::Cone: across = along = 0.35f * height; break;
        case DecorationKind::Rock: across = along = 0.55f * height; break;
      }
      // From the centre line to the item's middle. An 8 m tree 4 m from the wall on a 12 m road:
      // 7.5 + 0.6 + 4 + 2.4 = 14.5 m. flatRight keeps banking from tilting the offset.
      float offset = edge(c) + asset.wall.thickness + distance + across;
      Vec3 at = c.position + c.flatRight * (side * offset);
      float footprint = std::max(across, along);
      // Long items (stands, buildings) run along the road: check their whole length.
      bool clear = true;
      Vec3 alongDir = c.tangent;
      alongDir.y = 0;
      alongDir = alongDir.normalized();
      // Checks five points from one end to the other; the slack in 1.01 keeps rounding from losing
      // the last. A long stand beside a bend could clear the road in the middle and still cut it
      // at an end.
      for (float t = -1; t <= 1.01f && clear; t += 0.5f) {
        Vec3 q = at + alongDir * (t * along);
        hash.near(q.x, q.z, across + 40.0f, [&](const CenterSample& o, float dist) {
          if (dist < o.width * 0.5f + wallOut() + 1.0f + across) clear = false;
        });
      }
      if (!clear || !taken.free(at.x, at.z, footprint)) continue;
      taken.add(at.x, at.z, footprint);
      // Sunk 0.1 m so that the base does not hover over uneven ground.
      float ground = terrain.heightAt(at.x, at.z) - 0.1f;
      Vec3 base{at.x, ground, at.z};
      // Facing the road.
      Quat face = yawTowards(c.flatRight * static_cast<float>(-side));
      Placement p{base, face};
      const tx::Color dark = color * 0.75f;
      tx::Color darkOpaque{dark.r, dark.g, dark.b, 1};
      SceneryItem item;
      item.position = base;
      item.rotation = face;
      switch (rule.kind) {
        case DecorationKind::Tree: {
          item.kind = SceneryKind::Tree;
          float trunkR = std::max(0.18f, 0.05f * height);
          // Trees have no front, so a random turn replaces the road facing; the item's rotation
          // has to follow it.
          p.rotation = Quat::euler(0, rng.range(0, 360), 0);
          addCylinder(batches.of(rule.accent, "Trunks"), {}, trunkR, 0.4f * height, 6, p);
          if (rng.value() < 0.5f) {
            addCone(batches.of(color, "Foliage"), {0, 0.25f * height, 0}, 0.26f * height, 0.5f * height, 8, p);
            addCone(batches.of(color, "Foliage"), {0, 0.5f * height, 0}, 0.19f * height, 0.5f * height, 8, p);
          } else {
            addSphere(batches.of(color, "Foliage"), {0, 0.62f * height, 0}, 0.3f * height, 4, 7, p);
          }
          // Covers the trunk at full height but not the foliage: 1 m wide for an 8 m tree, though
          // its footprint reserves a 2.4 m radius.
          item.size = {2 * trunkR + 0.2f, height, 2 * trunkR + 0.2f};
          item.rotation = p.rotation;
          break;
        }
        case DecorationKind::Building: {
          item.kind = SceneryKind::Building;
          addBox(batches.of(color, "Buildings"), {0, height / 2, 0}, {w, height, d}, p);
          addBox(batches.of(darkOpaque, "Roofs"), {0, height + 0.25f, 0}, {w + 0.6f, 0.5f, d + 0.6f}, p);
          TrackMeshData& glass = batches.of(rule.accent, "Windows");
          // One band per storey, stopping short of the roof: a 10 m building gets bands at 2.4 and
          // 5.8 m.
          for (float y = 2.4f; y < height - 1.2f; y += 3.4f) {
            addBox(glass, {0, y, d / 2 + 0.05f}, {w - 2.0f, 1.3f, 0.12f}, p);
            addBox(glass, {0, y, -d / 2 - 0.05f}, {w - 2.0f, 1.3f, 0.12f}, p);
            addBox(glass, {w / 2 + 0.05f, y, 0}, {0.12f, 1.3f, d - 2.0f}, p);
            addBox(glass, {-w / 2 - 0.05f, y, 0}, {0.12f, 1.3f, d - 2.0f}, p);
          }
          item.size = {w, height, d};
          break;
        }
        case DecorationKind::LampPost: {
          item.kind = SceneryKind::LampPost;
          addCylinder(batches.of(color, "Lamp posts"), {}, 0.12f, height, 6, p);
          addBox(batches.of(color, "Lamp posts"), {0, height - 0.1f, 1.0f}, {0.12f, 0.12f, 2.0f}, p);
          addBox(batches.of(rule.accent, "Lamps"), {0, height - 0.25f, 1.9f}, {0.5f, 0.18f, 0.9f}, p);
          item.size = {0.4f, height, 0.4f};
          break;
        }
        case DecorationKind::Stand: {
          item.kind = SceneryKind::Stand;
          const int tiers = 5;
          for (int t = 0; t < tiers; ++t) {
            // Tier 0 is the lowest and nearest the road, each later one higher and further back.
            // For a height of 5 m they rise from 0.8 to 4 m.
            float th = height * (t + 1) / tiers * 0.8f, z = d / 2 - (t + 0.5f) * d / tiers;
            addBox(batches.of(color, "Stands"), {0, th / 2, z}, {w, th, d / tiers}, p);
            addBox(batches.of(rule.accent, "Seats"), {0, th + 0.15f, z + d / tiers * 0.15f}, {w - 1.0f, 0.3f, d / tiers * 0.45f}, p);
          }
          addBox(batches.of(darkOpaque, "Stand roofs"), {0, height + 2.5f, -d * 0.1f}, {w + 2.0f, 0.4f, d * 0.85f}, p);
          for (int sx = -1; sx <= 1; sx += 2)
            addBox(batches.of(darkOpaque, "Stand roofs"), {sx * (w / 2 - 0.3f), (height + 2.5f) / 2, -d / 2 + 0.3f},
                   {0.35f, height + 2.5f, 0.35f}, p);
          // Leaves out the roof, which stands 2.5 m above this height.
          item.size = {w, height, d};
          break;
        }
        case DecorationKind::Cone: {
          item.kind = SceneryKind::Cone;
          // For cones the drawn height is a scale: at 1 the tip is at 0.79 m, just inside the 0.8
          // m size.
          float k = height;
          addCone(batches.of(color, "Cones"), {0, 0.04f, 0}, 0.28f * k, 0.75f * k, 10, p);
          addCylinder(batches.of(rule.accent, "Cone bands"), {0, 0.33f * k, 0}, 0.19f * k, 0.1f * k, 10, p);
          addBox(batches.of({0.08f, 0.08f, 0.08f, 1}, "Cone feet"), {0, 0.02f, 0}, {0.6f * k, 0.04f, 0.6f * k}, p);
          item.size = {0.6f * k, 0.8f * k, 0.6f * k};
          break;
        }
        case DecorationKind::Rock: {
          item.kind = SceneryKind::Rock;
          // Centred at 0.35 of the height with a vertical radius of 0.5, the rock sinks 0.15 into
          // the ground and shows 0.85, which is the size recorded below.
          Vec3 radii{height * rng.range(0.6f, 1.1f) * 0.5f, height * 0.5f, height * rng.range(0.5f, 0.9f) * 0.5f};
          p.rotation = Quat::euler(0, rng.range(0, 360), 0);
          addRock(batches.of(color, "Rocks"), {0, height * 0.35f, 0}, radii, rng, p);
          item.size = {2 * radii.x, height * 0.85f, 2 * radii.z};
          item.rotation = p.rotation;
          break;
        }
      }
      // Raises the position from the foot to the middle of the size box, matching the pillars and
      // gantry posts already in the list.
      item.position = base + item.rotation * Vec3{0, item.size.y / 2, 0};
      out.scenery.push_back(item);
    }
  }
}

}  // namespace

// The speed at which grip just supplies the turning force, v² = grip * g * r. A 50 m radius gives
// 23.2 m/s, about 84 km/h; a negative radius counts as 0.
float cornerSpeedKmh(float radius) { return std::sqrt(kGrip * kGravity * std::max(0.0f, radius)) * 3.6f; }

// Returns nothing and fills `error` when the index, the route, a centre line or an authored value
// is bad; the error is cleared on entry.
std::optional<TrackLayoutData> buildTrackLayoutData(const TrackAsset& asset, int layoutIndex, std::string& error) {
  error.clear();
  if (layoutIndex < 0 || layoutIndex >= static_cast<int>(asset.layouts.size())) {
    error = fmt::format("{}: no layout {} (the asset has {})", asset.assetName, layoutIndex, asset.layouts.size());
    return std::nullopt;
  }
  const TrackLayoutSpec& spec = asset.layouts[layoutIndex];
  const std::string where = fmt::format("{}: layouts[{}] \"{}\"", asset.assetName, layoutIndex, spec.name);
  const TrackRoute* route = asset.findRoute(spec.route);
  if (!route) {
    error = where + ": no route \"" + spec.route + "\"";
    return std::nullopt;
  }
  CenterLineOptions opt;
  opt.step = asset.step;
  opt.wallOffset = asset.wall.offset;
  opt.wallThickness = asset.wall.thickness;
  opt.bridgeClearance = asset.bridgeClearance;
  opt.deckThickness = kDeck;
  CenterLineReport report;
  std::string why;
  // Built even for a reversed layout, as the surroundings follow it and the bridge clearances are
  // reported from it.
  auto fwd = buildCenterLine(*route, opt, why, &report);
  if (!fwd) {
    error = where + ": " + why;
    return std::nullopt;
  }
  CenterLine race = *fwd;
  if (spec.reversed) {
    // Set after fwd is built, since both calls share these options.
    opt.reversed = true;
    auto rev = buildCenterLine(*route, opt, why);
    if (!rev) {
      error = where + ": " + why;
      return std::nullopt;
    }
    race = std::move(*rev);
  }

  TrackLayoutData out;
  out.assetName = asset.assetName;
  out.trackName = asset.name;
  out.layoutName = spec.name;
  out.sceneId = asset.scene;
  out.layoutIndex = layoutIndex;
  out.length = race.length;
  out.startS = race.wrapS(spec.start);
  out.bridgeClearances = report.bridgeClearances;

  Builder b{asset, spec, race, *fwd, out, {}};
  // The two steps that can reject the layout run before the costly mesh work, and || stops at the
  // first failure so its message is kept.
  if (!b.waypoints() || !b.items()) {
    error = where + ": " + b.error;
    return std::nullopt;
  }
  b.drivingLines();
  b.brakeZones();
  b.trafficLanes();
  b.roadMeshes();
  b.surroundings();
  // Has to stay last: b refers to race, and moving it earlier would leave the steps an emptied
  // line.
  out.centerLine = std::move(race);
  return out;
}

// Drives the first line once round from its slowest point, limited by target speeds, top speed and
// a fading acceleration. Gives 0 without a line or a positive top speed.
float estimateLapSeconds(const TrackLayoutData& data, float topSpeedKmh) {
  if (data.drivingLines.empty() || topSpeedKmh <= 0) return 0;
  const DrivingLine& line = data.drivingLines[0];
  const int n = static_cast<int>(line.points.size());
  const float top = topSpeedKmh / 3.6f;
  std::vector<float> cap(n), seg(n), v(n);
  int slowest = 0;
  for (int i = 0; i < n; ++i) {
    cap[i] = std::min(line.targetSpeeds[i] / 3.6f, top);
    seg[i] = (line.points[(i + 1) % n].position - line.points[i].position).length();
    if (cap[i] < cap[slowest]) slowest = i;
  }
  // Accelerate out of the slowest point round the lap; the caps already hold the braking.
  v[slowest] = cap[slowest];
  // Starting at the slowest point means the car is surely down to that speed there, so one lap is
  // enough and no starting speed has to be guessed.
  for (int k = 1; k < n; ++k) {
    int i = (slowest + k) % n, p = (i + n - 1) % n;
    // Acceleration falls with the square of speed: 6.5 m/s² from rest, 4.9 at half the top speed.
    // The 5% floor keeps it from reaching zero at the top.
    float accel = 6.5f * std::max(0.05f, 1.0f - (v[p] / top) * (v[p] / top));
    v[i] = std::min(cap[i], std::sqrt(v[p] * v[p] + 2 * accel * seg[p]));
  }
  float time = 0;
  // Each stretch takes its length over the mean of its end speeds; the 1 m/s floor avoids dividing
  // by zero.
  for (int i = 0; i < n; ++i) time += seg[i] / std::max(1.0f, 0.5f * (v[i] + v[(i + 1) % n]));
  return time;
}

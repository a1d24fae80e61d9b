/*
 * Checks the track pipeline from JSON to finished layout: parseTrackAsset reads the JSON,
 * buildTrackLayoutData turns one of its layouts into geometry, and loadTrackAsset does the reading
 * for assets in the resource store. The geometry tests feed synthetic circles and stadiums through
 * build() and compare the result with values that can be worked out by hand. The error tests pin
 * which stage refuses a bad asset and what the message must contain. The TrackAssets tests run the
 * stored tracks, so they depend on the global ResourceStore, which the fixture resets before each
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "content/tracks/TrackLayoutData.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "tests/content/track_fixtures.h"

using nlohmann::json;
using tx::Vec3;

namespace {

// Turns a refused layout into an exception carrying the builder's message, so a geometry test
// fails with the reason instead of dereferencing an empty result.
TrackLayoutData build(const json& j, int layout = 0) {
  TrackAsset a = trackfix::parse(j);
  std::string error;
  auto d = buildTrackLayoutData(a, layout, error);
  if (!d) throw std::runtime_error(error);
  return *d;
}

// Every waypoint faces the next one.
void expectForwardAlongRace(const std::vector<TrackPose>& wps) {
  // The index wraps, so the last waypoint is compared with the first and the closing step of the
  // loop is covered too. A dot product of 0.9 allows about 26 degrees between the heading and the
  // direction to the next point. The ASSERT leaves only this helper; the calling test carries on.
  for (size_t i = 0; i < wps.size(); ++i) {
    Vec3 toNext = (wps[(i + 1) % wps.size()].position - wps[i].position).normalized();
    ASSERT_GT(wps[i].forward().dot(toNext), 0.9f) << "waypoint " << i;
  }
}

// Height of the ground grid (row-major vertices, split like the builder's triangles) at x, z.
float groundHeight(const TrackMeshData& g, float x, float z) {
  // The grid's shape is recovered from its vertices alone: the spacing comes from the first two,
  // so the first row must run along x and the cells must be square.
  const float x0 = g.vertices[0].x, z0 = g.vertices[0].z, cell = g.vertices[1].x - g.vertices[0].x;
  // Counts the vertices sharing the first z exactly, which gives the row length; the number of
  // rows follows by division.
  int nx = 1;
  while (nx < static_cast<int>(g.vertices.size()) && g.vertices[nx].z == z0) ++nx;
  const int nz = static_cast<int>(g.vertices.size()) / nx;
  // Stopping at nx - 1.001 keeps ix + 1 a valid column. With nx = 5 the largest fx is 3.999, so ix
  // is 3 and its neighbour 4. Points outside the grid take the height at its edge.
  float fx = tx::clamp((x - x0) / cell, 0.0f, nx - 1.001f), fz = tx::clamp((z - z0) / cell, 0.0f, nz - 1.001f);
  int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  float tx_ = fx - ix, tz = fz - iz;
  auto h = [&](int a, int b) { return g.vertices[static_cast<size_t>(b) * nx + a].y; };
  // The cell's diagonal runs from (ix + 1, iz) to (ix, iz + 1), and this is the triangle at the
  // (ix, iz) corner. With heights 0 there, 1 along x and 2 along z, the point (0.25, 0.5) gives 0
  // + 0.25 + 1 = 1.25.
  if (tx_ + tz <= 1) return h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx_ + (h(ix, iz + 1) - h(ix, iz)) * tz;
  // The other triangle is measured back from the opposite corner, hence the 1 - tx_ and 1 - tz
  // weights. Both formulas agree on the diagonal, so the height has no step there.
  return h(ix + 1, iz + 1) + (h(ix, iz + 1) - h(ix + 1, iz + 1)) * (1 - tx_) + (h(ix + 1, iz) - h(ix + 1, iz + 1)) * (1 - tz);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks that a mesh can be indexed without reading past its vertices and holds no NaN or infinite
// values. The name in what goes into each message, because one layout passes many meshes through
// here.
void expectSoundMesh(const TrackMeshData& m, const std::string& what) {
  ASSERT_FALSE(m.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  ASSERT_EQ(m.normals.size(), m.vertices.size()) << what;
  for (const Vec3& v : m.vertices) ASSERT_TRUE(finite(v)) << what;
  for (const Vec3& n : m.normals) ASSERT_TRUE(finite(n)) << what;
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
}

}  // namespace

TEST(TrackGeometry, CircleClosesWithItsCircumference) {
  TrackLayoutData d = build(trackfix::asset(trackfix::circlePoints(120, 16)));
  // For radius 120 the circumference is about 754, and the 0.5% tolerance allows roughly 3.8
  // either way.
  EXPECT_NEAR(d.length, 2 * tx::kPi * 120, 2 * tx::kPi * 120 * 0.005);
  const auto& s = d.centerLine.samples;
  // The loop joins up: the last sample is one step from the first, in the same direction.
  EXPECT_NEAR((s.back().position - s.front().position).length(), d.centerLine.step, 0.05f);
  EXPECT_GT(s.back().tangent.dot(s.front().tangent), 0.99f);
  // The reciprocal keeps its sign, so a left-hand curvature would give about -120 and fail, as
  // would a straight sample with curvature 0.
  for (const CenterSample& c : s) EXPECT_NEAR(1.0f / c.curvature, 120.0f, 12.0f);  // right-hand turn, positive
}

TEST(TrackGeometry, WaypointsFaceTheRaceDirectionAndReversingFlipsThem) {
  json fwd = trackfix::asset(trackfix::circlePoints(120, 16), {{"start", 100}});
  json rev = trackfix::asset(trackfix::circlePoints(120, 16), {{"start", 100}, {"direction", "reversed"}});
  TrackLayoutData a = build(fwd), b = build(rev);
  expectForwardAlongRace(a.rankWaypoints);
  expectForwardAlongRace(b.rankWaypoints);
  for (const auto& line : a.drivingLines) expectForwardAlongRace(line.points);
  for (const auto& line : b.drivingLines) expectForwardAlongRace(line.points);
  // Seen from above the forward layout turns right all the way round, the reversed one left.
  auto turn = [](const TrackLayoutData& d) {
    // The y part of the cross product is positive when the heading swings to the right: from (0,
    // 0, 1) towards +x it is 1 times the new x. Five waypoints cover well under half the circle,
    // so the sign can't be ambiguous.
    const auto& w = d.rankWaypoints;
    return w[0].forward().cross(w[5].forward()).y;
  };
  EXPECT_GT(turn(a), 0.0f);
  EXPECT_LT(turn(b), 0.0f);
  // Where both pass the same spot they face opposite ways.
  const TrackPose& p = a.rankWaypoints[10];
  // The two layouts number their waypoints in opposite directions, so the matching spot has to be
  // searched for by distance. Waypoints are at most 8 apart, which puts the nearest one about 4
  // away at worst, inside the limit of 5.
  const TrackPose* nearest = &b.rankWaypoints[0];
  for (const TrackPose& q : b.rankWaypoints)
    if ((q.position - p.position).length() < (nearest->position - p.position).length()) nearest = &q;
  EXPECT_LT((nearest->position - p.position).length(), 5.0f);
  EXPECT_LT(p.forward().dot(nearest->forward()), -0.95f);
  // The lap settings point at the line and the waypoint behind it.
  EXPECT_EQ(a.level.startRank, 0);
  EXPECT_EQ(a.level.endRank, 0);
  // The current waypoint starts as the last one of the loop, the one just before index 0.
  EXPECT_EQ(a.level.currentRankWayPoint, static_cast<int>(a.rankWaypoints.size()) - 1);
  EXPECT_NEAR((a.rankWaypoints[0].position - a.startLine.position).length(), 0.5f, 0.01f);
  // The average spacing between 6 and 8 means roughly 94 to 126 waypoints on this circle.
  float spacing = a.length / a.rankWaypoints.size();
  EXPECT_GE(spacing, 6.0f);
  EXPECT_LE(spacing, 8.0f);
}

TEST(TrackGeometry, GridSlotsStandBehindTheLineInTwoStaggeredColumns) {
  TrackLayoutData d = build(trackfix::asset(trackfix::stadiumPoints(400, 80), {{"start", 200}}));
  const Vec3 fwd = d.startLine.forward();
  // Up cross forward gives right in this coordinate system: (0, 1, 0) cross (0, 0, 1) is (1, 0,
  // 0).
  const Vec3 right = Vec3::up().cross(fwd).normalized();
  float lastBehind = 0;
  for (int i = 0; i < 8; ++i) {
    Vec3 rel = d.gridSlots[i].position - d.startLine.position;
    // Negated so that the distance grows backwards from the line. As lastBehind starts at 0, slot
    // 0 must itself be more than 1 behind the line, and each later slot more than 1 behind the
    // previous one.
    float behind = -rel.dot(fwd);
    EXPECT_GT(behind, lastBehind + 1.0f) << "slot " << i << " is not behind slot " << i - 1;
    lastBehind = behind;
    EXPECT_GT(d.gridSlots[i].forward().dot(fwd), 0.99f) << "slot " << i;
    // Odd slots stand to the right of the line's centre, even ones to the left.
    EXPECT_EQ(rel.dot(right) > 0, i % 2 == 1) << "slot " << i;
    EXPECT_LT(std::fabs(rel.dot(right)), 6.0f - 1.0f) << "slot " << i << " is off the road";
  }
  EXPECT_LT(lastBehind, 60.0f);
}

TEST(TrackGeometry, BrakeZonesOnlyBeforeSharpCornersAndFasterForWiderOnes) {
  TrackLayoutData wide = build(trackfix::asset(trackfix::stadiumPoints(400, 250)));
  EXPECT_TRUE(wide.brakeZones.empty());

  std::map<float, float> speedByRadius;
  for (float r : {30.0f, 60.0f, 100.0f}) {
    TrackLayoutData d = build(trackfix::asset(trackfix::stadiumPoints(400, r), {{"start", 200}}));
    // A stadium has two round ends, so one zone is expected for each. This must be an ASSERT
    // because brakeZones[0] is read after the loop.
    ASSERT_EQ(d.brakeZones.size(), 2u) << "radius " << r;
    const int n = static_cast<int>(d.rankWaypoints.size());
    for (const BrakeZoneData& z : d.brakeZones) {
      EXPECT_NEAR(z.targetSpeed, cornerSpeedKmh(z.cornerRadius), 1.0f);
      // The tolerance scales with the corner: radius 30 accepts 22.5 to 37.5, radius 100 accepts
      // 75 to 125.
      EXPECT_NEAR(z.cornerRadius, r, r * 0.25f);
      // Starts on the straight (no bend there) and ends inside the corner.
      auto bendAt = [&](int wp) {
        // Adding n before the second remainder handles waypoint 0, since -1 % n stays negative in
        // C++: with n = 100, -1 becomes 99. The result is the sine of the heading change across
        // two steps, near 0 on a straight and positive in a right-hand bend.
        Vec3 a = d.rankWaypoints[((wp - 1) % n + n) % n].forward(), b = d.rankWaypoints[(wp + 1) % n].forward();
        return a.cross(b).y;
      };
      EXPECT_LT(std::fabs(bendAt(z.startIndex)), 0.01f);
      EXPECT_GT(bendAt(z.endIndex), 0.05f);
      // The trigger box holds the road where braking starts.
      Vec3 local = z.pose.rotation.inverse() * (d.rankWaypoints[z.startIndex].position - z.pose.position);
      // The offset has been rotated into the box's own axes, so half the size is the limit on each
      // side. Along the road half a unit of slack is allowed.
      EXPECT_LT(std::fabs(local.x), z.size.x / 2);
      EXPECT_LT(std::fabs(local.z), z.size.z / 2 + 0.5f);
    }
    speedByRadius[r] = d.brakeZones[0].targetSpeed;
  }
  EXPECT_LT(speedByRadius[30], speedByRadius[60]);
  EXPECT_LT(speedByRadius[60], speedByRadius[100]);
  // The expected speed is where grip equals the centripetal need, sqrt(1.1 * g * r). For r = 60
  // that is about 25.4 m/s, or 91.6 km/h after the factor 3.6.
  EXPECT_NEAR(speedByRadius[60], std::sqrt(1.1f * 9.81f * 60) * 3.6f, 6.0f);
}

TEST(TrackGeometry, DrivingLinesSlowDownForCornersAndBrakeBeforeThem) {
  TrackLayoutData d = build(trackfix::asset(trackfix::stadiumPoints(400, 40), {{"start", 200}}));
  ASSERT_EQ(d.drivingLines.size(), 3u);
  for (const DrivingLine& line : d.drivingLines) {
    // Lines share their indexing with the rank waypoints, so point i of a line belongs to waypoint
    // i.
    ASSERT_EQ(line.points.size(), d.rankWaypoints.size());
    float lo = 1e9f, hi = 0;
    for (float v : line.targetSpeeds) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 100.0f);
    EXPECT_GT(hi, 200.0f);
    // No point asks for more speed than can be braked away before the next.
    for (size_t i = 0; i < line.points.size(); ++i) {
      size_t j = (i + 1) % line.points.size();
      float ds = (line.points[j].position - line.points[i].position).length();
      float vi = line.targetSpeeds[i] / 3.6f, vj = line.targetSpeeds[j] / 3.6f;
      // This is v² = v'² + 2as with a deceleration of 9 m/s² and 1 as tolerance. If the next point
      // asks for 20 m/s and lies 7 m ahead, this one may ask for at most sqrt(400 + 126 + 1),
      // about 23 m/s or 83 km/h.
      EXPECT_LE(vi * vi, vj * vj + 2 * 9.0f * ds + 1.0f) << i;
    }
  }
  // The lines are apart across the road.
  EXPECT_GT((d.drivingLines[1].points[5].position - d.drivingLines[2].points[5].position).length(), 3.0f);
}

TEST(TrackAssetErrors, BrokenAssetsAreRefusedNamingTheAsset) {
  json twoPoints = json::array({{0, 0, 0}, {0, 0, 100}});
  json duplicate = trackfix::circlePoints(100, 12);
  json copy = duplicate[3];
  // The copy lands at index 3 and pushes its original to 4, so two neighbouring points coincide.
  duplicate.insert(duplicate.begin() + 3, copy);
  json zeroWidth = trackfix::circlePoints(100, 12);
  // The fourth number of a point is its width.
  zeroWidth[4][3] = 0;
  json tight = trackfix::stadiumPoints(200, 6);
  json eight = json::array();  // a figure of eight with no bridge
  for (int i = 0; i < 24; ++i) {
    float a = 2 * tx::kPi * i / 24;
    // The curve passes through the origin at i = 0 and again at i = 12, with height 0 throughout,
    // so the road crosses itself on the level.
    eight.push_back({200 * std::sin(a), 0, 120 * std::sin(2 * a)});
  }
  // The bridge spans points 10 to 14, around the second pass through the crossing at point 12, but
  // nothing raises it, so the refusal must be about headroom and not about the crossing.
  json lowBridge = json::object({{"points", eight}, {"bridges", json::array({{{"from", 10}, {"to", 14}}})}});
  struct Case {
    const char* what;
    json asset;
    const char* expected;
  };
  std::vector<Case> cases = {
      {"two points", trackfix::asset(twoPoints), "at least 3 control points"},
      {"duplicate points", trackfix::asset(duplicate), "are in the same place"},
      {"zero width", trackfix::asset(zeroWidth), "width 0"},
      {"corner tighter than the road", trackfix::asset(tight), "too tight"},
      {"crossing without a bridge", trackfix::asset(eight), "meets itself"},
      {"bridge without headroom", {{"name", "T"}, {"routes", {{"main", lowBridge}}},
                                   {"layouts", json::array({{{"name", "L"}, {"route", "main"}}})}}, "headroom"},
      {"bottle past the lap", trackfix::asset(trackfix::circlePoints(100, 12), {{"bottles", json::array({{{"at", 5000}}})}}),
       "bottles[0].at"},
      {"waypoint index out of range", trackfix::asset(trackfix::circlePoints(100, 12), {{"startRank", 9999}}),
       "startRank 9999"},
  };
  for (const Case& c : cases) {
    std::string error;
    // These assets are well formed, so parsing has to succeed and the refusal has to come from the
    // build. A case caught while parsing belongs in the next test.
    auto a = parseTrackAsset(c.asset, "tracks/broken", error);
    ASSERT_TRUE(a) << c.what << ": " << error;
    auto d = buildTrackLayoutData(*a, 0, error);
    EXPECT_FALSE(d) << c.what;
    // The build call is not given the name, so the parsed asset must carry it into the message.
    EXPECT_NE(error.find("tracks/broken"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

// Here parsing itself must refuse, and the message must give the JSON path of the bad field,
// including array indices, so that it can be found in a large file.
TEST(TrackAssetErrors, MalformedFieldsAreNamedWithTheirPath) {
  struct Case {
    json asset;
    const char* expected;
  };
  json pts = trackfix::circlePoints(100, 12);
  json badPoint = pts;
  // Two numbers are too few for a point.
  badPoint[2] = {1, 2};
  std::vector<Case> cases = {
      {json::array(), "tracks/broken: : expected an object"},
      {{{"name", "T"}, {"layouts", json::array()}}, "tracks/broken: routes: missing"},
      {trackfix::asset(badPoint), "routes.main.points[2]"},
      {trackfix::asset(pts, {{"route", "nowhere"}}), "layouts[0].route: no route \"nowhere\""},
      {trackfix::asset(pts, {{"direction", "sideways"}}), "layouts[0].direction"},
      {trackfix::asset(pts, {{"bottles", json::array({{{"at", 10}, {"kind", "NOS3"}}})}}), "layouts[0].bottles[0].kind"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseTrackAsset(c.asset, "tracks/broken", error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// The race scenes the career's maps load, with the lap time each layout is built for and the top
// speed (km/h) of the car those maps recommend.
struct SceneLayout {
  // The layout is an index into the asset's layouts, so reordering them in a track file breaks
  // this table.
  int scene, layout;
  float lapSeconds, carKmh;
  bool traffic;
};
const SceneLayout kCareerLayouts[] = {
    {1, 0, 48, 185, false}, {1, 1, 55, 185, false}, {2, 0, 70, 185, false}, {3, 0, 85, 211, false},
    {3, 1, 78, 222, false}, {4, 0, 62, 195, false}, {5, 0, 75, 211, true},  {5, 1, 68, 235, true},
    {6, 0, 90, 260, true},
};

class TrackAssets : public ::testing::Test {
 protected:
  // The store is global, and one test below points it at a temporary directory; the reset keeps
  // such a root from reaching the next test.
  void SetUp() override { tx::ResourceStore::get().reset(); }
};

TEST_F(TrackAssets, EveryLayoutBuildsLoopsAndHasSoundMeshes) {
  for (int scene = 1; scene <= 6; ++scene) {
    std::string error;
    auto asset = loadTrackAsset(trackAssetName(scene), error);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->scene, scene);
    for (int l = 0; l < static_cast<int>(asset->layouts.size()); ++l) {
      auto d = buildTrackLayoutData(*asset, l, error);
      ASSERT_TRUE(d) << error;
      // Adds the layout's name to failures raised further down, including those inside the helper
      // functions.
      SCOPED_TRACE(d->layoutName);
      const auto& s = d->centerLine.samples;
      EXPECT_NEAR((s.back().position - s.front().position).length(), d->centerLine.step, 0.1f);
      expectSoundMesh(d->road, "road");
      expectSoundMesh(d->wallLeft, "left wall");
      expectSoundMesh(d->wallRight, "right wall");
      expectSoundMesh(d->ground, "ground");
      for (const auto& m : d->sceneryMeshes) expectSoundMesh(m, m.name);
      for (const auto& m : d->structures) expectSoundMesh(m, m.name);
      expectForwardAlongRace(d->rankWaypoints);
      EXPECT_GE(d->drivingLines.size(), 2u);
      EXPECT_FALSE(d->bottles.empty());
      EXPECT_GT(d->scenery.size(), 50u);
      const int n = static_cast<int>(d->rankWaypoints.size());
      // These settings are used as waypoint indices, so each must lie in 0 to n - 1.
      for (int v : {d->level.startRank, d->level.endRank, d->level.showEndPos, d->level.currentRankWayPoint}) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, n);
      }
      // The ground stays just below the road everywhere (so nothing gets trapped in between).
      float worst = 1e9f, gap = 0;
      for (const Vec3& v : d->road.vertices) {
        // Positive when the road lies above the ground. The smallest value shows ground poking
        // through, the largest shows a gap beneath.
        float below = v.y - groundHeight(d->ground, v.x, v.z);
        worst = std::min(worst, below);
        gap = std::max(gap, below);
      }
      EXPECT_GT(worst, 0.02f) << "the ground reaches through the road";
      // Under a bridge the ground is meant to lie far below the road, so the gap is limited only
      // on layouts without one.
      if (d->bridgeClearances.empty()) {
        EXPECT_LT(gap, 1.0f) << "a gap under the road";
      }
    }
  }
}

TEST_F(TrackAssets, CareerLayoutsExistWithTheirTrafficAndLapTimes) {
  for (const SceneLayout& want : kCareerLayouts) {
    std::string error;
    auto asset = loadTrackAsset(trackAssetName(want.scene), error);
    ASSERT_TRUE(asset) << error;
    auto d = buildTrackLayoutData(*asset, want.layout, error);
    ASSERT_TRUE(d) << error;
    SCOPED_TRACE(d->layoutName);
    if (want.traffic) {
      ASSERT_EQ(d->trafficLanes.size(), 2u);
      EXPECT_NE(d->trafficLanes[0].forward, d->trafficLanes[1].forward);
      for (const TrafficLane& lane : d->trafficLanes) {
        ASSERT_EQ(lane.points.size(), d->rankWaypoints.size());
        const size_t n = lane.points.size();
        // A sample of every 17th point is enough here, as the loop below checks each point's
        // heading.
        for (size_t i = 0; i < n; i += 17)
          EXPECT_LT((lane.points[i].position - d->rankWaypoints[i].position).length(), 6.0f);
        // Each point faces the next one the lane is driven to, round the loop.
        for (size_t i = 0; i < n; ++i) {
          // Points are stored in race order for both lanes, so the oncoming lane's next point is
          // the previous index. Adding n first keeps the unsigned index from wrapping below zero:
          // i = 0 gives n - 1.
          const TrackPose& next = lane.points[lane.forward ? (i + 1) % n : (i + n - 1) % n];
          const Vec3 ahead = (next.position - lane.points[i].position).normalized();
          ASSERT_GT(lane.points[i].forward().dot(ahead), 0.7f) << "point " << i << " of lane "
                                                                     << (lane.forward ? 0 : 1);
        }
      }
    } else {
      EXPECT_TRUE(d->trafficLanes.empty());
    }
    // Tuned so that the listed lap time is within reach of the recommended car.
    float ideal = estimateLapSeconds(*d, want.carKmh);
    // The estimate must come out between 78% and 99% of the listed time: for a 48 s lap, between
    // about 37.4 and 47.5 s.
    EXPECT_GT(ideal, want.lapSeconds * 0.78f);
    EXPECT_LT(ideal, want.lapSeconds * 0.99f);
  }
}

TEST_F(TrackAssets, CrossoverBridgeLeavesHeadroomOverTheLowerRoad) {
  std::string error;
  auto asset = loadTrackAsset(trackAssetName(4), error);
  ASSERT_TRUE(asset) << error;
  auto d = buildTrackLayoutData(*asset, 0, error);
  ASSERT_TRUE(d) << error;
  ASSERT_EQ(d->bridgeClearances.size(), 1u);
  EXPECT_GE(d->bridgeClearances[0], 6.0f);
  EXPECT_LT(d->bridgeClearances[0], 20.0f);  // it does cross the road
}

TEST_F(TrackAssets, MissingAssetIsAnErrorNamingIt) {
  std::string error;
  EXPECT_FALSE(loadTrackAsset(trackAssetName(42), error));
  EXPECT_NE(error.find("tracks/track42"), std::string::npos) << error;
}

TEST_F(TrackAssets, AnAssetThatCannotCloseIsRefusedAtLoad) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("tarvix-tracks-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "tracks");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / "tracks" / "track3.json") << trackfix::asset(json::array({{0, 0, 0}, {0, 0, 150}})).dump();
  tx::ResourceStore::get().setRoot(dir);
  // The capture has to exist before the load, since the error is logged during it.
  tx::LogCapture log;
  std::string error;
  // The two points would pass parsing, so this shows that loading also applies the geometry
  // checks.
  EXPECT_FALSE(loadTrackAsset(trackAssetName(3), error));
  EXPECT_NE(error.find("tracks/track3"), std::string::npos) << error;
  EXPECT_NE(error.find("at least 3 control points"), std::string::npos) << error;
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "tracks/track3"));
  // The store lets go of the directory before it is deleted. The checks above are EXPECTs, so this
  // cleanup runs even when one of them fails.
  tx::ResourceStore::get().reset();
  std::filesystem::remove_all(dir);
}

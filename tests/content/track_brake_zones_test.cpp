// Where brake zones go: before every corner the fastest car of a layout cannot take flat out, sized
// from the speed it arrives with; and the shipped layouts name a fastest car that covers their rivals.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "content/tracks/BrakeZonePlan.h"
#include "content/tracks/TrackAsset.h"
#include "content/tracks/TrackCatalog.h"
#include "content/tracks/TrackLayoutData.h"
#include "engine/assets/ResourceStore.h"
#include "tests/content/track_fixtures.h"

namespace {

constexpr float kSpacing = 7.0f;
constexpr float kStraight = 1e5f;

// A lap of waypoints from (count, corner radius) pieces in driving order.
std::vector<float> lap(std::initializer_list<std::pair<int, float>> pieces) {
  std::vector<float> r;
  for (auto [count, radius] : pieces) r.insert(r.end(), static_cast<size_t>(count), radius);
  return r;
}

std::vector<BrakeZonePlan> plan(const std::vector<float>& radius, float fastestCar) {
  BrakeZoneRules rules;
  rules.fastestCar = fastestCar;
  rules.spacing = kSpacing;
  return planBrakeZones(radius, rules);
}

int waypointsFor(float metres) { return static_cast<int>(std::ceil(metres / kSpacing)); }

}  // namespace

TEST(BrakeZonePlan, FastBendsAfterLongStraightsGetZonesTheSharpCornerRuleMissed) {
  // An oval: 700 m straights and 150 m bends (the Harbor Loop's kind).
  const std::vector<float> oval = lap({{100, kStraight}, {25, 150}, {100, kStraight}, {25, 150}});
  BrakeZoneRules sharpOnly;
  sharpOnly.spacing = kSpacing;
  EXPECT_TRUE(planBrakeZones(oval, sharpOnly).empty()) << "150 m is no sharp corner";

  const std::vector<BrakeZonePlan> zones = plan(oval, 230);
  ASSERT_EQ(zones.size(), 2u);
  for (const BrakeZonePlan& z : zones) {
    EXPECT_NEAR(z.speed, brakeZoneSpeed(150), 0.5f);
    EXPECT_FLOAT_EQ(z.radius, 150);
    // Through the whole bend, which is of one radius...
    EXPECT_EQ(z.end % 125, 124) << z.end;
    const int bend = z.end - 24;
    // ...from far enough before it to come down from what the straight lets the car reach.
    EXPECT_GE(bend - z.start, waypointsFor(brakeZoneDistance(215, z.speed)));
    EXPECT_LE(bend - z.start, waypointsFor(brakeZoneDistance(230, z.speed)));
  }

  // The same bends are flat out for a car no faster than they allow.
  EXPECT_TRUE(plan(oval, brakeZoneSpeed(150) + 4).empty());
  // And a bend that allows more than the fastest car's top speed needs none.
  EXPECT_TRUE(plan(lap({{100, kStraight}, {25, 600}, {100, kStraight}, {25, 600}}), 230).empty());
}

TEST(BrakeZonePlan, ZonesAreSizedFromTheSpeedTheCarArrivesWith) {
  // A 150 m bend after a long straight, and one after a hairpin and a short straight.
  const std::vector<float> radius = lap(
      {{120, kStraight}, {20, 150}, {40, kStraight}, {12, 30}, {20, kStraight}, {20, 150}, {40, kStraight}});
  const std::vector<BrakeZonePlan> zones = plan(radius, 280);
  ASSERT_EQ(zones.size(), 3u);
  const BrakeZonePlan &afterStraight = zones[0], &hairpin = zones[1], &afterHairpin = zones[2];
  EXPECT_NEAR(hairpin.speed, brakeZoneSpeed(30), 0.5f);
  // Both 150 m bends last 20 waypoints; the braking before them differs.
  const int braking = afterStraight.end - 19 - afterStraight.start,
            brakingAfterHairpin = afterHairpin.end - 19 - afterHairpin.start;
  EXPECT_GT(braking, 2 * brakingAfterHairpin);
  EXPECT_LT(brakingAfterHairpin, waypointsFor(brakeZoneDistance(280, afterHairpin.speed)));
}

TEST(BrakeZonePlan, ASlowerCornerCloseBehindTakesOverAFasterCornersZone) {
  // A fast bend tightening towards its end, a few metres, a hairpin: the hairpin's zone reaches back
  // into the bend's, and the driver takes the target of the zone it entered last.
  const std::vector<float> fastThenSlow =
      lap({{150, kStraight}, {8, 300}, {7, 250}, {3, kStraight}, {12, 40}});
  std::vector<BrakeZonePlan> zones = plan(fastThenSlow, 260);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_LE(zones[1].start, zones[0].end);
  EXPECT_GT(zones[1].start, zones[0].start);
  EXPECT_LT(zones[1].speed, zones[0].speed);

  // A hairpin then a fast bend: the car leaves the hairpin slower than the bend asks, so the bend's
  // zone, if any, starts after the hairpin's ends.
  const std::vector<float> slowThenFast = lap({{150, kStraight}, {12, 40}, {3, kStraight}, {15, 250}});
  zones = plan(slowThenFast, 260);
  ASSERT_FALSE(zones.empty());
  for (size_t i = 1; i < zones.size(); ++i) EXPECT_GT(zones[i].start, zones[i - 1].end + 1);
}

TEST(BrakeZonePlan, AZoneMayReachBackOverTheLine) {
  // The bend starts on the line: braking starts on the straight before it, on the lap before.
  const std::vector<float> radius = lap({{10, 150}, {130, kStraight}});
  const int n = static_cast<int>(radius.size());
  const std::vector<BrakeZonePlan> zones = plan(radius, 230);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].end % n, 9) << "through the bend";
  EXPECT_GT(zones[0].start % n, 100);
}

TEST(BrakeZonePlan, BrakingDistanceGrowsWithSpeedAndShrinksWithTheTarget) {
  EXPECT_EQ(brakeZoneDistance(150, 150), 0.0f);
  EXPECT_EQ(brakeZoneDistance(155, 150), 0.0f) << "within 5 %: nothing to brake";
  EXPECT_LT(brakeZoneDistance(200, 150), brakeZoneDistance(260, 150));
  EXPECT_GT(brakeZoneDistance(260, 120), brakeZoneDistance(260, 180));
  // An opponent of the tables at 263 km/h needs about 180 m to settle at 150 km/h.
  EXPECT_GT(brakeZoneDistance(263, 150), 160.0f);
  EXPECT_LT(brakeZoneDistance(263, 150), 260.0f);
}

// Every shipped layout names the fastest car that races it, at least as fast as the fastest rival any
// map fields there with its nitro (+20 km/h), and brakes before corners for it.
TEST(BrakeZonePlan, ShippedLayoutsAreSizedForTheirFastestRivals) {
  auto table = [](const char* file, const char* array) {
    std::ifstream in(std::string(TARVIX_ASSETS_DIR) + "/data/" + file);
    return nlohmann::json::parse(in)[array];
  };
  const nlohmann::json maps = table("MapInfoConfigSheetSerializableSet.json", "MapInfoConfigs");
  const nlohmann::json rivals = table("AiCarInfoConfigSheetSerializableSet.json", "AiCarInfoConfigs");
  std::map<std::pair<int, int>, float> fastest;
  for (const nlohmann::json& m : maps)
    for (int id : m["aiInfoId"].get<std::vector<int>>()) {
      float& f = fastest[{m["sceneid"].get<int>(), m["levelindex"].get<int>()}];
      f = std::max(f, rivals.at(static_cast<size_t>(id))["maxspeed"].get<float>());
    }
  ASSERT_FALSE(fastest.empty());

  tx::ResourceStore::get().reset();
  const TrackCatalog catalog = loadTrackCatalog();
  ASSERT_FALSE(catalog.tracks.empty());
  for (const TrackCatalogEntry& entry : catalog.tracks) {
    std::string error;
    auto asset = loadTrackAsset(trackAssetName(entry.scene), error);
    ASSERT_TRUE(asset) << error;
    for (int l = 0; l < static_cast<int>(asset->layouts.size()); ++l) {
      const TrackLayoutSpec& spec = asset->layouts[l];
      SCOPED_TRACE(asset->assetName + " " + spec.name);
      EXPECT_GT(spec.fastestCar, 0.0f);
      auto it = fastest.find({entry.scene, l});
      if (it != fastest.end()) {
        EXPECT_GE(spec.fastestCar, it->second + 20.0f)
            << "raise fastestCar in content/tracks/design/make_tracks.py";
      }
      auto data = buildTrackLayoutData(*asset, l, error);
      ASSERT_TRUE(data) << error;
      for (const BrakeZoneData& z : data->brakeZones) EXPECT_LE(z.targetSpeed, spec.fastestCar);
    }
  }
}

TEST(BrakeZonePlan, ABadFastestCarIsRefusedNamingTheField) {
  const nlohmann::json points = trackfix::circlePoints(100, 12);
  for (const nlohmann::json& value :
       {nlohmann::json(30), nlohmann::json(-5), nlohmann::json(900), nlohmann::json("fast")}) {
    std::string error;
    EXPECT_FALSE(parseTrackAsset(trackfix::asset(points, {{"fastestCar", value}}), "tracks/broken", error))
        << value;
    EXPECT_NE(error.find("tracks/broken: layouts[0].fastestCar"), std::string::npos)
        << value << ": " << error;
  }
  std::string error;
  auto asset = parseTrackAsset(trackfix::asset(points, {{"fastestCar", 230}}), "tracks/fine", error);
  ASSERT_TRUE(asset) << error;
  EXPECT_EQ(asset->layouts[0].fastestCar, 230.0f);
}

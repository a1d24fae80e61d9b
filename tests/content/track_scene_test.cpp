/*
 * Turns track data into scene objects and checks what the race, physics and navigation will find
 * there. The fixture starts with a cleared engine and freshly registered layers, stadium() makes a
 * layout in memory, and load() builds it inside a scene and runs a frame. The tests then compare
 * names, tags, colliders, ray hits and paths with the TrackLayoutData the objects were built from.
 * The last test goes through buildTrackScene() instead, which finds its asset by scene number.
 */
#include <gtest/gtest.h>

#include "game/common/GameLayers.h"
#include "content/tracks/TrackScene.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "tests/content/track_fixtures.h"

namespace {

// Engine and layers are global, so both are cleared before and after each test. The game's layers
// are registered after Layers::reset() and before a layout is built, because the tests look up
// "Road", "Scene" and others by name.
class TrackScene : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::Layers::reset();
    game_layers::registerAll();
    tx::ResourceStore::get().reset();
  }
  void TearDown() override {
    tx::Engine::reset();
    tx::Layers::reset();
  }

  // Builds the layout into a fresh scene "T" (inactive when asked) and runs one frame.
  TrackLayoutObjects load(const TrackLayoutData& data, bool active = true) {
    TrackLayoutObjects objects;
    // The builder fills `objects` by reference and reads `data` the same way, so it has to run
    // before load() returns. Do not load "T" again afterwards: these locals are gone by then.
    tx::engine().registerScene("T", [&](tx::Scene& s) {
      objects = buildTrackLayout(s, data);
      // Switched off while the scene is still being built, so the layout is already inactive when
      // the first frame runs.
      if (!active) objects.root->setActive(false);
    });
    tx::engine().loadScene("T");
    tx::engine().frame(0.02f);
    return objects;
  }

  // Two straights of 400 and two half circles of radius 50 make a lap of about 2 * 400 + 2 * pi *
  // 50 = 1114, so the `at` values, 700 at most, fall within one lap.
  static TrackLayoutData stadium() {
    nlohmann::json layout = {{"start", 200},
                             {"traffic", true},
                             {"bottles", {{{"at", 300}, {"kind", "NOS1"}}, {{"at", 700}, {"kind", "NOS2"}}}},
                             {"obstacles", {{{"at", 500}, {"offset", 3}, {"kind", "Tie"}}}},
                             {"hints", {{{"kind", "brake"}, {"at", 100}}, {{"kind", "drift"}, {"at", 600}}}}};
    TrackAsset a = trackfix::parse(trackfix::asset(trackfix::stadiumPoints(400, 50), layout));
    std::string error;
    auto d = buildTrackLayoutData(a, 0, error);
    // Throws rather than asserts: the ASSERT macros return without a value and so cannot be used
    // in a function that returns one. GoogleTest reports the exception as a failure of the test.
    if (!d) throw std::runtime_error(error);
    return *d;
  }
};

TEST_F(TrackScene, LayoutHasTheObjectsTheRaceLooksUpByName) {
  TrackLayoutData data = stadium();
  TrackLayoutObjects o = load(data);
  ASSERT_TRUE(o.root);
  tx::SceneObject& root = *o.root;
  EXPECT_EQ(root.name, "Level0");
  EXPECT_TRUE(root.find("START/Font_GO"));
  EXPECT_TRUE(root.find("FINSIH/Font_FINISH"));
  // The race finds a grid slot by its number as a name, so child "0" has to stand where
  // gridSlots[0] is, and so on up to 7.
  for (int i = 0; i < 8; ++i) {
    tx::SceneObject* slot = root.find("StartPoint/" + std::to_string(i));
    ASSERT_TRUE(slot) << i;
    EXPECT_LT((slot->transform().position() - data.gridSlots[i].position).length(), 1e-3f);
  }
  const int n = static_cast<int>(data.rankWaypoints.size());
  ASSERT_EQ(static_cast<int>(o.rankWaypoints.size()), n);
  tx::SceneObject* last = root.find("RankWaypoints/" + std::to_string(n - 1));
  ASSERT_TRUE(last);
  // Both are unit vectors, so 0.999 allows a turn of about 2.5 degrees.
  EXPECT_GT(last->transform().forward().dot(data.rankWaypoints[n - 1].forward()), 0.999f);
  // Names count from 0, so finding n - 1 shows that this way reaches as far as the rank waypoints
  // do.
  EXPECT_TRUE(root.find("AIWays/2/" + std::to_string(n - 1)));
  EXPECT_TRUE(root.find("TrafficWays/1/" + std::to_string(n - 1)));
  EXPECT_FALSE(o.fireStartPos->activeSelf());

  const int roadLayer = tx::Layers::nameToLayer("Road"), sceneLayer = tx::Layers::nameToLayer("Scene");
  // An unknown name gives a negative layer. Without these checks, a missing layer on both sides
  // could compare as equal further down.
  ASSERT_GE(roadLayer, 0);
  ASSERT_GE(sceneLayer, 0);
  EXPECT_GE(tx::Layers::nameToLayer("Car"), 0);
  EXPECT_GE(tx::Layers::nameToLayer("Wheel"), 0);
  EXPECT_EQ(o.road->tag, "Road");
  EXPECT_EQ(o.road->layer, roadLayer);
  auto* roadCollider = o.road->getComponent<tx::MeshCollider>();
  ASSERT_TRUE(roadCollider);
  // The collider has to hold the whole road mesh; a lower count would mean that part of the drawn
  // road carries no car.
  EXPECT_EQ(roadCollider->triangleCount(), data.road.triangleCount());
  EXPECT_TRUE(o.road->getComponent<tx::MeshRenderer>());
  for (const char* wall : {"Walls/WallLeft", "Walls/WallRight"}) {
    tx::SceneObject* w = root.find(wall);
    ASSERT_TRUE(w) << wall;
    EXPECT_EQ(w->tag, "Wall");
    EXPECT_TRUE(w->getComponent<tx::MeshCollider>());
  }
  tx::SceneObject* colliders = root.find("Scenery/Colliders");
  ASSERT_TRUE(colliders);
  ASSERT_EQ(colliders->transform().childCount(), static_cast<int>(data.scenery.size()));
  tx::SceneObject& first = colliders->transform().child(0)->object();
  EXPECT_EQ(first.layer, sceneLayer);
  EXPECT_TRUE(first.getComponent<tx::BoxCollider>());

  ASSERT_EQ(o.brakeZones.size(), data.brakeZones.size());
  // With no zones the loop below would pass without checking anything.
  ASSERT_FALSE(o.brakeZones.empty());
  for (size_t i = 0; i < o.brakeZones.size(); ++i) {
    EXPECT_EQ(o.brakeZones[i]->name, "BrakeZone" + std::to_string(i));
    auto* box = o.brakeZones[i]->getComponent<tx::BoxCollider>();
    ASSERT_TRUE(box);
    // A trigger reports the car that enters it but does not stop it, which a solid box across the
    // road would.
    EXPECT_TRUE(box->isTrigger());
    EXPECT_FLOAT_EQ(o.brakeZones[i]->getComponent<BrakeZoneInfo>()->targetSpeed, data.brakeZones[i].targetSpeed);
  }
  ASSERT_EQ(o.bottles.size(), 2u);
  EXPECT_EQ(o.bottles[0]->tag, "NOS1");
  EXPECT_EQ(o.bottles[1]->tag, "NOS2");
  EXPECT_TRUE(o.bottles[1]->getComponent<tx::SphereCollider>()->isTrigger());
  ASSERT_EQ(o.obstacles.size(), 1u);
  EXPECT_EQ(o.obstacles[0]->tag, "Tie");
  // Bottles and obstacles hang below `items`, so one parent holds everything placed on the road.
  EXPECT_TRUE(o.bottles[0]->transform().isChildOf(o.items->transform()));
  EXPECT_TRUE(o.obstacles[0]->transform().isChildOf(o.items->transform()));
  ASSERT_EQ(o.hints.size(), 2u);
  // The name is made of the kind and the hint's index, in the order the layout lists them.
  EXPECT_EQ(o.hints[0]->name, "TriggerBrake0");
  EXPECT_EQ(o.hints[1]->getComponent<TrackHintZone>()->kind, HintZoneKind::Drift);
}

TEST_F(TrackScene, CarsStandOnTheRoadAndAreHeldByTheWalls) {
  TrackLayoutData data = stadium();
  load(data);
  tx::PhysicsWorld* world = tx::PhysicsWorld::active();
  ASSERT_TRUE(world);
  const tx::LayerMask road = tx::Layers::mask({"Road"});
  for (const TrackPose& slot : data.gridSlots) {
    // The ray starts 2 above the slot and should travel 2.5, so slots lie 0.5 above the road
    // surface. The mask lets it hit the road layer alone.
    auto hit = world->raycast(slot.position + tx::Vec3{0, 2, 0}, tx::Vec3::down(), 10, road);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().tag, "Road");
    EXPECT_NEAR(hit->distance, 2.5f, 0.05f);
  }
  // Across the road from the centre line a ray meets a wall on either side.
  const TrackPose& wp = data.rankWaypoints[3];
  // The waypoint's rotation turns the local right into the direction across the road at that
  // point.
  tx::Vec3 right = wp.rotation * tx::Vec3::right();
  for (float side : {-1.0f, 1.0f}) {
    // Triggers are ignored because a brake or hint zone could otherwise be hit before the wall.
    // The road is 12 wide, so a reach of 30 goes well past its edge.
    auto hit = world->raycast(wp.position, right * side, 30, tx::kDefaultRaycastLayers, tx::QueryTriggers::Ignore);
    ASSERT_TRUE(hit) << side;
    EXPECT_EQ(hit->collider->object().tag, "Wall");
  }
}

TEST_F(TrackScene, NavigationMeshIsBuiltWhenTheLayoutIsSwitchedOn) {
  TrackLayoutData data = stadium();
  tx::LogCapture log;
  TrackLayoutObjects o = load(data, false);
  tx::Scene* scene = tx::engine().activeScene();
  ASSERT_TRUE(scene);
  tx::NavWorld* nav = scene->findExtension<tx::NavWorld>();
  // No NavWorld at all and one without a mesh are both fine here.
  EXPECT_TRUE(!nav || !nav->mesh());  // an inactive layout leaves the scene without one
  o.root->setActive(true);
  // Looked up again, since switching the layout on may be what creates the NavWorld. No frame runs
  // in between, so the mesh has to be built within setActive() itself.
  nav = scene->findExtension<tx::NavWorld>();
  ASSERT_TRUE(nav && nav->mesh()) << "no navigation mesh";
  // A path runs from the grid half a lap round.
  const auto& wps = data.rankWaypoints;
  tx::NavPath path = nav->mesh()->findPath(data.gridSlots[7].position, wps[wps.size() / 2].position);
  EXPECT_EQ(path.status, tx::NavPathStatus::Complete);
  // 0.3 of a lap of about 1114 is some 334. The straights lie only 100 apart, so a hop straight
  // across from one to the other would be too short.
  EXPECT_GT(path.length(), data.length * 0.3f);
  EXPECT_EQ(log.count(tx::LogLevel::Error), 0);
}

TEST_F(TrackScene, SceneNumberLoadsItsAssetAndAMissingOneIsLogged) {
  tx::LogCapture log;
  TrackLayoutObjects good, bad;
  tx::engine().registerScene("T", [&](tx::Scene& s) {
    // This test needs no navigation mesh, so building one is turned off. Both calls share one
    // scene, to show that the missing track does not disturb the good one.
    good = buildTrackScene(s, 4, 0, nullptr, {.navMesh = false});
    bad = buildTrackScene(s, 77, 0);
  });
  tx::engine().loadScene("T");
  tx::engine().frame(0.02f);
  ASSERT_TRUE(good.root);
  EXPECT_EQ(good.rankWaypoints.size(), good.aiWays[0].size());
  // A missing asset gives back an empty result instead of throwing, so callers have to check
  // `root` before they use the rest.
  EXPECT_FALSE(bad.root);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "tracks/track77"));
}

}  // namespace

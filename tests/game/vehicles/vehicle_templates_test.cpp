// The car templates: structure, agreement with the game tables, and how each car drives.
#include <cmath>
#include <map>

#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/gl/Matrix.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/VehicleTuning.h"
#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

namespace {

// Player cars first, then opponents, taken from the spec lists, so a car added there is covered by
// each test that loops over these names.
std::vector<std::string> allTemplateNames() {
  std::vector<std::string> names;
  for (const CarSpec& s : playerCarSpecs()) names.push_back(playerCarTemplateName(s.name));
  for (const CarSpec& s : opponentCarSpecs()) names.push_back(opponentTemplateName(s.name));
  return names;
}

// Returns a reference into the loaded asset, which must stay loaded while the caller uses it. A
// missing asset gives an empty array, kept static so that the reference outlives the call.
const nlohmann::json& table(const char* asset, const char* array) {
  auto data = tx::ResourceStore::get().load<tx::DataAsset>(asset);
  static nlohmann::json empty = nlohmann::json::array();
  return data ? data->json[array] : empty;
}

TEST_F(VehicleTest, EveryTemplateIsWholeAndBuildsWithoutErrors) {
  // Opened before the first template is loaded, so that messages from building the cars are
  // counted too.
  tx::LogCapture log;
  for (const std::string& name : allTemplateNames()) {
    SCOPED_TRACE(name);
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(name);
    ASSERT_TRUE(tmpl && tmpl->root());
    const tx::SceneObject& root = *tmpl->root();
    EXPECT_TRUE(checkCarTemplate(root, name).empty());
    EXPECT_EQ(tx::Layers::layerToName(root.layer), "Car");
    auto* car = root.getComponent<Zelk_CarControllerV3>();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->engineRunning);
    EXPECT_EQ(car->behaviorType, BehaviorType::Racing);
    // The controller's flag and the object's tag both say who drives, and they must agree. The
    // Info label below hangs on the same tag.
    EXPECT_EQ(car->AIController, root.compareTag(Tag::AI));
    EXPECT_NE(root.getComponent<Zelk_AICarController>(), nullptr) << "every car carries its driver";
    auto* share = root.getComponent<PlayShare>();
    EXPECT_TRUE(share->bodyMaterial && share->spoilerMaterial && share->chechuangMaterial);
    for (const char* wheel : {"FL", "FR", "RL", "RR"})
      EXPECT_EQ(tx::Layers::layerToName(root.find(wheel)->layer), "Wheel");
    EXPECT_EQ(root.find("Info") != nullptr, root.compareTag(Tag::AI));
  }
  EXPECT_EQ(log.count(tx::LogLevel::Error), 0);
  EXPECT_EQ(log.count(tx::LogLevel::Warning), 0) << "every clip and template the cars use exists";
}

// Starts from a car built the normal way and breaks two things, so the checker must report these
// two and nothing else, in this order.
TEST_F(VehicleTest, AMissingNoseIsAClearErrorNamingTheAsset) {
  tx::SceneObject* root = tx::engine().templateScene().createObject("Broken");
  CarSpec spec = playerCarSpecs()[0];
  buildCar(*root, spec);
  root->find("carHead")->name = "nose";
  root->find("RR")->layer = 0;
  std::vector<std::string> problems = checkCarTemplate(*root, "Cars/Broken");
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "car template \"Cars/Broken\": no child \"carHead\"");
  EXPECT_EQ(problems[1], "car template \"Cars/Broken\": wheel \"RR\" is not on layer \"Wheel\"");
}

TEST_F(VehicleTest, PlayerCarsMatchTheCarTableAndOpponentsTheOpponentTable) {
  const nlohmann::json& cars = table("CarInfoConfigSheetSerializableSet", "CarInfoConfigs");
  ASSERT_FALSE(cars.empty());
  // A car has several rows in the table. Keeping only the first one per id gives the values that
  // the specs must equal; the test of upgraded cars further down keeps the last one instead.
  std::map<int, const nlohmann::json*> firstRow;
  for (const auto& row : cars)
    if (!firstRow.count(row["carid"].get<int>())) firstRow[row["carid"].get<int>()] = &row;
  ASSERT_EQ(firstRow.size(), playerCarSpecs().size());
  for (const auto& [id, row] : firstRow) {
    // The id serves directly as an index into the specs, so the ids must run from 0 without gaps,
    // in the order of the spec list. The size check above does not show that by itself.
    const CarSpec& spec = playerCarSpecs()[static_cast<size_t>(id)];
    EXPECT_EQ(spec.name, (*row)["carname"].get<std::string>());
    EXPECT_EQ(spec.maxspeed, (*row)["carMaxSpeed"][2].get<float>()) << spec.name;
    EXPECT_EQ(spec.tableAcc, (*row)["carAcc"][2].get<float>()) << spec.name;
    EXPECT_EQ(spec.brakeTorque, (*row)["carBrake"][2].get<float>()) << spec.name;
  }
  const nlohmann::json& opponents = table("AiCarInfoConfigSheetSerializableSet", "AiCarInfoConfigs");
  ASSERT_FALSE(opponents.empty());
  std::map<std::string, const nlohmann::json*> first;
  for (const auto& row : opponents)
    if (!first.count(row["carname"].get<std::string>())) first[row["carname"].get<std::string>()] = &row;
  ASSERT_EQ(first.size(), opponentCarSpecs().size());
  for (const CarSpec& spec : opponentCarSpecs()) {
    // Must come before the lookups below: operator[] on a missing name would insert a null
    // pointer, which would then be dereferenced.
    ASSERT_TRUE(first.count(spec.name)) << spec.name << " is in no opponent row";
    EXPECT_EQ(spec.maxspeed, (*first[spec.name])["maxspeed"].get<float>()) << spec.name;
    EXPECT_EQ(spec.tableAcc, (*first[spec.name])["acc"].get<float>()) << spec.name;
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(opponentTemplateName(spec.name));
    EXPECT_EQ(tmpl->root()->name, spec.name) << "the race finds opponents by root name";
  }
}

// The rank and name over an opponent stay readable wherever the chase camera sees a rival to race:
// from a few metres to the label's floor distance, at the chase view's narrowest and widest field of
// view, with the em at least kLabelMinEmPixels (scaled with the window), so capitals and digits (0.71
// em in the game's faces) stand at least 14 pixels tall at 1280 x 720.
TEST_F(VehicleTest, OpponentLabelsAreReadableAtRacingDistances) {
  auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(opponentTemplateName("AI_Hornet"));
  ASSERT_TRUE(tmpl && tmpl->root());
  tx::SceneObject* info = tmpl->root()->find("Info");
  ASSERT_NE(info, nullptr);
  auto* floor = info->getComponent<tx::LabelSizeFloor>();
  ASSERT_NE(floor, nullptr);
  // The smaller of the two texts is the hardest to read, so checking its size covers both.
  float smallestEm = 1e9f;
  for (const char* name : {"Rank", "Name"}) {
    tx::SceneObject* o = info->find(name);
    ASSERT_NE(o, nullptr) << name;
    smallestEm = std::min(smallestEm, o->getComponent<tx::TextLabel3D>()->emSize());
  }
  auto* cam = tx::engine().activeScene()->createObject("Chase")->addComponent<tx::Camera>();
  // The minimum follows the window's shorter side: 20 pixels at 720 become 20 · 1080 / 720 = 30 at
  // 1080, and an upright 720 x 1280 window stays at 20.
  struct Window {
    float width, height, minEm;
  } windows[] = {{1280, 720, 20}, {1920, 1080, 30}, {720, 1280, 20}};
  for (const Window& w : windows) {
    for (float fov : {55.0f, 60.0f, 70.0f}) {
      cam->fieldOfView = fov;
      // Pixels covered by one world unit at distance 1. Dividing by the distance gives the scale
      // further away, so an em covers em · k · ppu / d pixels.
      const float ppu = tx::gl::CameraView::of(*cam, w.width / w.height).pixelsPerUnitAtOne(w.height);
      for (float d : {3.0f, 8.0f, 15.0f, 25.0f, kLabelFloorDistance}) {
        float k = floor->scaleAt(d, smallestEm, ppu, std::min(w.width, w.height));
        float emPixels = smallestEm * k * ppu / d;
        EXPECT_GE(emPixels, w.minEm - 1e-3f)
            << w.width << "x" << w.height << ", " << fov << " deg, " << d << " m";
        // At the minimum em of 20 pixels a capital is 0.71 · 20 = 14.2 pixels tall, just above the
        // limit.
        if (w.height == 720) {
          EXPECT_GE(0.71f * emPixels, 14.0f) << fov << " deg, " << d << " m";
        }
      }
      // Close by they keep their world size, which is larger than the floor; far off they shrink again.
      EXPECT_EQ(floor->scaleAt(3.0f, smallestEm, ppu, std::min(w.width, w.height)), 1.0f);
      // The scale stops growing at the floor distance, so at twice that distance the text has half
      // its minimum size: 10 pixels in place of 20.
      const float far = 2.0f * kLabelFloorDistance;
      EXPECT_NEAR(smallestEm * floor->scaleAt(far, smallestEm, ppu, std::min(w.width, w.height)) * ppu / far,
                  w.minEm / 2, 1e-3f);
    }
  }
}

// See-through parts never lie face to face with opaque ones: the two would fight for depth and draw as
// streaks (the comb through the showroom car's windows).
TEST_F(VehicleTest, NoGlassFaceLiesOnAnOpaqueFace) {
  struct Box {
    tx::Vec3 min, max;
    std::string name;
  };
  // Turns the mesh's local box into a world box from two opposite corners. A turned part can swap
  // its low and high ends, so they are sorted again on each axis. Two corners are enough only for
  // parts turned in quarter steps.
  auto boxOf = [](const tx::MeshRenderer& r) {
    tx::Vec3 lo, hi;
    r.mesh->bounds(lo, hi);
    tx::Vec3 a = r.transform().transformPoint(lo), b = r.transform().transformPoint(hi);
    return Box{{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
               {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)},
               r.object().name};
  };
  auto axis = [](const tx::Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
  for (const std::string& name : allTemplateNames()) {
    SCOPED_TRACE(name);
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(name);
    tx::SceneObject* model = tmpl->root()->find("Model");
    ASSERT_NE(model, nullptr);
    std::vector<Box> glass, solid;
    for (tx::MeshRenderer* r : model->getComponentsInChildren<tx::MeshRenderer>(true)) {
      // Queues from 2500 up hold the see-through materials. A part without a material counts as
      // solid.
      const bool seeThrough = r->sharedMaterial() && r->sharedMaterial()->renderQueue >= 2500;
      (seeThrough ? glass : solid).push_back(boxOf(*r));
    }
    // Without any glass the loops below would compare nothing and pass.
    ASSERT_FALSE(glass.empty());
    for (const Box& g : glass)
      for (const Box& s : solid)
        for (int a = 0; a < 3; ++a) {
          // The two axes that span the face across `a`: for a = 1 they are 2 and 0.
          const int b = (a + 1) % 3, c = (a + 2) % 3;
          auto overlap = [&](int i) {
            return std::min(axis(g.max, i), axis(s.max, i)) - std::max(axis(g.min, i), axis(s.min, i)) >
                   1e-3f;
          };
          // Two faces in one plane only fight where they cover each other, so the boxes must
          // overlap by more than a thousandth of a unit on both of the other axes.
          if (!overlap(b) || !overlap(c)) continue;
          // Both ends of the glass against both ends of the solid part, four pairs in all. Faces
          // turned away from each other count as well.
          for (float gp : {axis(g.min, a), axis(g.max, a)})
            for (float sp : {axis(s.min, a), axis(s.max, a)})
              EXPECT_GT(std::fabs(gp - sp), 1e-3f) << g.name << " and " << s.name << " share a face plane";
        }
  }
}

// The references inside a spawned car must lead to its own parts. One that still pointed into the
// template would let cars share wheels.
TEST_F(VehicleTest, ACopyDrivesItsOwnWheels) {
  auto* car = spawnPlayer(6);
  ASSERT_NE(car, nullptr);
  auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(playerCarTemplateName("Vortex"));
  for (auto* w : car->wheelsInOrder()) {
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->transform().isChildOf(car->transform()));
    EXPECT_EQ(w->carController.get(), car);
    EXPECT_TRUE(w->wheelModel->transform().isChildOf(car->transform()));
  }
  EXPECT_TRUE(car->carHead->transform().isChildOf(car->transform()));
  EXPECT_EQ(car->allWheelColliders.size(), 4u);
  // Running the copy must not have started the template's wheels, from which later cars are made.
  EXPECT_FALSE(tmpl->root()->getComponent<Zelk_CarControllerV3>()->FrontLeftWheelCollider->initialized);
}

// Both samples fit 1000 + 12 · acc: 260 gives 1000 + 3120 = 4120, and 900 gives 1000 + 10800 =
// 11800.
TEST(VehicleTuning, TableAccelerationBecomesEngineTorque) {
  EXPECT_EQ(engineTorqueFromTable(0), kTableTorqueBase);
  EXPECT_EQ(engineTorqueFromTable(260), 4120.0f);
  EXPECT_EQ(engineTorqueFromTable(900), 11800.0f);
}

// ---- how the cars drive ----

struct Straight {
  float topSpeed = 0, secondsTo95 = -1;
  int gears = 0;
};

// Drives a car with fixed inputs and hands back measurements, leaving the limits to the tests.
// Both helpers leave the car moving with its inputs still held, so the tests load a fresh scene
// before the next drive.
class Handling : public VehicleTest {
 protected:
  // Full throttle on a straight from a standstill.
  Straight straight(Zelk_CarControllerV3& car, float seconds) {
    Straight r;
    car.gasInput = 1.0f;
    std::vector<bool> used(static_cast<size_t>(car.totalGears), false);
    for (int i = 1; i <= static_cast<int>(seconds / 0.02f); ++i) {
      step(1);
      r.topSpeed = std::max(r.topSpeed, car.CurrentSpeed);
      // Written once, at the first step that reaches 95 percent; a later dip and recovery does not
      // change it.
      if (r.secondsTo95 < 0 && car.CurrentSpeed >= 0.95f * car.maxspeed) r.secondsTo95 = i * 0.02f;
      // Keeps a gear number outside the forward range from indexing past the vector.
      if (car.currentGear >= 0 && car.currentGear < car.totalGears)
        used[static_cast<size_t>(car.currentGear)] = true;
    }
    for (bool u : used) r.gears += u ? 1 : 0;
    return r;
  }
  // Brings the car to `kmh`, then holds `steer` and `gas` for `seconds`: the largest angle between heading
  // and travel, the mean sideways acceleration over the second half, and whether it drifted.
  struct Turn {
    float slipAngle = 0, lateral = 0;
    bool drifted = false, upright = true;
  };
  Turn corner(Zelk_CarControllerV3& car, float kmh, float steer, float gas, float seconds, bool drift) {
    car.gasInput = 1.0f;
    // Gives up after 3000 steps, which is 60 s, so a car too slow for `kmh` cannot hang the test.
    // The turn then starts at whatever speed it has.
    int guard = 0;
    while (car.CurrentSpeed < kmh && guard++ < 3000) step(1);
    // Only after the run-up, so both kinds of corner are approached on the same preset.
    if (drift) car.SetDrift();
    car.steerInput = steer;
    car.gasInput = gas;
    Turn t;
    const int n = static_cast<int>(seconds / 0.02f);
    double lateral = 0;
    for (int i = 0; i < n; ++i) {
      step(1);
      // In the car's own frame x is sideways and z is along the heading. With 10 m/s sideways and
      // 20 m/s ahead the angle is atan(0.5), about 27 degrees. The lower bound of 0.5 m/s keeps a
      // nearly stopped car from showing a huge angle.
      tx::Vec3 v = car.transform().inverseTransformDirection(car.rigid->velocity());
      t.slipAngle =
          std::max(t.slipAngle, std::fabs(std::atan2(v.x, std::max(0.5f, std::fabs(v.z)))) * tx::kRad2Deg);
      // Yaw rate times speed is the acceleration towards the centre of the turn: 0.5 rad/s at 30
      // m/s gives 15 m/s². The first half is left out because the car is still turning in.
      if (i >= n / 2) lateral += std::fabs(car.rigid->angularVelocity().y) * car.rigid->velocity().length();
      t.drifted |= car.driftingNow;
      // Tilting more than about 26 degrees at any step clears the flag for good.
      t.upright &= car.transform().up().y > 0.9f;
    }
    t.lateral = static_cast<float>(lateral / (n - n / 2));
    return t;
  }
};

TEST_F(Handling, EveryCarReachesItsTopSpeedThroughAllItsGears) {
  for (const std::string& name : allTemplateNames()) {
    SCOPED_TRACE(name);
    load("Track");
    // Starts far back on the z axis, which leaves room for 30 s at full throttle.
    auto* car = spawn(name, {0, 0.02f, -2900});
    ASSERT_NE(car, nullptr);
    Straight r = straight(*car, 30.0f);
    EXPECT_EQ(r.gears, car->totalGears);
    EXPECT_GE(r.topSpeed, 0.98f * car->maxspeed);
    EXPECT_LT(r.topSpeed, car->maxspeed + 2.0f) << "no motor torque above the top speed";
    EXPECT_GT(r.secondsTo95, 0.0f);
    EXPECT_LT(r.secondsTo95, 12.0f);
  }
}

TEST_F(Handling, FullyUpgradedPlayerCarsStillReachTheirTopSpeed) {
  const nlohmann::json& cars = table("CarInfoConfigSheetSerializableSet", "CarInfoConfigs");
  std::map<int, const nlohmann::json*> lastRow;
  // Overwrites on purpose, so the last row of each car remains.
  for (const auto& row : cars) lastRow[row["carid"].get<int>()] = &row;
  for (const auto& [id, row] : lastRow) {
    load("Track");
    auto* car = spawnPlayer(id, {0, 0.02f, -2900});
    SCOPED_TRACE(car->object().name);
    // The stored and the current values are set together, since the racing preset puts a player's
    // torque back from the initial one.
    car->initialMaxSpeed = car->maxspeed = (*row)["carMaxSpeed"][2].get<float>();
    car->initialEngineTorque = car->engineTorque = engineTorqueFromTable((*row)["carAcc"][2].get<float>());
    Straight r = straight(*car, 40.0f);
    EXPECT_GE(r.topSpeed, 0.98f * car->maxspeed);
  }
}

TEST_F(Handling, RacingCornersAtSpeedAndDriftSlides) {
  for (const std::string& name : allTemplateNames()) {
    SCOPED_TRACE(name);
    load("Track");
    auto* car = spawn(name, {0, 0.02f, -2500});
    Turn racing = corner(*car, 110.0f, 0.6f, 0.7f, 4.0f, false);
    EXPECT_GT(racing.lateral, 12.0f) << "holds a fast corner";
    EXPECT_LT(racing.slipAngle, 12.0f) << "without sliding";
    EXPECT_TRUE(racing.upright);
    EXPECT_GT(car->CurrentSpeed, 80.0f);

    // A new scene, so the drift run does not inherit the speed or the inputs of the racing run.
    load("Track");
    car = spawn(name, {0, 0.02f, -2500});
    // Full gas here against 0.7 in the racing corner, to keep the rear wheels spinning through the
    // slide.
    Turn drift = corner(*car, 110.0f, 0.6f, 1.0f, 4.0f, true);
    EXPECT_TRUE(drift.drifted);
    EXPECT_GT(drift.slipAngle, 25.0f) << "the tail steps out";
    EXPECT_TRUE(drift.upright);
  }
}

}  // namespace

/*
 * Long drives that print figures for tuning and assert nothing. One plays the track demo and
 * follows its AI cars, one prints where four steered cars end up, and one measures wheel slip per
 * gear. Environment variables choose the track, the car, the time window and the tyre and engine
 * values, so a trial needs no rebuild.
 */
#include <cstdio>
#include <map>
#include "content/Content.h"
#include "content/scenes/TrackDemo.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/TextLuangerManager.h"
#include "tests/game/vehicles/vehicle_fixture.h"

TEST(Scratch, Demo) {
  int track = 1;
  if (const char* e = std::getenv("TRACK")) track = std::atoi(e);
  // This test has no fixture, so it sets up the global state itself, and does so before the scene
  // is loaded. The fixed random seed lets a run be repeated.
  tx::Engine::reset();
  tx::Layers::reset();
  PoolManager::Reset();
  tx::ResourceStore& store = tx::ResourceStore::get();
  store.reset();
  store.setRoot(TARVIX_ASSETS_DIR);
  tx::registerAudioLoaders(store);
  tx::AudioSystem::get().useSilent();
  tx::PrefStore::openInMemory();
  tx::Random::seed(20240601);
  registerContent(ContentOptions{});
  tx::engine().loadScene(trackDemoSceneName(track));
  tx::engine().frame(0.02f);
  TrackDemo* demo = TrackDemo::active();
  auto cars = demo->liveCars();
  std::map<Zelk_AICarController*, int> last;
  std::map<Zelk_AICarController*, float> still;
  // 50 frames of 0.02 s make a second, so this plays 200 seconds.
  for (int i = 0; i < 50 * 200; ++i) {
    tx::engine().frame(0.02f);
    {
      Zelk_AICarController* c = nullptr;
      // Used as an index without a check, so CAR must be smaller than the number of live cars.
      int want = std::getenv("CAR") ? std::atoi(std::getenv("CAR")) : 0;
      c = cars[want];
      float t = i * 0.02f;
      // Prints ten lines per second inside the window, which runs from 14 to 24 s unless T0 and T1
      // say otherwise.
      if (c && t > (std::getenv("T0") ? std::atof(std::getenv("T0")) : 14) && t < (std::getenv("T1") ? std::atof(std::getenv("T1")) : 24) && i % 5 == 0) {
        auto& k = *c->carController;
        auto p = k.transform().position();
        tx::Vec3 lv = k.transform().inverseTransformDirection(k.rigid->velocity());
        std::printf("T=%.1f pos (%.1f %.1f %.1f) v %.0f gear %d gas %.2f brake %.2f steer %.2f lock %.1f beta %.1f slipF %.2f/%.2f slipS %.2f/%.2f bz %d tgt %.0f maxS %.0f\n", t, p.x, p.y, p.z, k.CurrentSpeed,
          k.currentGear, k._gasinput, k.__brakeinput, k.steerInput, k.steerAngle, std::atan2(lv.x, std::fabs(lv.z))*57.3f,
          k.FrontLeftWheelCollider->wheelHit.forwardSlip, k.RearLeftWheelCollider->wheelHit.forwardSlip,
          k.FrontLeftWheelCollider->wheelHit.sidewaysSlip, k.RearLeftWheelCollider->wheelHit.sidewaysSlip,
          c->inBrakeZone, c->maximumSpeedInBrakeZone, c->maximumSpeed);
      }
    }
    for (auto* c : cars) {
      // A car counts as standing still for as long as its point number does not change, even if it
      // is moving.
      if (c->pointNum != last[c]) { last[c] = c->pointNum; still[c] = 0; } else still[c] += 0.02f;
      // The remainder drops below one frame's length once in 5 s, so a stuck car is reported about
      // every 5 s and not on each frame.
      if (still[c] > 5.0f && std::fmod(still[c], 5.0f) < 0.02f) {
        auto& k = *c->carController;
        auto p = k.transform().position();
        auto up = k.transform().up();
        std::printf("t=%.1f %p %s still %.0f pos (%.1f %.1f %.1f) up (%.2f %.2f %.2f) v %.1f gear %d dir %d gas %.2f brake %.2f steer %.2f hb %.2f cut %d chg %d clutch %.2f rpm %.0f en %d aien %d ctrl %d ground %d%d%d%d kin %d\n",
                    i * 0.02f, (void*)c, c->carname.c_str(), still[c], p.x, p.y, p.z, up.x, up.y, up.z, k.CurrentSpeed, k.currentGear,
                    k.direction, k.gasInput, k.brakeInput, k.steerInput, k.handbrakeInput, k.cutGas, k.changingGear,
                    k.clutchInput, k.engineRPM, k.enabled(), c->enabled(), k.canControl,
                    k.FrontLeftWheelCollider->isGround, k.FrontRightWheelCollider->isGround, k.RearLeftWheelCollider->isGround,
                    k.RearRightWheelCollider->isGround, k.rigid->isKinematic());
      }
    }
  }
  for (auto* c : cars) std::printf("%p %s lap %d points %d\n", (void*)c, c->carname.c_str(), c->lap, c->pointNum);
  // Leaves no scene, pool or preferences behind for the tests that follow in the same process.
  tx::Engine::reset();
  PoolManager::Reset();
  tx::PrefStore::close();
  TextLuangerManager::Clear();
}

using vtest::VehicleTest;
// Four cars, 3 m apart, steer by -0.45, -0.15, 0.15 and 0.45 for 20 s. Comparing the printed
// positions of two runs shows whether the simulation repeats itself.
TEST_F(VehicleTest, ScratchDeterminism) {
  std::vector<Zelk_CarControllerV3*> cars;
  for (int i = 0; i < 4; ++i) {
    auto* c = spawnPlayer(i * 2, {i * 3.0f, 0.02f, 0});
    c->gasInput = 1;
    c->steerInput = 0.3f * (i - 1.5f);
    cars.push_back(c);
  }
  seconds(20);
  for (auto* c : cars) {
    auto p = c->transform().position();
    std::printf("DET %.6f %.6f %.6f\n", p.x, p.y, p.z);
  }
}

TEST_F(VehicleTest, ScratchSpin) {
  float stiff = std::getenv("STIFF") ? std::atof(std::getenv("STIFF")) : 2.2f;
  for (std::string name : {"Cars/Sparrow", "AICars/AI_Hornet", "AICars/AI_Cobra", "Cars/Zenith", "AICars/AI_Kraken"}) {
    load("Track");
    auto* c = spawn(name, {0, 0.02f, -2900});
    for (auto* w : c->wheelsInOrder()) { auto f = w->wheelCollider->forwardFriction(); f.stiffness = stiff; w->wheelCollider->setForwardFriction(f); }
    // re-init stiffness copies
    for (auto* w : c->wheelsInOrder()) { w->orgForwardStiffness = stiff; }
    // Tries another torque line, BASE + PER · acc: 1000 and 12 give 4120 for an acc of 260. PER
    // must be set whenever BASE is.
    if (std::getenv("BASE")) {
      float acc = 0;
      for (auto& sp : playerCarSpecs()) if ("Cars/" + sp.name == name) acc = sp.tableAcc;
      for (auto& sp : opponentCarSpecs()) if ("AICars/" + sp.name == name) acc = sp.tableAcc;
      c->engineTorque = c->initialEngineTorque = std::atof(std::getenv("BASE")) + std::atof(std::getenv("PER")) * acc;
    }
    step(5);
    c->gasInput = 1;
    // Indexed by gear, so there is room for gears 0 to 7.
    std::vector<float> maxSlip(8, 0);
    float top = 0, t95 = -1;
    for (int i = 0; i < 1500; ++i) {
      step(1);
      maxSlip[c->currentGear] = std::max(maxSlip[c->currentGear], c->RearLeftWheelCollider->wheelHit.forwardSlip);
      top = std::max(top, c->CurrentSpeed);
      if (t95 < 0 && c->CurrentSpeed > 0.95f * c->maxspeed) t95 = i * 0.02f;
    }
    std::printf("SPIN %s stiff %.1f T %.0f top %.0f/%.0f t95 %.1f slips:", name.c_str(), stiff, c->engineTorque, top, c->maxspeed, t95);
    for (int g = 0; g < c->totalGears; ++g) std::printf(" %.2f", maxSlip[g]);
    std::printf("\n");
  }
}

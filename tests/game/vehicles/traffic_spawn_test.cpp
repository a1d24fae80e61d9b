// The traffic spawner: hidden free lane points, the traffic limit, the pool, and the police.
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "tests/game/vehicles/traffic_fixture.h"

namespace {

using traffictest::TrafficTest;
using traffictest::at;

std::vector<int> indices(const TrafficWaysCotainer& lane, const std::vector<tx::Ref<tx::SceneObject>>& points) {
  std::vector<int> out;
  for (const auto& p : points) out.push_back(lane.IndexOf(*p));
  return out;
}

// Camera at (0, 3, 0) looking along +z; a wall across the road 60 m ahead; a car parked out to the left.
TEST_F(TrafficTest, OnlyHiddenFreeLanePointsAreOffered) {
  camera->transform().setPosition({0.0f, 3.0f, 0.0f});
  building({0.0f, 4.0f, 60.0f}, {12.0f, 8.0f, 2.0f});
  glider("Untagged", {-30.0f, 0.02f, -28.5f});
  tx::SceneObject* o = scene->createObject("Probe lane");
  auto* probe = o->addComponent<TrafficWaysCotainer>();
  probe->LaScene = sceneryMask;
  probe->LaCar = carMask;
  const tx::Vec3 points[] = {
      {0, 0.02f, -30},    // 0 behind the camera
      {0, 0.02f, 40},     // 1 straight ahead in plain sight
      {0, 0.02f, 80},     // 2 straight ahead behind the wall
      {-30, 0.02f, -30},  // 3 behind, but a car stands 1.5 m from it
      {30, 0.02f, 0},     // 4 square to the side
      {3, 0.02f, 30},     // 5 ahead, 6 degrees off the line of sight
  };
  for (size_t i = 0; i < std::size(points); ++i) {
    tx::SceneObject* p = o->createChild(std::to_string(i));
    p->transform().setPosition(points[i]);
    probe->waypoints.emplace_back(p);
  }
  step();  // the parked car joins the physics world

  const struct {
    int from;
    std::vector<int> taken;
  } cases[] = {{0, {0, 2, 4}}, {2, {2, 4}}, {5, {}}, {9, {}}};
  for (const auto& c : cases)
    EXPECT_EQ(indices(*probe, probe->GetPoint(*camera, c.from)), c.taken) << "from point " << c.from;

  // Without the wall the far point is in sight too.
  tx::engine().destroy(scene->find("Building"));
  step();
  EXPECT_EQ(indices(*probe, probe->GetPoint(*camera, 0)), (std::vector<int>{0, 4}));
}

TEST_F(TrafficTest, ALaneOffersSixPointsAtMost) {
  lookFrom(10);  // points 0..10 of both lanes are behind or beside the camera
  EXPECT_EQ(indices(*ahead, ahead->GetPoint(*camera, 0)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(indices(*ahead, ahead->GetPoint(*camera, 7)), (std::vector<int>{7, 8, 9, 10}));
  lookFrom(10, false);  // looking back up the street: the points ahead are hidden instead
  EXPECT_EQ(indices(*against, against->GetPoint(*camera, 12)), (std::vector<int>{12, 13, 14, 15, 16, 17}));
}

TEST_F(TrafficTest, SpawningNeverPlacesMoreThanTheMapAllows) {
  EasyAISpawn* spawn = makeSpawner();
  ASSERT_EQ(spawn->easyAis_noActive.size(), 3u * EasyAISpawn::kCopiesPerKind);
  EXPECT_FALSE(spawn->object().activeSelf()) << "asleep until launched";
  Zelk_AICarController* p = player(25);
  lookFrom(10);

  spawn->Launch(*p, 1, 0);
  spawn->SpawnEasyCar(*camera, 0);
  ASSERT_EQ(driving().size(), 1u);
  AI_Traffic* first = driving()[0];
  step();

  // Two allowed, one out: both lanes offer six points, one more car is placed.
  spawn->maxBusNum = 2;
  spawn->SpawnEasyCar(*camera, 0);
  std::vector<AI_Traffic*> cars = driving();
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(spawn->currentActiveBusNum, 2);
  EXPECT_EQ(spawn->easyAis_noActive.size(), 3u * EasyAISpawn::kCopiesPerKind - 2);
  AI_Traffic* second = cars[0] == first ? cars[1] : cars[0];
  EXPECT_GT(tx::Vec3::distance(first->transform().position(), second->transform().position()), 2.0f);
  // It starts on the lane of its point, heading to that point, the way the lane is driven.
  TrafficWaysCotainer* lane = second->NodeWaysCotainer.get();
  ASSERT_TRUE(lane == ahead || lane == against);
  EXPECT_EQ(second->ZF, lane == ahead);
  EXPECT_EQ(second->nextNode.get(), lane->waypoints[static_cast<size_t>(second->nextNodeIndex)].get());
  EXPECT_LT(tx::Vec3::distance(second->transform().position(), second->nextNode->transform().position()), 0.5f);

  // Full: further attempts while the cars drive on place nothing.
  for (int k = 0; k < 10; ++k) {
    seconds(1.0f);
    spawn->SpawnEasyCar(*camera, 0);
    EXPECT_EQ(driving().size(), 2u);
    EXPECT_EQ(spawn->currentActiveBusNum, 2);
  }
}

TEST_F(TrafficTest, TrafficDrivesItsLaneBothWays) {
  EasyAISpawn* spawn = makeSpawner({"SmallCar"});
  spawn->Launch(*player(29), 2, 0);
  spawn->GetCar(*ahead->waypoints[3]);
  spawn->GetCar(*against->waypoints[20]);
  std::vector<AI_Traffic*> cars = driving();
  ASSERT_EQ(cars.size(), 2u);
  seconds(15.0f);
  for (AI_Traffic* car : cars) {
    const bool inOrder = car->NodeWaysCotainer.get() == ahead;
    const tx::Vec3 pos = car->transform().position();
    EXPECT_NEAR(pos.x, inOrder ? traffictest::kLaneOffset : -traffictest::kLaneOffset, 1.5f) << "kept to its lane";
    const float travelled = inOrder ? pos.z - at(0, 3).z : at(0, 20).z - pos.z;
    EXPECT_GT(travelled, 100.0f) << "drove on in its direction";
    EXPECT_LT(car->speed, car->maxSpeed + 5.0f) << "coasts above its top speed";
    EXPECT_FALSE(car->crash);
  }
}

class TrafficCrash : public TrafficTest {
 protected:
  void SetUp() override {
    TrafficTest::SetUp();
    spawn = makeSpawner({"Van"});
    spawn->Launch(*player(29), 2, 0);
    spawn->GetCar(*ahead->waypoints[3]);
    ASSERT_EQ(driving().size(), 1u);
    car = driving()[0];
    seconds(1.0f);
  }
  // Fires a racing car (a glider tagged `tag`) into the traffic car from `offset`, waits for the hit
  // and takes the glider away again.
  void ram(const std::string& tag, tx::Vec3 offset) {
    tx::SceneObject* g = glider(tag, car->transform().position() + offset, offset.normalized() * -12.0f);
    const bool wasCrashed = car->crash;
    for (int frames = 0; frames < 50 && (wasCrashed ? frames < 25 : !car->crash); ++frames) step();
    tx::engine().destroy(g);
  }
  // Steps until the car is pooled (at most 8 s); the seconds it took and how often it blinked. It
  // must stay shown for the first `shownFor` seconds.
  std::pair<float, int> untilPooled(float shownFor) {
    int blinks = 0, frames = 0;
    bool shown = true;
    for (; frames < 400 && car->object().activeSelf(); ++frames) {
      step();
      const bool now = car->renderer->activeSelf();
      if (shown && !now) ++blinks;
      shown = now;
      if (frames * 0.02f < shownFor) {
        EXPECT_TRUE(now) << "shown after the hit, frame " << frames;
      }
    }
    return {frames * 0.02f, blinks};
  }
  size_t timesPooled() const {
    return static_cast<size_t>(
        std::count(spawn->easyAis_noActive.begin(), spawn->easyAis_noActive.end(), tx::Ref<AI_Traffic>(car)));
  }

  EasyAISpawn* spawn = nullptr;
  AI_Traffic* car = nullptr;
};

// Hit by a racing car: brakes, 3 s later blinks four times, then goes back to the pool.
TEST_F(TrafficCrash, ACrashedCarBlinksFourTimesAndGoesBackToThePool) {
  ram(Tag::Player, {0, 0, -9});
  ASSERT_TRUE(car->crash);
  step();
  for (tx::WheelCollider* w : {car->RL_wheelcollider.get(), car->RR_wheelcollider.get()}) {
    EXPECT_FLOAT_EQ(w->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(w->brakeTorque(), AI_Traffic::kCrashBrake);
  }
  const auto [seconds, blinks] = untilPooled(2.9f);
  EXPECT_EQ(blinks, 4);
  EXPECT_NEAR(seconds, 3.0f + 4 * 0.4f - 0.02f, 0.05f);
  EXPECT_FALSE(car->object().activeSelf());
  EXPECT_EQ(spawn->currentActiveBusNum, 0);
  EXPECT_EQ(timesPooled(), 1u);
  EXPECT_EQ(spawn->easyAis_noActive.size(), static_cast<size_t>(EasyAISpawn::kCopiesPerKind));
}

// Hit twice: pooled once, and once out again it is not hidden by a hit of its last trip.
TEST_F(TrafficCrash, ACarHitTwiceIsPooledOnce) {
  ram(Tag::Player, {0, 0, -9});
  ASSERT_TRUE(car->crash);
  ram(Tag::AI, {3.5f, 0, 0});  // half a second later
  untilPooled(2.4f);
  EXPECT_EQ(spawn->currentActiveBusNum, 0);
  EXPECT_EQ(timesPooled(), 1u);
  EXPECT_EQ(spawn->easyAis_noActive.size(), static_cast<size_t>(EasyAISpawn::kCopiesPerKind));

  spawn->easyAis_noActive = {tx::Ref<AI_Traffic>(car)};
  spawn->GetCar(*against->waypoints[25]);
  ASSERT_TRUE(car->object().activeSelf());
  EXPECT_FALSE(car->crash);
  seconds(6.0f);
  EXPECT_TRUE(car->object().activeSelf());
  EXPECT_TRUE(car->renderer->activeSelf());
  EXPECT_FALSE(car->crash);
  EXPECT_EQ(spawn->currentActiveBusNum, 1);
}

TEST_F(TrafficTest, OnlyRacingCarsMakeTrafficCrash) {
  const struct {
    const char* tag;
    bool crashes;
  } cases[] = {{Tag::Player, true}, {Tag::AI, true}, {"Untagged", false}, {Tag::Wall, false}};
  EasyAISpawn* spawn = makeSpawner({"SmallCar", "Van"});
  Zelk_AICarController* p = player(29);
  spawn->Launch(*p, 4, 0);
  for (size_t k = 0; k < std::size(cases); ++k) {
    spawn->GetCar(*ahead->waypoints[2 + 5 * k]);
  }
  std::vector<AI_Traffic*> cars = driving();
  ASSERT_EQ(cars.size(), std::size(cases));
  step();
  std::sort(cars.begin(), cars.end(),
            [](AI_Traffic* a, AI_Traffic* b) { return a->transform().position().z < b->transform().position().z; });
  for (size_t k = 0; k < std::size(cases); ++k)
    glider(cases[k].tag, cars[k]->transform().position() + tx::Vec3{6, 0, 0}, {-12, 0, 0});
  seconds(1.5f);
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(cars[k]->crash, cases[k].crashes) << cases[k].tag;

  // A traffic car running into another does not crash either of them.
  spawn->maxBusNum = 6;
  spawn->GetCar(*against->waypoints[10]);
  spawn->GetCar(*against->waypoints[11]);
  std::vector<AI_Traffic*> pair;
  for (AI_Traffic* c : driving())
    if (c->NodeWaysCotainer.get() == against) pair.push_back(c);
  ASSERT_EQ(pair.size(), 2u);
  AI_Traffic* behind = pair[0]->nextNodeIndex == 11 ? pair[0] : pair[1];
  AI_Traffic* front = behind == pair[0] ? pair[1] : pair[0];
  front->myRigidbody->setPosition(behind->transform().position() + tx::Vec3{0, 0, -5.0f});
  behind->myRigidbody->setVelocity({0, 0, -12});
  seconds(1.5f);
  EXPECT_FALSE(front->crash);
  EXPECT_FALSE(behind->crash);
}

TEST_F(TrafficTest, LaunchClearsTheItemsOnATrafficMapAndTheCarsOnAnother) {
  for (int busNum : {2, 0}) {
    EasyAISpawn* spawn = makeSpawner({"SmallCar"});
    tx::SceneObject* items = scene->createObject("Items");
    spawn->daoju = items;
    spawn->Launch(*player(29), busNum, 0);
    step();
    EXPECT_TRUE(spawn->object().activeSelf());
    EXPECT_EQ(static_cast<bool>(spawn->daoju), busNum == 0) << busNum;
    EXPECT_EQ(spawn->easyAis_noActive.empty(), busNum == 0) << busNum;
    spawn->SpawnEasyCar(*camera, 0);
    EXPECT_EQ(spawn->currentActiveBusNum, std::min(busNum, 2));
    tx::engine().destroy(&spawn->object());
    if (spawn->daoju) tx::engine().destroy(items);
    step();
  }
}

// A player with a top speed of 200 km/h draws police above 180 km/h: cars with 250 km/h and the
// player's torque + 2000, two at most, a third only once one has left.
TEST_F(TrafficTest, PoliceChaseAFastPlayerTwoAtMost) {
  EasyAISpawn* spawn = makeSpawner({"SmallCar"});
  auto* siren = spawn->object().addComponent<tx::AudioSource>();
  siren->clip = tx::ResourceStore::get().load<tx::AudioClip>("Sound/policeAudio");
  ASSERT_TRUE(siren->clip);
  siren->loop = true;
  siren->playOnAwake = false;
  spawn->policeAudio = siren;
  Zelk_AICarController* p = player(15, 200.0f);
  EXPECT_FLOAT_EQ(p->triggerPoliceSpeed, 180.0f);
  spawn->Launch(*p, 0, 2);
  auto drive = [&](float kmh, int frames) {
    for (int i = 0; i < frames; ++i) {
      p->rigid->setVelocity({0, 0, kmh / 3.6f});
      step();
    }
  };
  drive(165.0f, 20);
  EXPECT_EQ(spawn->currentActivePoliceNum, 0) << "below the trigger speed";
  EXPECT_FALSE(siren->isPlaying());

  drive(195.0f, 1);
  ASSERT_EQ(spawn->currentActivePoliceNum, 1);
  Zelk_AICarController* cop = spawn->polices.at(0).get();
  // Behind the player: the first ranking point of its last four with no car within 5 m, 3 m on along
  // it. The player has driven on from its point 15, which is free.
  EXPECT_LT(tx::Vec3::distance(cop->transform().position(), at(0, 15) + tx::Vec3{0, 0, 3}), 0.5f);
  EXPECT_TRUE(cop->isPolice);
  EXPECT_EQ(cop->_AIType, Zelk_AICarController::AIType::ChaseTarget);
  EXPECT_EQ(cop->target.get(), &p->object());
  EXPECT_FLOAT_EQ(cop->carController->maxspeed, 250.0f);
  EXPECT_FLOAT_EQ(cop->maximumSpeed, 250.0f);
  EXPECT_FLOAT_EQ(cop->carController->engineTorque, p->carController->engineTorque + 2000.0f);
  EXPECT_TRUE(cop->enabled());
  EXPECT_TRUE(cop->carController->enabled());
  EXPECT_TRUE(siren->isPlaying());

  drive(195.0f, 30);
  EXPECT_EQ(spawn->currentActivePoliceNum, 2);
  EXPECT_EQ(spawn->polices.size(), 2u);

  // One rolls over and is taken back: the next is the same car, sent again.
  spawn->HideCar(*cop);
  EXPECT_FALSE(cop->object().activeSelf());
  EXPECT_EQ(spawn->currentActivePoliceNum, 1);
  drive(195.0f, 5);
  EXPECT_EQ(spawn->currentActivePoliceNum, 2);
  EXPECT_EQ(spawn->polices.size(), 2u);
  EXPECT_TRUE(cop->object().activeSelf());

  // The siren goes with the last police car.
  for (auto& c : spawn->polices) spawn->HideCar(*c);
  EXPECT_EQ(spawn->currentActivePoliceNum, 0);
  EXPECT_FALSE(siren->isPlaying());
}

}  // namespace

// The AI driver's pedals, feelers, brake zones, pickups, nitro and stuck recovery.
#include <cmath>

#include "tests/game/vehicles/ai_fixture.h"

namespace {

using aitest::AiTest;
using Pedals = Zelk_AICarController::Pedals;

// One row of the driving rules: the inputs of DrivePedals in its argument order, with speeds in
// km/h, and the pedals they must give. The pedal tests need no scene, because these functions work
// on their arguments alone; the later tests put real cars in a physics scene.
struct PedalCase {
  const char* what;
  float speed, navSteer, rayInput;
  int direction;
  bool ignoreLine, inZone;
  float zoneSpeed;
  bool shifting;
  Pedals want;
};

// The numbers can be followed by hand. In a zone the brake is the excess over the target, (75 -
// 50) / 50 = 0.5, and the gas is what remains below it, 1 - 30 / 50 = 0.4. In corners above 25
// km/h the brake is 0.85 times the steering, so 0.9 gives 0.765. Steering for the line costs up to
// a tenth of the gas and the rays return some: 1 - 0.1 + 0.05 = 0.95. In reverse the summed
// steering changes sign, 0.5 + 0.25 giving -0.75.
TEST(AiPedals, FollowTheDrivingRules) {
  const PedalCase cases[] = {
      {"zone 50 at 75 km/h brakes half, no gas", 75, 0, 0, 1, false, true, 50, false, {0, 0, 0.5f}},
      {"zone 50 at 50 km/h: no brake", 50, 0, 0, 1, false, true, 50, false, {0, 0, 0}},
      {"zone 50 at 30 km/h: gas fades in", 30, 0, 0, 1, false, true, 50, false, {0, 0.4f, 0}},
      {"full steer above 25 km/h brakes 0.85", 30, 1, 0, 1, false, false, 0, false, {1, 0.9f, 0.85f}},
      {"full steer below 25 km/h: no brake", 20, -1, 0, 1, false, false, 0, false, {-1, 0.9f, 0}},
      {"rays give gas back", 60, 1, -0.5f, 1, false, false, 0, false, {0.5f, 0.95f, 0.425f}},
      {"crawling: full gas", 5, 1, 0, 1, false, false, 0, false, {1, 1, 0}},
      {"no gas while shifting", 60, 0, 0, 1, false, false, 0, true, {0, 0, 0}},
      {"the rays override the line", 60, 0.8f, -0.9f, 1, true, false, 0, false, {-0.9f, 1, 0.765f}},
      {"reversing steers the other way", 3, 0.5f, 0.25f, -1, false, false, 0, false, {-0.75f, 1, 0}},
  };
  for (const PedalCase& c : cases) {
    Pedals p = Zelk_AICarController::DrivePedals(c.speed, c.navSteer, c.rayInput, c.direction, c.ignoreLine,
                                                 c.inZone, c.zoneSpeed, c.shifting);
    EXPECT_NEAR(p.steer, c.want.steer, 1e-5f) << c.what;
    EXPECT_NEAR(p.gas, c.want.gas, 1e-5f) << c.what;
    EXPECT_NEAR(p.brake, c.want.brake, 1e-5f) << c.what;
  }
}

// Ahead of the car the steering is 1.5 times the sideways part, held within -1 and 1: 0.2 gives
// 0.3, while -0.8 would give -1.2 and is cut to -1. For a path behind, even a small sideways part
// means full lock to that side, so -0.05 gives -1. A zero direction steers straight.
TEST(AiPedals, NavigatorSteersByTheSidewaysPartAndTurnsRoundForAPathBehind) {
  const struct {
    tx::Vec3 wish;
    float steer;
  } cases[] = {
      {{0, 0, 1}, 0},         {{0.2f, 0, 0.98f}, 0.3f}, {{-0.5f, 0, 0.87f}, -0.75f},
      {{-0.8f, 0, 0.6f}, -1}, {{0.1f, 0, -0.99f}, 1},   {{-0.05f, 0, -1}, -1},
      {{0, 0, 0}, 0},
  };
  for (auto c : cases)
    EXPECT_NEAR(Zelk_AICarController::NavigatorSteer(c.wish), c.steer, 1e-5f) << c.wish.x << ", " << c.wish.z;
}

// The zone rules divide by the target speed, and a target of 0 would make that 0 / 0 for a
// standing car. A NaN equals nothing, so these exact comparisons would fail on one.
TEST(AiPedals, ZoneWithoutTargetSpeedStopsTheCarWithoutNaN) {
  Pedals moving = Zelk_AICarController::DrivePedals(40, 0, 0, 1, false, true, 0, false);
  EXPECT_EQ(moving.brake, 1.0f);
  EXPECT_EQ(moving.gas, 0.0f);
  Pedals still = Zelk_AICarController::DrivePedals(0, 0, 0, 1, false, true, 0, false);
  EXPECT_EQ(still.brake, 0.0f);
  EXPECT_EQ(still.gas, 1.0f);
}

// With a limit of 200 the fade runs from 180 to 200, so 190 gives (200 - 190) / 20 = 0.5, and
// anything above the limit gives 0. With the limit switched off the gas passes unchanged at any
// speed. A limit of 0 must give no gas instead of a division by zero.
TEST(AiPedals, LimitSpeedFadesTheGasOverTheLastTenPercent) {
  const struct { float speed, gas; } cases[] = {{0, 1}, {150, 1}, {180, 1}, {190, 0.5f}, {200, 0}, {230, 0}};
  for (auto c : cases)
    EXPECT_NEAR(Zelk_AICarController::LimitedGas(1, c.speed, 200, true), c.gas, 1e-4f) << c.speed << " km/h";
  EXPECT_EQ(Zelk_AICarController::LimitedGas(0.8f, 230, 200, false), 0.8f);
  EXPECT_EQ(Zelk_AICarController::LimitedGas(1, 10, 0, true), 0.0f);
}

// ---- feelers ----

TEST_F(AiTest, WideRightHitAtHalfItsLengthSteersLeftByAQuarter) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  // A plate square to the +25 degree ray, its face 10 m out, at wheel height.
  tx::Vec3 dir = tx::Quat::euler(0, 25, 0) * tx::Vec3::forward();
  // The plate is 0.2 thick and centred at 10.1, which puts its near face at 10.0. It is turned by
  // the ray's own 25 degrees so that the ray meets it squarely.
  box("Post", dir * 10.1f + tx::Vec3{0, 0.5f, 0}, {0.6f, 2.0f, 0.2f}, 25);
  // Called directly, without a physics step, so the car has not moved and it does not matter whose
  // turn it is to look.
  ai->FixedRaycasts();
  EXPECT_TRUE(ai->raycasting);
  EXPECT_NEAR(ai->rayInput, -0.25f, 0.01f);
  EXPECT_FALSE(ai->ignoreWaypointNow);
}

TEST_F(AiTest, CloseTightLeftHitOverridesTheDrivingLine) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  tx::Vec3 dir = tx::Quat::euler(0, -7, 0) * tx::Vec3::forward();
  // Centred at 2.05 with a depth of 0.1, so the face is 2.0 m away. An obstacle this close on the
  // left steers hard right and makes the car leave its line for now.
  box("Cone", dir * 2.05f + tx::Vec3{0, 0.5f, 0}, {0.25f, 2.0f, 0.1f}, -7);
  ai->FixedRaycasts();
  EXPECT_NEAR(ai->rayInput, 0.9f, 0.01f);
  EXPECT_TRUE(ai->ignoreWaypointNow);
}

TEST_F(AiTest, FeelersSeeNeitherTheirOwnCarNorTriggersNorTheRoad) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  // The last argument makes the box a trigger. It lies right across the path, so it would be hit
  // if triggers counted.
  box("Zone", {0, 0.5f, 8}, {20, 3, 4}, 0, true);
  // Old values are put in first, so the zeros read below show that a look which finds nothing also
  // clears what an earlier look left.
  ai->rayInput = 0.7f;
  ai->ignoreWaypointNow = true;
  ai->FixedRaycasts();
  EXPECT_FALSE(ai->raycasting);
  EXPECT_EQ(ai->rayInput, 0.0f);
  EXPECT_FALSE(ai->ignoreWaypointNow);
  // Another car is an obstacle.
  spawnOpponent({-2.5f, 0.02f, 0});
  ai->FixedRaycasts();
  EXPECT_TRUE(ai->raycasting);
  EXPECT_GT(ai->rayInput, 0.0f) << "a car on the left steers right";
}

TEST_F(AiTest, FeelersLookEveryThirdStepInTurnsAndHoldWhatTheySaw) {
  // Two cars far apart, each with a post at half the length of its wide right ray.
  Zelk_AICarController* cars[2] = {spawnOpponent(), spawnOpponent({60, 0.02f, 0})};
  ASSERT_TRUE(cars[0] && cars[1]);
  tx::Vec3 dir = tx::Quat::euler(0, 25, 0) * tx::Vec3::forward();
  for (float x : {0.0f, 60.0f}) box("Post", tx::Vec3{x, 0.5f, 0} + dir * 10.1f, {0.6f, 2.0f, 0.2f}, 25);
  // Written before each step as a marker: a value that is still exactly this afterwards means the
  // car did not look in that step. It differs from the -0.25 that a look gives here.
  constexpr float kUnseen = 0.7f;  // what the feelers never report here
  std::vector<int> looked[2];
  for (int s = 0; s < 9; ++s) {
    for (auto* ai : cars) ai->rayInput = kUnseen;
    step(1);
    for (int c = 0; c < 2; ++c) {
      if (cars[c]->rayInput == kUnseen) continue;  // held: not its turn
      looked[c].push_back(s);
      EXPECT_NEAR(cars[c]->rayInput, -0.25f, 0.02f) << "car " << c << " step " << s;
    }
  }
  // Each car looks every third step, and never both in the same one, which spreads the cost of the
  // rays over the steps. In between, a car keeps its last result.
  EXPECT_EQ(looked[0], (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(looked[1], (std::vector<int>{2, 5, 8})) << "the second car takes the next turn";
  // One step apart, every step.
  cars[0]->feelerInterval = 1;
  for (int s = 0; s < 3; ++s) {
    cars[0]->rayInput = kUnseen;
    step(1);
    EXPECT_NE(cars[0]->rayInput, kUnseen) << s;
  }
}

// ---- brake zones and pickups ----

TEST_F(AiTest, BrakeZoneHoldsItsTargetSpeedWhileTheCarIsInside) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  tx::SceneObject* zone = box("BrakeZone0", {0, 1, 0}, {8, 4, 8}, 0, true);
  zone->addComponent<Zelk_AIBrakeZone>()->targetSpeed = 70;
  step(2);
  EXPECT_TRUE(ai->inBrakeZone);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 70.0f);
  // The zone is moved away instead of the car, which ends the overlap without any driving. Leaving
  // must also put the target speed back to 0.
  zone->transform().setPosition({0, 1, 100});
  step(2);
  EXPECT_FALSE(ai->inBrakeZone);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 0.0f);
}

TEST_F(AiTest, LeavingOneOfTwoOverlappingZonesKeepsBrakingForTheOther) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  tx::SceneObject* first = box("BrakeZone0", {0, 1, 0}, {8, 4, 8}, 0, true);
  first->addComponent<Zelk_AIBrakeZone>()->targetSpeed = 90;
  step(2);
  tx::SceneObject* second = box("BrakeZone1", {0, 1, 0}, {8, 4, 8}, 0, true);
  second->addComponent<Zelk_AIBrakeZone>()->targetSpeed = 60;
  step(2);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 60.0f);
  // Only the second zone leaves. The car still stands in the first, so the limit must go back to
  // 90 and not to 0.
  second->transform().setPosition({0, 1, 100});
  step(2);
  EXPECT_TRUE(ai->inBrakeZone);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 90.0f) << "back to the zone it is still in";
  second->transform().setPosition({0, 1, 0});
  step(2);
  // A zone that is destroyed with the car inside must be forgotten too. Otherwise the car would go
  // on braking for it after the first zone has been moved away.
  tx::engine().destroy(second);
  first->transform().setPosition({0, 1, 100});
  step(3);
  EXPECT_FALSE(ai->inBrakeZone);
  EXPECT_EQ(ai->maximumSpeedInBrakeZone, 0.0f);
}

TEST_F(AiTest, BigBottleBoostsAnOpponentForFourSeconds) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  Zelk_CarControllerV3& car = *ai->carController;
  step(1);
  // Read before the pickup, because the boost changes the car's own values and has to restore
  // exactly these when it ends.
  const float top = car.maxspeed, torque = car.engineTorque;
  tx::SceneObject* bottle = box("Bottle", {0, 0.8f, 0}, {1, 1, 1}, 0, true);
  bottle->tag = Tag::NOS2;
  int addFull = 0;
  FakeRaceLinks links;
  links.addFull = [&](int) { ++addFull; };
  // The scene is given a pointer to this local object, so it has to outlive the steps that follow.
  RaceLinks::set(*scene, &links);
  step(2);
  EXPECT_FALSE(bottle->activeSelf());
  EXPECT_TRUE(ai->usefulling);
  EXPECT_EQ(car.maxspeed, top + 20);
  EXPECT_EQ(ai->maximumSpeed, top + 20);
  EXPECT_EQ(addFull, 0) << "only the player's pickups fill the race's gauge";
  ASSERT_TRUE(PoolManager::Instance()->Pools().count("Fire"));
  // Looks through the pool for an effect within a millimetre of the bottle, since the fire must
  // appear where the pickup was and not at the car.
  bool fireAtBottle = false;
  for (auto& fx : PoolManager::Instance()->Pools().at("Fire").PrefabList)
    if (fx && tx::Vec3::distance(fx->transform().position(), bottle->transform().position()) < 1e-3f)
      fireAtBottle = true;
  EXPECT_TRUE(fireAtBottle);
  // A second boost while one runs is ignored.
  ai->UseFull();
  // If boosts added up, this would be 40 above the normal top speed, and the end of the boost
  // could restore the wrong value.
  EXPECT_EQ(car.maxspeed, top + 20);
  seconds(4.1f);
  EXPECT_FALSE(ai->usefulling);
  EXPECT_EQ(car.maxspeed, top);
  EXPECT_EQ(car.engineTorque, torque);
}

TEST_F(AiTest, PlayersPickupFillsTheRaceGaugeButNeverBoostsByItself) {
  Zelk_AICarController* ai = spawnPlayerCar();
  ASSERT_TRUE(ai);
  ai->setEnabled(false);  // the player drives; pickups still arrive
  EXPECT_TRUE(ai->isPlayer);
  EXPECT_EQ(ai->racername, "You");
  std::vector<int> added;
  FakeRaceLinks links;
  links.addFull = [&](int n) { added.push_back(n); };
  RaceLinks::set(*scene, &links);
  tx::SceneObject* small = box("Small", {0, 0.8f, 0}, {1, 1, 1}, 0, true);
  small->tag = Tag::NOS1;
  step(2);
  tx::SceneObject* big = box("Big", {0, 0.8f, 0}, {1, 1, 1}, 0, true);
  big->tag = Tag::NOS2;
  step(2);
  // The small bottle adds 4 and the big one 8, in the order they were picked up. For the player
  // the race keeps the gauge, so even the big bottle starts no boost here.
  EXPECT_EQ(added, (std::vector<int>{4, 8}));
  EXPECT_FALSE(ai->usefulling);
}

// ---- stuck recovery ----

TEST_F(AiTest, BlockedOpponentBacksOutAfterTwoSecondsAndTriesAgainAfterFour) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  // Walls just ahead of the nose and behind the tail: it can neither go nor gather speed backwards.
  const float nose = ai->carController->carHead->transform().localPosition().z;
  // Both walls are 1 m deep. The front one's face is 0.05 m ahead of the nose and the back one's
  // 0.1 m behind the tail, taking the car as equally long both ways from its origin. That leaves
  // too little room to reach a speed that would end the recovery early.
  box("Front", {0, 1, nose + 0.55f}, {6, 2, 1});
  box("Back", {0, 1, -nose - 0.6f}, {6, 2, 1});
  ai->starttime = true;
  Zelk_CarControllerV3& car = *ai->carController;
  // Readings are taken just before and just after each change: 1.9 and 2.1 seconds around the
  // switch to reverse, 3.9 and 4.1 around the switch back. The timer then starts again from near
  // 0, so a car that is still blocked gets another try.
  seconds(1.9f);
  EXPECT_EQ(car.direction, 1);
  EXPECT_GT(ai->resetTime, 1.5f);
  seconds(0.2f);
  EXPECT_EQ(car.direction, -1);
  EXPECT_EQ(car.gasInput, 0.0f) << "in reverse the gas pedal rests";
  EXPECT_GT(car.brakeInput, 0.9f) << "and the brake pedal drives backwards";
  seconds(1.8f);
  EXPECT_EQ(car.direction, -1);
  seconds(0.2f);
  EXPECT_EQ(car.direction, 1);
  EXPECT_LT(ai->resetTime, 0.1f);
}

TEST_F(AiTest, ReachingSpeedEndsTheReverse) {
  Zelk_AICarController* ai = spawnOpponent();
  ASSERT_TRUE(ai);
  step(1);
  // A value of 2.5 puts the car in the middle of its reverse, well before the four seconds are up,
  // so the change of direction after one step can only come from the speed.
  ai->resetTime = 2.5f;
  ai->carController->direction = -1;
  ai->carController->rigid->setVelocity(ai->transform().forward() * -8.0f);  // 28.8 km/h backwards
  step(1);
  EXPECT_EQ(ai->carController->direction, 1);
  EXPECT_EQ(ai->resetTime, 0.0f);
}

}  // namespace

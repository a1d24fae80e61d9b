// The nitro gauge and the two boosts of the player, and the opponents' nitro rolls.
#include "engine/ui/Image.h"
#include "tests/game/race/race_fixture.h"

namespace racetest {
namespace {

// Checks the player's two boosts by pressing them through UseFullInGame and advancing them with
// PlayerUseFull, one call per physics step. The small boost drains the fuel gauge held in
// fullTime, while the big one spends a stored charge and runs on nosTime. SetUp fixes the step at
// 0.02 s, so 50 steps make one second, and takes the capacity from the car after the field has
// initialised it. The last two tests leave this fixture aside and look at the opponents' nitro.
class Nitro : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    map(0);
    gc = std::make_unique<GC_Classics>();
    field(*gc, 0);
    car = gc->playerCarControll.get();
    capacity = car->initialFuel;
    delta(0.02f);
  }
  // Physics steps of the boost update.
  void steps(int n) {
    for (int i = 0; i < n; ++i) gc->PlayerUseFull();
  }
  std::unique_ptr<GC_Classics> gc;
  Zelk_CarControllerV3* car = nullptr;
  float capacity = 0;
};

TEST_F(Nitro, TheGaugeStartsFullAtTwiceTheCarsFuelOrOnceWithDoubleNosTime) {
  const float fuel = CarManager::Instance->currentCar->CurrentFuel();
  EXPECT_FLOAT_EQ(capacity, 2 * fuel);
  EXPECT_FLOAT_EQ(gc->fullTime, capacity);
  EXPECT_FLOAT_EQ(info().imgFuel->fillAmount(), 1.0f);
  GameContext::gameContext->gameConfig.doubleNosTime = true;
  // The flag counts when the player is initialised, so InitPlayer has to run again; fuel was read
  // before, so both capacities are measured against the same figure.
  gc->InitPlayer();
  EXPECT_FLOAT_EQ(car->initialFuel, fuel);
}

TEST_F(Nitro, TheSmallBoostRefusesBelowOneSecondOfGauge) {
  gc->fullTime = 0.99f;
  const float speed = car->maxspeed;
  gc->UseFullInGame();
  EXPECT_FALSE(gc->useFull);
  EXPECT_EQ(gc->decliningrate, 0);
  EXPECT_FLOAT_EQ(car->maxspeed, speed);
  // The limit is inclusive: 0.99 is refused and leaves the car untouched, 1.0 starts the boost.
  gc->fullTime = 1.0f;
  gc->UseFullInGame();
  EXPECT_TRUE(gc->usefulltime);
}

TEST_F(Nitro, TheSmallBoostAddsItsBonusOnceAndDrainsTheGauge) {
  const float speed = car->maxspeed, torque = car->engineTorque, rpm = car->maxEngineRPM;
  gc->UseFullInGame();
  EXPECT_FLOAT_EQ(car->maxspeed, speed + 20);
  EXPECT_FLOAT_EQ(car->engineTorque, torque + 3000);
  EXPECT_FLOAT_EQ(car->maxEngineRPM, rpm + 1000);
  EXPECT_FLOAT_EQ(gc->cameraMaxFov, 75.0f);
  EXPECT_FALSE(gc->imgfullGLactive) << "the glow goes off";
  gc->UseFullInGame();
  EXPECT_FLOAT_EQ(car->maxspeed, speed + 20) << "a second press does nothing";
  // The gauge drains one second per second: 50 steps of 0.02 s take 1.0 off.
  steps(50);
  EXPECT_NEAR(gc->fullTime, capacity - 1.0f, 1e-3f);
  EXPECT_NEAR(info().imgFuel->fillAmount(), (capacity - 1.0f) / capacity, 1e-4f);
  // Enough steps for a whole gauge although a second is already gone, so it surely runs empty; the
  // end of the boost must then take back exactly what the start added.
  steps(static_cast<int>(capacity / 0.02f) + 1);
  EXPECT_FALSE(gc->useFull) << "the gauge ran empty";
  EXPECT_FLOAT_EQ(car->maxspeed, speed);
  EXPECT_FLOAT_EQ(car->engineTorque, torque);
  EXPECT_FLOAT_EQ(car->maxEngineRPM, rpm);
  EXPECT_EQ(gc->decliningrate, 0);
}

TEST_F(Nitro, DriftingChargesTwoSecondsPerSecondNeverBeyondTheCapacityNorDuringABoost) {
  car->driftingNow = true;
  gc->fullTime = 2.0f;
  // One second of drifting adds two: 2.0 becomes 4.0. In the next block ten steps would add 0.4
  // where 0.01 is missing, so the gauge stops at the capacity.
  steps(50);
  EXPECT_NEAR(gc->fullTime, 4.0f, 1e-3f);
  gc->fullTime = capacity - 0.01f;
  steps(10);
  EXPECT_FLOAT_EQ(gc->fullTime, capacity);
  gc->fullTime = 5.0f;
  gc->UseFullInGame();
  steps(50);
  EXPECT_NEAR(gc->fullTime, 4.0f, 1e-3f) << "only the drain while the boost runs";
}

TEST_F(Nitro, DriftingTurnsTheGlowBackOnPastOneSecond) {
  gc->fullTime = 1.0f;
  gc->UseFullInGame();
  steps(60);  // empty
  ASSERT_FALSE(gc->useFull);
  ASSERT_FALSE(gc->imgfullGLactive);
  car->driftingNow = true;
  // Charging at two per second, 20 steps bring the empty gauge to 0.8, still under the mark, and
  // 10 more to 1.2, past it.
  steps(20);
  EXPECT_FALSE(gc->imgfullGLactive);
  steps(10);
  EXPECT_TRUE(gc->imgfullGLactive);
}

TEST_F(Nitro, TheBigBoostSpendsOneChargeForEightSeconds) {
  // Spending the whole stock first makes the count known, so exactly two charges remain after the
  // next line.
  PlayerManager::Instance->GetNos(PlayerManager::Instance->Nos());
  PlayerManager::Instance->AddNos(2);
  const float speed = car->maxspeed, torque = car->engineTorque;
  gc->UseFullInGame(true);
  EXPECT_EQ(PlayerManager::Instance->Nos(), 1);
  EXPECT_EQ(text(info().txtNos), "X1");
  EXPECT_EQ(gc->useNosNum, 1);
  EXPECT_FLOAT_EQ(gc->nosTime, 8.0f);
  EXPECT_FLOAT_EQ(car->maxspeed, speed + 40);
  EXPECT_FLOAT_EQ(car->engineTorque, torque + 6000);
  EXPECT_FLOAT_EQ(gc->cameraMaxFov, 90.0f);
  gc->UseFullInGame(true);
  EXPECT_EQ(PlayerManager::Instance->Nos(), 1) << "refused while a boost runs, nothing spent";
  // 200 steps are 4 of the 8 seconds, hence half a bar. The 201 that follow end at 8.02 s, just
  // past the end of the boost.
  steps(200);
  EXPECT_NEAR(info().imgNostime->fillAmount(), 0.5f, 1e-3f);
  steps(201);
  EXPECT_FALSE(gc->useFull);
  EXPECT_FLOAT_EQ(info().imgNostime->fillAmount(), 1.0f) << "a charge is left: the bar is full again";
  EXPECT_FLOAT_EQ(car->maxspeed, speed);

  gc->UseFullInGame(true);
  steps(401);
  EXPECT_EQ(PlayerManager::Instance->Nos(), 0);
  EXPECT_LT(info().imgNostime->fillAmount(), 0.01f) << "none left: the bar stays empty";
}

TEST_F(Nitro, WithoutChargesTheBigBoostSpendsNothing) {
  PlayerManager::Instance->GetNos(PlayerManager::Instance->Nos());
  const float speed = car->maxspeed;
  gc->UseFullInGame(true);
  EXPECT_FALSE(gc->useFull);
  EXPECT_EQ(gc->useNosNum, 0);
  EXPECT_FLOAT_EQ(car->maxspeed, speed);
}

TEST_F(Nitro, ASmallBoostOnTopOfTheBigOneDrainsFirstAndTheBigOneResumes) {
  PlayerManager::Instance->AddNos(1);
  const float speed = car->maxspeed;
  gc->UseFullInGame(true);
  steps(100);  // 2 s of the big boost
  // The bonuses add up, 40 and 20. After 25 steps half a second of the gauge is left and nosTime
  // still stands at 6; the next 30 steps use up the rest, and the last few of them count nosTime
  // down again.
  gc->fullTime = 1.0f;
  gc->UseFullInGame();
  EXPECT_FLOAT_EQ(car->maxspeed, speed + 60);
  steps(25);
  EXPECT_NEAR(gc->nosTime, 6.0f, 1e-3f) << "the big boost waits while the small one drains";
  steps(30);
  EXPECT_FALSE(gc->usefulltime);
  EXPECT_TRUE(gc->usenostime);
  EXPECT_LT(gc->nosTime, 6.0f);
}

TEST_F(Nitro, PickupsAddToTheGaugeUpToItsCapacity) {
  gc->fullTime = 0;
  gc->AddFull(4);
  EXPECT_FLOAT_EQ(gc->fullTime, std::min(4.0f, capacity));
  gc->AddFull(8);
  gc->AddFull(8);
  EXPECT_FLOAT_EQ(gc->fullTime, capacity);
  EXPECT_FLOAT_EQ(info().imgFuel->fillAmount(), 1.0f);
}

TEST_F(RaceTest, OpponentsRollForNitroOnlyInFirstSecondAndSixthPlaceEveryThirteenSeconds) {
  map(0);
  GC_Classics gc;
  field(gc, 7);
  gc.probability0 = gc.probability1 = gc.probability2 = 100;  // every roll fires
  // The opponents hold places 1 to 7 and the player 8, so any place that rolls belongs to an
  // opponent, and with a chance of 100 a missing boost means no roll was made.
  for (int i = 0; i < 7; ++i) gc.cars[static_cast<size_t>(i)]->rank = i + 1;
  gc.playerAICarControll->rank = 8;
  delta(0.02f);
  for (int i = 0; i < 640; ++i) gc.AiNos();  // 12.8 s
  for (auto& c : gc.cars) EXPECT_FALSE(c->usefulling) << "no roll before 13 s";
  for (int i = 0; i < 20; ++i) gc.AiNos();  // 13.2 s
  std::vector<int> fired;
  for (auto& c : gc.cars)
    if (c->usefulling) fired.push_back(c->rank);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 6}));
}

TEST_F(RaceTest, OpponentsNitroChancesAreSeventyOnExamsAndThirtyFiveOtherwise) {
  map(0);
  GC_Classics race;
  EXPECT_FLOAT_EQ(race.probability0, 35.0f);
  EXPECT_FLOAT_EQ(race.probability2, 35.0f);
  map(5);
  GC_Exam exam;
  EXPECT_FLOAT_EQ(exam.probability0, 70.0f);
  EXPECT_FLOAT_EQ(exam.probability1, 70.0f);
}

}  // namespace
}  // namespace racetest

// Race progress on the ranking line: passing waypoints, laps, ranks, resets and free points behind.
#include <cmath>

#include "engine/render/TextLabel3D.h"
#include "tests/game/vehicles/ai_fixture.h"

namespace {

// Twelve waypoints stand 30 degrees apart, which on the 60 m circle makes a straight gap of about
// 31 m.
constexpr int kN = 12;
constexpr float kRadius = 60.0f;

// A round ranking line of kN waypoints, index 0 at angle 0, numbered with the angle; each faces along
// the circle in that direction.
class AiProgress : public aitest::AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    tx::SceneObject* line = scene->createObject("RankWaypoints");
    rankWay = line->addComponent<RankWaypointsContainer>();
    for (int i = 0; i < kN; ++i) {
      tx::SceneObject* wp = line->createChild(std::to_string(i));
      wp->transform().setPosition(onCircle(angleOf(i)));
      wp->transform().setRotation(tx::Quat::lookRotation(tangent(angleOf(i))));
      // Appended in index order, so waypoints[i] and angleOf(i) mean the same place throughout the
      // tests.
      rankWay->waypoints.emplace_back(wp);
    }
  }

  // Indexes outside 0 to kN - 1 wrap round through sine and cosine: 12.5 is the same place as 0.5,
  // and -1 the same as 11. That lets a test drive several laps with one growing number.
  static float angleOf(float index) { return 2.0f * tx::kPi * index / kN; }
  static tx::Vec3 onCircle(float a) { return {kRadius * std::cos(a), 0.02f, kRadius * std::sin(a)}; }
  static tx::Vec3 tangent(float a) { return {-std::sin(a), 0.0f, std::cos(a)}; }

  // Puts the car on the line with its nose at `index` (fractions between waypoints), facing along it.
  static void noseAt(Zelk_AICarController& c, float index) {
    float a = angleOf(index);
    tx::Quat rot = tx::Quat::lookRotation(tangent(a));
    tx::Vec3 head = c.carController->carHead->transform().localPosition();
    c.transform().setRotation(rot);
    // The head's local offset is turned by the new rotation and taken off the target, so carHead,
    // not the car's origin, lands on the circle.
    c.transform().setPosition(onCircle(a) - rot * head);
  }

  Zelk_AICarController* onGrid(int startRank = 0, int endRank = 0, int current = kN - 1, int lap = 0) {
    Zelk_AICarController* c = spawnOpponent();
    // startRank goes in twice, as the start line and as the next waypoint. With the defaults the
    // car is between waypoint 11 and waypoint 0, about to cross the start. The call leaves the
    // driver disabled, so a test either runs the progress passes by hand or enables it first.
    c->SetRankWayPoint(rankWay, true, lap, startRank, endRank, startRank, current);
    return c;
  }

  // Drives the nose forward in small steps, one ranking pass each.
  static void driveTo(Zelk_AICarController& c, float from, float to) {
    // A pass counts at most one waypoint, so the steps must stay shorter than a gap; a quarter gap
    // is 7.5 degrees. The small tolerance keeps the end point in: -0.5 to 0.5 makes five passes.
    for (float x = from; x <= to + 1e-4f; x += 0.25f) {
      noseAt(c, x);
      c.CalculateForwardDis();
    }
  }

  RankWaypointsContainer* rankWay = nullptr;
};

TEST_F(AiProgress, SetRankWayPointParksTheCarAtTheLine) {
  Zelk_AICarController* c = onGrid(3, 3, 2, -1);
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(c->nextRankWaypoint, 3);
  EXPECT_EQ(c->currentRankWaypoint, 2);
  EXPECT_EQ(c->lap, -1);
  EXPECT_EQ(c->nextWaypoint, 3);
  EXPECT_EQ(c->nextRankWayTrans.get(), rankWay->waypoints[3].get());
  // currentDir is the full vector from the current waypoint to the next, about 31 m long here, not
  // a unit direction.
  tx::Vec3 dir =
      rankWay->waypoints[3]->transform().position() - rankWay->waypoints[2]->transform().position();
  EXPECT_LT(tx::Vec3::distance(c->currentDir, dir), 1e-4f);
}

TEST_F(AiProgress, PassesOnePlanePerCallAndCatchesUp) {
  Zelk_AICarController* c = onGrid();
  noseAt(*c, 1.5f);  // past waypoints 0 and 1 at once
  c->CalculateForwardDis();
  EXPECT_EQ(c->pointNum, 1);
  EXPECT_EQ(c->currentRankWaypoint, 0);
  EXPECT_EQ(c->nextRankWaypoint, 1);
  EXPECT_LT(c->distance, 0.0f) << "still beyond the next plane";
  c->CalculateForwardDis();
  EXPECT_EQ(c->pointNum, 2);
  EXPECT_EQ(c->nextRankWaypoint, 2);
  EXPECT_GT(c->distance, 0.0f);
  // A third pass from the same spot counts nothing, as waypoint 2 is still ahead. The distance
  // expected below is 2 * 60 * sin(7.5°) * cos(7.5°), which is 60 * sin(15°) or about 15.5 m.
  c->CalculateForwardDis();
  EXPECT_EQ(c->pointNum, 2);
  // The distance is measured along the waypoint's forward axis: half a gap of the circle's chord.
  EXPECT_NEAR(c->distance, 2 * kRadius * std::sin(tx::kPi / kN / 2) * std::cos(tx::kPi / kN / 2), 0.05f);
}

TEST_F(AiProgress, FirstCrossingOfTheStartLineIsNoLap) {
  Zelk_AICarController* c = onGrid();
  driveTo(*c, -0.5f, 0.5f);
  EXPECT_EQ(c->lap, 0);
  EXPECT_FALSE(c->isfrist);
  EXPECT_EQ(c->currentRankWaypoint, 0);
  // This leg begins where the last one ended. The repeated pass at 0.5 adds nothing, since no new
  // plane lies behind the nose.
  driveTo(*c, 0.5f, kN + 0.5f);
  EXPECT_EQ(c->lap, 1);
  // The opening crossing of waypoint 0 counts as a point though not as a lap: 1 for it plus 12 for
  // the full round makes 13. The next round brings 25.
  EXPECT_EQ(c->pointNum, kN + 1);
  driveTo(*c, kN + 0.5f, 2 * kN + 0.5f);
  EXPECT_EQ(c->lap, 2);
  EXPECT_EQ(c->lapTemp, 2);
  EXPECT_EQ(c->currentRankWaypoint, 0);
  EXPECT_EQ(c->nextRankWaypoint, 1);
  EXPECT_EQ(c->pointNum, 2 * kN + 1);
}

TEST_F(AiProgress, SeparateFinishWaypointAlsoEndsALap) {
  Zelk_AICarController* c = onGrid(0, 6);
  driveTo(*c, -0.5f, 5.5f);
  EXPECT_EQ(c->lap, 0);
  // Waypoint 6 is the end rank here, so crossing it adds a lap after only half a round.
  driveTo(*c, 5.5f, 6.5f);
  EXPECT_EQ(c->lap, 1);
  driveTo(*c, 6.5f, kN + 0.5f);
  EXPECT_EQ(c->lap, 2) << "the start line counts once the first crossing is behind";
}

TEST_F(AiProgress, RunAgainstWaypointOrderCountsDown) {
  Zelk_AICarController* c = spawnOpponent();
  // Start line at 0, car just "after" waypoint 1 in index terms, heading for 0.
  c->SetRankWayPoint(rankWay, false, 0, 0, 0, 0, 1);
  // The nose goes from 0.5 down to -1.5 and so passes waypoint 0 and then index -1, which is
  // waypoint 11: two planes, hence the two points expected below.
  for (float x = 0.5f; x >= -1.5f; x -= 0.25f) {
    float a = angleOf(x);
    tx::Quat rot = tx::Quat::lookRotation(-tangent(a));
    c->transform().setRotation(rot);
    c->transform().setPosition(onCircle(a) - rot * c->carController->carHead->transform().localPosition());
    c->CalculateBackDis();
  }
  // The first crossing already adds a lap here, whereas the forward run treats its first crossing
  // as the start only.
  EXPECT_EQ(c->lap, 1) << "crossing the start waypoint against the order";
  EXPECT_EQ(c->currentRankWaypoint, kN - 1);
  EXPECT_EQ(c->nextRankWaypoint, kN - 2);
  EXPECT_EQ(c->pointNum, 2);
}

struct Progress {
  int lap, pointNum, current;
  float distance;
};

int rankOf(const Progress& me, const std::vector<Progress>& others, bool back = false) {
  // Sized in full before any address is taken, because growing the vector later would leave the
  // pointers in `all` dangling.
  std::vector<Zelk_AICarController> cars(1 + others.size());
  std::vector<Zelk_AICarController*> all;
  auto fill = [](Zelk_AICarController& c, const Progress& p) {
    c.lap = p.lap;
    c.pointNum = p.pointNum;
    c.currentRankWaypoint = p.current;
    c.distance = p.distance;
  };
  fill(cars[0], me);
  for (size_t i = 0; i < others.size(); ++i) fill(cars[i + 1], others[i]);
  // The ranked car is in the list as well and must not count itself. The tie against the order
  // shows it: rank 2 comes from the one other car, not 3.
  for (auto& c : cars) all.push_back(&c);
  if (back)
    cars[0].CalculateRankBack(all);
  else
    cars[0].CalculateRankForward(all);
  return cars[0].rank;
}

TEST(AiRank, ComparesLapThenWaypointsThenDistance) {
  // The four numbers are lap, pointNum, current and distance to the next waypoint. Rank is one
  // plus the cars ahead. In the last case the car is behind one on laps, one on waypoints and one
  // on distance, and ahead of the fourth, which gives 4.
  const struct {
    const char* what;
    Progress me;
    std::vector<Progress> others;
    int rank;
  } cases[] = {
      {"a lap ahead beats more waypoints", {2, 10, 4, 5}, {{1, 30, 4, 1}}, 1},
      {"a lap behind", {1, 30, 4, 1}, {{2, 10, 4, 5}}, 2},
      {"more waypoints beat a closer car", {1, 12, 6, 9}, {{1, 11, 5, 0.5f}}, 1},
      {"fewer waypoints lose", {1, 11, 5, 0.5f}, {{1, 12, 6, 9}}, 2},
      {"same waypoint: nearer the next wins", {1, 12, 6, 2}, {{1, 12, 6, 3}}, 1},
      {"same waypoint: farther loses", {1, 12, 6, 3}, {{1, 12, 6, 2}}, 2},
      {"exact tie keeps the better rank", {1, 12, 6, 2}, {{1, 12, 6, 2}}, 1},
      {"counts every car ahead", {0, 3, 3, 4}, {{1, 0, 0, 1}, {0, 5, 5, 1}, {0, 3, 3, 2}, {0, 1, 1, 0}}, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(rankOf(c.me, c.others), c.rank) << c.what;
}

TEST(AiRank, AgainstTheOrderEqualDistanceCountsAsAhead) {
  EXPECT_EQ(rankOf({1, 12, 6, 2}, {{1, 12, 6, 2}}, true), 2);
  // The distance test is turned round against the forward pass: 3 against 2 ranks first here, but
  // second in the table above.
  EXPECT_EQ(rankOf({1, 12, 6, 3}, {{1, 12, 6, 2}}, true), 1);
}

TEST(AiRank, OpponentLabelShowsItsRankOnlyWhenItChanges) {
  Zelk_AICarController a, b;
  tx::TextLabel3D label;
  a.carRank = &label;
  a.pointNum = 1;
  b.pointNum = 2;
  a.CalculateRankForward({&a, &b});
  EXPECT_EQ(label.text, "2");
  EXPECT_EQ(a.ranktemp, 2);
  // A marker the ranking would never write: if it survives the next pass with the rank still 2,
  // the label was not touched.
  label.text = "x";
  a.CalculateRankForward({&a, &b});
  EXPECT_EQ(label.text, "x");
  // The rank now does change, from 2 to 1, so an untouched label can only come from isPlayer.
  a.isPlayer = true;
  a.pointNum = 3;
  a.CalculateRankForward({&a, &b});
  EXPECT_EQ(a.rank, 1);
  EXPECT_EQ(label.text, "x") << "the player's car has no label";
}

// ---- back on the track ----

TEST_F(AiProgress, RestPosPutsTheCarOnItsLastWaypoint) {
  Zelk_AICarController* c = onGrid(0, 0, 4);
  int cameraJumps = 0;
  FakeRaceLinks links;
  links.setStartCameraPos = [&] { ++cameraJumps; };
  RaceLinks::set(*scene, &links);
  // Far from the line and moving, so that both the move and the cleared velocities show.
  c->transform().setPosition({300, 5, 300});
  c->rigid->setVelocity({10, 0, 3});
  c->rigid->setAngularVelocity({0, 0, 4});
  c->RestPos();
  const tx::Transform& wp = rankWay->waypoints[4]->transform();
  // The car's origin goes on the waypoint here, not its nose as in noseAt.
  EXPECT_LT(tx::Vec3::distance(c->transform().position(), wp.position()), 1e-3f);
  EXPECT_LT(tx::Quat::angle(c->transform().rotation(), wp.rotation()), 0.1f);
  EXPECT_EQ(c->rigid->velocity(), tx::Vec3{});
  EXPECT_EQ(c->rigid->angularVelocity(), tx::Vec3{});
  EXPECT_EQ(cameraJumps, 1);
  EXPECT_EQ(c->currentRankWaypoint, 4) << "progress is kept";

  // Running against the order, the car must face opposite to the waypoint's forward axis, hence
  // the 180 degrees.
  c->isForward = false;
  c->RestPos();
  EXPECT_NEAR(tx::Quat::angle(c->transform().rotation(), wp.rotation()), 180.0f, 0.1f);
}

TEST_F(AiProgress, PoliceCarGoesBackToTrafficInstead) {
  Zelk_AICarController* c = onGrid(0, 0, 4);
  c->isPolice = true;
  Zelk_AICarController* handed = nullptr;
  FakeRaceLinks links;
  links.hideCar = [&](Zelk_AICarController& car) { handed = &car; };
  RaceLinks::set(*scene, &links);
  c->transform().setPosition({300, 5, 300});
  c->RestPos();
  EXPECT_EQ(handed, c);
  // The fake only records the car, so an unchanged position shows that RestPos itself did not move
  // it.
  EXPECT_EQ(c->transform().position(), (tx::Vec3{300, 5, 300}));
}

TEST_F(AiProgress, OpponentThrownOffTheRoadIsPutBackAfterThreeSeconds) {
  Zelk_AICarController* c = onGrid(0, 0, 4);
  c->setEnabled(true);
  // The collider stays as it is; the tag alone decides that this ground is no longer road.
  scene->find("Road")->tag = "Untagged";  // it now drives on grass
  c->transform().setPosition({300, 0.02f, 300});
  const tx::Vec3 wp = rankWay->waypoints[4]->transform().position();
  // 145 frames stop just short of the three seconds, and ten more take it just past them, so the
  // limit is pinned from both sides.
  seconds(2.9f);
  EXPECT_GT(tx::Vec3::distance(c->transform().position(), wp), 50.0f);
  seconds(0.2f);
  // The check allows a metre because the driver is still enabled and may move in the frames left
  // after the reset.
  EXPECT_LT(tx::Vec3::distance(c->transform().position(), wp), 1.0f);
  EXPECT_EQ(c->currentRankWaypoint, 4);
}

TEST_F(AiProgress, OpponentThatPassesNoWaypointForEightSecondsIsPutBack) {
  Zelk_AICarController* c = onGrid(0, 0, 4);
  c->setEnabled(true);
  // Boxed in far from the line: it backs and fills but gets nowhere.
  c->transform().setPosition({300, 0.02f, 300});
  const float nose = c->carController->carHead->transform().localPosition().z;
  // The boxes are 1 m deep, so their near faces lie half a metre closer than their centres: 0.05 m
  // ahead of the nose, and 0.1 m beyond the same length measured backwards. The road keeps its
  // tag, so the three-second rule stays out of this test.
  box("Front", {300, 1, 300 + nose + 0.55f}, {6, 2, 1});
  box("Back", {300, 1, 300 - nose - 0.6f}, {6, 2, 1});
  const tx::Vec3 wp = rankWay->waypoints[4]->transform().position();
  seconds(7.9f);
  EXPECT_LT(tx::Vec3::distance(c->transform().position(), {300, 0.02f, 300}), 1.0f);
  seconds(0.2f);
  EXPECT_LT(tx::Vec3::distance(c->transform().position(), wp), 1.0f);
  // The car may have been reversing to get free, so the reset must also put it back into forward
  // drive.
  EXPECT_EQ(c->carController->direction, 1);
}

TEST_F(AiProgress, BackPointSkipsOccupiedWaypoints) {
  Zelk_AICarController* c = onGrid(0, 0, 1);
  // Moved well away from the circle so that the car does not occupy a waypoint itself.
  c->transform().setPosition({0, 0.02f, -200});
  const tx::LayerMask cars = tx::Layers::maskOf(game_layers::car());
  EXPECT_EQ(c->GetBackPoint(cars), rankWay->waypoints[1].get());
  // Cars standing on waypoints 1, 0 and 11: the next free one behind is 10.
  for (int i : {1, 0, kN - 1}) {
    Zelk_AICarController* blocker = spawnOpponent(rankWay->waypoints[i]->transform().position());
    // With its driver off, the blocker does not pull away from the waypoint.
    blocker->setEnabled(false);
  }
  // The search starts at the current waypoint and wraps below 0: 1, 0, 11, then 10.
  EXPECT_EQ(c->GetBackPoint(cars), rankWay->waypoints[kN - 2].get());
  spawnOpponent(rankWay->waypoints[kN - 2]->transform().position())->setEnabled(false);
  // Waypoint 9 is free, yet the answer is null: the search gives up after the current waypoint and
  // three behind it.
  EXPECT_EQ(c->GetBackPoint(cars), nullptr);
}

TEST_F(AiProgress, BarrierCopiesThinOutOnLongLines) {
  EXPECT_EQ(RankWaypointsContainer::barrierStride(49), 1);
  EXPECT_EQ(RankWaypointsContainer::barrierStride(50), 2);
  EXPECT_EQ(RankWaypointsContainer::barrierStride(89), 2);
  EXPECT_EQ(RankWaypointsContainer::barrierStride(90), 3);

  tx::SceneObject* barrier = tx::engine().templateScene().createObject("Barrier");
  for (int count : {12, 60, 95}) {
    tx::SceneObject* line = scene->createObject("Line" + std::to_string(count));
    // Kept inactive until the barrier and the waypoints are in place, since the copies are made
    // from them when the line is activated.
    line->setActive(false);
    auto* rank = line->addComponent<RankWaypointsContainer>();
    rank->barrier = barrier;
    for (int i = 0; i < count; ++i) rank->waypoints.emplace_back(line->createChild("wp"));
    line->setActive(true);  // created now: the copies go up
    int copies = 0;
    for (int i = 0; i < line->transform().childCount(); ++i)
      if (line->transform().child(i)->object().name == "Barrier") ++copies;
    // The division rounds up, as waypoint 0 gets a copy and then every stride-th one after it: 12
    // waypoints give 12 copies, 60 at stride 2 give 30, and 95 at stride 3 give 32.
    EXPECT_EQ(copies, (count + RankWaypointsContainer::barrierStride(count) - 1) /
                          RankWaypointsContainer::barrierStride(count))
        << count << " waypoints";
  }
}

}  // namespace

// The stars of the four modes at their boundaries, and what each records on the map.
#include "tests/game/race/race_fixture.h"

namespace racetest {
namespace {

struct StarCase {
  GameMode mode;
  int rank;
  float alltime;
  bool lapsDone;  // the player completed the map's laps
  int star;       // awarded
  bool stored;    // the map's stars written
  bool bestTime;  // the map's best time written
};

std::ostream& operator<<(std::ostream& os, const StarCase& c) {
  return os << "mode " << static_cast<int>(c.mode) << " rank " << c.rank << " time " << c.alltime
            << (c.lapsDone ? "" : " (knocked out)");
}

class Stars : public RaceTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(Stars, FollowTheModesRule) {
  const StarCase& c = GetParam();
  Map* m = map(0);
  m->gameMode = c.mode;
  m->isexam = c.mode == GameMode::Exam;
  m->passtimer = 90.0f;
  m->lap = 2;
  auto gc = GameControll::CreateControl(false, c.mode);
  ASSERT_TRUE(gc);
  field(*gc, 0);
  gc->playerAICarControll->lap = c.lapsDone ? 2 : 1;
  gc->alltime = c.alltime;
  gc->CalculateStar(c.rank);
  EXPECT_EQ(gc->star, c.star);
  EXPECT_EQ(m->StarNum(), c.stored ? c.star : 0);
  EXPECT_FLOAT_EQ(m->BestTime(), c.bestTime ? c.alltime : 0.0f);
}

using M = GameMode;
INSTANTIATE_TEST_SUITE_P(
    Modes, Stars,
    ::testing::Values(
        // Classic: 3, 2, 1 stars for the podium; the best time is kept whatever the place.
        StarCase{M::Classics, 1, 80, true, 3, true, true}, StarCase{M::Classics, 2, 80, true, 2, true, true},
        StarCase{M::Classics, 3, 80, true, 1, true, true}, StarCase{M::Classics, 4, 80, true, 0, false, true},
        // Time limit 90 s: +0, +15, +30 seconds are the steps; the rank does not count.
        StarCase{M::LimitTime, 8, 90.0f, true, 3, true, true},
        StarCase{M::LimitTime, 1, 105.0f, true, 2, true, true},
        StarCase{M::LimitTime, 1, 120.0f, true, 1, true, true},
        StarCase{M::LimitTime, 1, 120.5f, true, 0, false, true},
        StarCase{M::LimitTime, 1, 60.0f, true, 3, true, true},
        // Elimination: 3 for the win, 2 for the podium, 1 for fourth; nothing at all when knocked out.
        StarCase{M::WeedOut, 1, 80, true, 3, true, true}, StarCase{M::WeedOut, 2, 80, true, 2, true, true},
        StarCase{M::WeedOut, 3, 80, true, 2, true, true}, StarCase{M::WeedOut, 4, 80, true, 1, true, true},
        StarCase{M::WeedOut, 5, 80, true, 0, false, true},
        StarCase{M::WeedOut, 1, 80, false, 0, false, false},
        // Exam: 3 stars for the win only; an exam records neither stars nor a best time.
        StarCase{M::Exam, 1, 80, true, 3, false, false}, StarCase{M::Exam, 2, 80, true, 0, false, false}));

TEST_F(RaceTest, StarsAreOnlyEverRaised) {
  Map* m = map(0);
  GC_Classics first;
  field(first, 0);
  first.alltime = 70;
  first.CalculateStar(1);
  GC_Classics second;
  second.alltime = 75;
  second.CalculateStar(3);
  EXPECT_EQ(second.star, 1);
  EXPECT_EQ(m->StarNum(), 3);
  EXPECT_FLOAT_EQ(m->BestTime(), 70.0f) << "a slower time is not a best time";
}

TEST_F(RaceTest, AWonExamOutsideTheLastEpisodeUnlocksItsEpisodeThroughPassCurrentMap) {
  Map* exam = map(5);
  ASSERT_TRUE(exam->isexam);
  for (Map* m : maps->Episodes.at(0)->maps) m->SetLocked(true);
  GC_Exam gc;
  gc.PassCurrentMap();
  for (Map* m : maps->Episodes.at(0)->maps) EXPECT_FALSE(m->Locked()) << "map " << m->id;
  EXPECT_FLOAT_EQ(exam->BestTime(), 0.0f);
}

TEST_F(RaceTest, EachModesOverlayKeepsOnlyItsWidgets) {
  tx::SceneObject* box = info().txtNexteltminationTime->transform().parent()
                             ? &info().txtNexteltminationTime->transform().parent()->object()
                             : nullptr;
  ASSERT_NE(box, nullptr);
  map(3);
  info().txtPlayerOutTime->object().setActive(true);
  GC_WeedOut weedOut;
  EXPECT_EQ(text(info().txtNexteltminationTime), "15");
  EXPECT_TRUE(box->activeSelf());
  EXPECT_FALSE(info().txtOut->object().activeSelf());
  EXPECT_FALSE(info().txtPlayerOutTime->object().activeSelf());
  EXPECT_TRUE(info().txtLap->object().activeSelf());

  Map* limit = map(1);
  limit->passtimer = 95.5f;
  GC_LimitTime limitTime;
  EXPECT_FLOAT_EQ(limitTime.passTime, 95.5f);
}

}  // namespace
}  // namespace racetest

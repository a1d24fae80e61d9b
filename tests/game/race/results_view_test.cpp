// The results panel: the banner stage, the results stage (stars, table, laps, time against the best),
// the coins paid and presented, the double-reward offer, and leaving by run again or continue.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/race/OverView.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/RewardPanel.h"
#include "tests/game/race/screens_fixture.h"

namespace {

// Feeds the results panel made-up race outcomes and follows it from the banner to the results, the
// awards and the way out. A Race describes the outcome, record turns it into the arguments the
// view reads, and finish plays the end of a race in its fixed order: current map, arguments,
// banner, wait, next. Coins are paid as the results stage opens, while the awards are presented
// over the following seconds, so many tests check once right after finish and again after a longer
// run. Tests with several cases load the scene again for a clean panel.
constexpr int kExamMap = 2;  // episode 0's exam in the test tables
constexpr int kRegularMap = 0;

// The defaults describe a plain win on a regular map with a pass award of 300, so a test names
// just the fields it cares about.
struct Race {
  bool won = true;
  bool exam = false;
  int frist = 0, pass = 300, record = 0;
  int laps = 2;
  int multiple = 1;
  float versusBest = 1.25f;  // this race's time minus the previous best
};

// A field of four with the player second.
OverArgs record(const Race& r) {
  std::vector<OverRankInfoArgs> rows{
      {1, "Mara", CarLevel::B, "Talon", 61.5f, false, 2},
      {2, "You", CarLevel::C, "Sparrow", 62.25f, true, 2},
      {3, "Ines", CarLevel::C, "Sparrow", 64.0f, false, 2},
      {4, "Oskar", CarLevel::A, "Halcyon", 66.5f, false, 1},
  };
  std::vector<LapdateArgs> laps;
  // Values grow with the lap so that mixed-up rows show: lap 3 has 32 s, 2 nitro uses and 4
  // crashes. Their sum is not meant to match the 62.25 s of the race.
  for (int i = 0; i < r.laps; ++i) laps.emplace_back(i + 1, 30.0f + static_cast<float>(i), i, 2 * i);
  OverArgs oa(rows, laps, r.won ? 2 : 0, r.exam ? kExamMap : kRegularMap, r.exam, 100, 2, r.multiple);
  oa.hasBestTime = true;
  oa.besttime = 61.0f;
  oa.time = r.versusBest;
  oa.fristPassAward = r.frist;
  oa.passAward = r.won ? r.pass : 0;
  oa.record = r.record;
  return oa;
}

class ResultsViewTest : public racetest::ScreensTest {
 protected:
  OverView& view() { return *OverView::Instance; }
  PlayerManager& player() { return game->player(); }

  // What the race end does: the banner, then 1.2 s later the results.
  void finish(const Race& r) {
    game->maps().currentMap =
        game->maps().mapList[static_cast<size_t>(r.exam ? kExamMap : kRegularMap)].get();
    view().overargs = record(r);
    view().ShowSuccess(view().overargs.winorlose);
    run(1.2f);
    view().OnBtnNextClick();
    step();
  }
  tx::RectTransform& panelOf(const tx::Ref<tx::Text>& t) {
    return *t->transform().parent()->object().getComponent<tx::RectTransform>();
  }
  static tx::Vec3 at(const tx::RectTransform& rt) {
    (void)rt.anchoredPosition();
    return rt.transform().localPosition();
  }
};

TEST_F(ResultsViewTest, TheBannerStageShowsTheWinBannerAndThenGivesWayToTheResults) {
  view().overargs = record({});
  view().ShowSuccess(true);
  step();
  EXPECT_TRUE(shown(view().imgWinOrLose.get()));
  EXPECT_FALSE(shown(view().imgSettlement.get()));
  // A win uses entries 0 and 2 of the sprite list, one for each of the two banner animations.
  EXPECT_EQ(view().settleAni->img->sprite(), view().successorfail[0]);
  EXPECT_EQ(view().moveAni->img->sprite(), view().successorfail[2]);
  run(1.1f);
  EXPECT_FALSE(view().settleAni->enabled());  // ran its course
  view().OnBtnNextClick();
  step();
  EXPECT_FALSE(shown(view().imgWinOrLose.get()));
  EXPECT_TRUE(shown(view().imgSettlement.get()));
  EXPECT_EQ(GameLc::gameState, GameStateLc::GAMEOVER);
  EXPECT_TRUE(sent("GameOver"));
}

TEST_F(ResultsViewTest, APassWithoutFirstPassOrRecordShowsOnlyTheStarAwardFirstAndPaysIt) {
  // Taken before the race ends: with no first-pass award the star panel is expected to move into
  // this place instead of leaving a gap.
  const tx::Vec3 firstSlot = at(panelOf(view().txtFirstPassPrize));
  const int coins = player().Coins();
  finish({.won = true, .frist = 0, .pass = 300, .record = 0});
  // Paid when the results stage opens, before anything is presented.
  EXPECT_EQ(player().Coins(), coins + 300);
  EXPECT_EQ(RewardPanel::allRecond, 300);
  EXPECT_EQ(view().txtFirstPass->text(), "Pass");
  EXPECT_EQ(view().txtFirstPass->color(), tx::Color::white());
  EXPECT_FALSE(panelOf(view().txtFirstPassPrize).object().activeSelf());
  EXPECT_FALSE(panelOf(view().txtRecondPrize).object().activeSelf());

  run(2.5f);
  EXPECT_TRUE(shown(view().Prize.get()));
  EXPECT_TRUE(shown(&panelOf(view().txtStarPrize)));
  EXPECT_EQ(at(panelOf(view().txtStarPrize)), firstSlot);
  EXPECT_EQ(view().txtStarPrize->text(), "300");
  EXPECT_EQ(view().txtAllRecond->text(), "300");
  EXPECT_EQ(player().Coins(), coins + 300);  // presenting pays nothing more
}

TEST_F(ResultsViewTest, TheButtonsAtTheEndFollowTheOutcomeAndTheExam) {
  struct Case {
    bool won, exam;
    // Run again depends on the exam alone; a won or a lost exam both leave just continue.
    bool runAgain;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.won ? "won" : "lost") + (c.exam ? " exam" : ""));
    tx::engine().loadScene(racetest::kRaceScene);
    step();
    finish({.won = c.won, .exam = c.exam});
    if (c.won) {
      // Both wait for the awards.
      EXPECT_FALSE(shown(view().btnContinue.get()));
      EXPECT_FALSE(shown(view().btnRunAgain.get()));
    }
    // 2.5 s covers the presentation of the awards, after which the buttons must be there in all
    // four cases.
    run(2.5f);
    EXPECT_TRUE(shown(view().btnContinue.get()));
    EXPECT_EQ(shown(view().btnRunAgain.get()), c.runAgain);
  }
}

TEST_F(ResultsViewTest, ALostRaceShowsFailAndPaysNothing) {
  const int coins = player().Coins();
  finish({.won = false, .exam = true});
  EXPECT_EQ(view().txtFirstPass->text(), "Fail");
  EXPECT_EQ(view().txtFirstPass->color(), tx::Color(0.8666667f, 0.19215687f, 0.19215687f, 1));
  // The best time stays hidden after a loss, although the arguments do carry one.
  EXPECT_FALSE(shown(view().txtBestTime.get()));
  run(2.5f);
  EXPECT_EQ(player().Coins(), coins);
  EXPECT_FALSE(shown(view().Prize.get()));
}

TEST_F(ResultsViewTest, AWonExamTellsThatTheEpisodeIsOpen) {
  finish({.won = true, .exam = true});
  ASSERT_TRUE(MessageWindow::Instance);
  EXPECT_EQ(MessageWindow::Instance->txtMessageTuSi->text(),
            TextLuangerManager::TextOrEmpty(TextTag::Youve_passed_the_Exam_and_unlocked_the_Episode));
}

TEST_F(ResultsViewTest, LapRowsShowEachLapAndASingleLapShowsTheRaceTime) {
  for (int laps : {1, 3}) {
    SCOPED_TRACE(std::to_string(laps) + " laps");
    tx::engine().loadScene(racetest::kRaceScene);
    step();
    finish({.laps = laps});
    // Long enough for the rows to have come to rest before their positions are read.
    run(1.5f);
    std::vector<OverLapInfo*> rows;
    for (auto* row : view().overLapInfoPos->object().getComponentsInChildren<OverLapInfo>())
      rows.push_back(row);
    ASSERT_EQ(static_cast<int>(rows.size()), laps);
    // Rows are stacked by the height of their holder: row i lies at minus i heights, and the total
    // comes one height below the last row.
    const float h = view().overLapInfoPos->rect().height;
    for (int i = 0; i < laps; ++i) {
      EXPECT_EQ(rows[static_cast<size_t>(i)]->lap->text(), "Lap" + std::to_string(i + 1));
      EXPECT_EQ(rows[static_cast<size_t>(i)]->useNosAndCrash->text(),
                "N2O used " + std::to_string(i) + ",Crash " + std::to_string(2 * i));
      EXPECT_FLOAT_EQ(rows[static_cast<size_t>(i)]->transform().localPosition().y,
                      -h * static_cast<float>(i));
    }
    // With one lap the row shows the race time, 62.25 s as 01:02.25, and not the 30 s recorded for
    // the lap; with three laps it shows the lap's own time.
    EXPECT_EQ(rows[0]->time->text(), laps == 1 ? "01:02.25" : "00:30.00");
    EXPECT_EQ(view().txtToatl->text(), "Total   01:02.25");
    EXPECT_FLOAT_EQ(view().txtToatl->transform().localPosition().y, -h * static_cast<float>(laps));
    EXPECT_EQ(view().txtTime->text(), "01:02.25");
    EXPECT_EQ(view().txtRank->text(), "2");
  }
}

TEST_F(ResultsViewTest, TheTimeAgainstTheBestIsGreenWhenFasterAndRedOtherwise) {
  struct Case {
    // The sign goes into the colour and the text shows the bare amount, so -1.5 reads as a green
    // 00:01.50. Equalling the best is not faster and stays red.
    float versusBest;
    const char* shown;
  } cases[] = {{-1.5f, "<color=green>00:01.50</color>"},
               {2.25f, "<color=red>00:02.25</color>"},
               {0.0f, "<color=red>00:00.00</color>"}};
  for (const auto& c : cases) {
    tx::engine().loadScene(racetest::kRaceScene);
    step();
    finish({.versusBest = c.versusBest});
    EXPECT_EQ(view().txttime->text(), c.shown);
    EXPECT_EQ(view().txtBestTime->text(), "01:01.00");
  }
}

TEST_F(ResultsViewTest, TheRankingTableSlidesInRowByRowWithThePlayerInYellow) {
  finish({});
  run(1.5f);
  std::vector<OverRankInfo*> rows = view().CarsInfoOverPos->object().getComponentsInChildren<OverRankInfo>();
  ASSERT_EQ(rows.size(), 4u);
  const float h = view().CarsInfoOverPos->rect().height;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->rank->text(), std::to_string(i + 1));
    EXPECT_EQ(rows[i]->transform().localPosition(), tx::Vec3(0, -h * static_cast<float>(i), 0));
    // The rows are striped: the first and third have a fully transparent background, the second
    // and fourth a visible one.
    EXPECT_EQ(rows[i]->img->color().a == 0.0f, i % 2 == 0);
  }
  EXPECT_EQ(rows[1]->playername->text(), "You");
  EXPECT_EQ(rows[1]->time->color(), tx::Color(1.0f, 0.92156863f, 0.015686275f, 1.0f));
  EXPECT_EQ(rows[0]->time->color(), tx::Color::white());
  // The sprite list is indexed by the car level itself, so the order of its entries has to follow
  // the enum.
  EXPECT_EQ(rows[3]->carrate->sprite(), rows[3]->sp[static_cast<size_t>(CarLevel::A)]);
}

TEST_F(ResultsViewTest, AMultiplierPaysAndShowsTheMultipliedTotalAndOffersNoDoubleReward) {
  const int coins = player().Coins();
  finish({.frist = 100, .pass = 300, .record = 30, .multiple = 2});
  // The factor applies to the sum: 100 + 300 + 30 is 430, and twice that is 860. The single awards
  // below still show their plain amounts.
  EXPECT_EQ(player().Coins(), coins + 860);
  run(2.5f);
  EXPECT_EQ(view().txtAllRecond->text(), "860");
  EXPECT_EQ(view().txtFirstPassPrize->text(), "100");
  EXPECT_EQ(view().txtRecondPrize->text(), "30");
  EXPECT_FALSE(RewardPanel::Current);
}

TEST_F(ResultsViewTest, TheDoubleRewardPaysTheRaceRewardOnceMore) {
  const int coins = player().Coins();
  finish({.pass = 300});
  // By now the offer exists but its window is still closed; 1.6 s more take it past its wait of
  // 1.5 s.
  run(0.6f);
  ASSERT_TRUE(RewardPanel::Current);
  EXPECT_TRUE(sent("OpenDoubleReward"));
  tx::Ref<RewardPanel> offer = dynamic_cast<RewardPanel*>(RewardPanel::Current.get());
  ASSERT_TRUE(offer);
  EXPECT_FALSE(offer->TanKuang->activeSelf());
  // It shows after the awards (the total is the second panel: 0.3 s) and 1.2 s more.
  EXPECT_FLOAT_EQ(offer->waitTime, 1.5f);
  run(1.6f);
  ASSERT_TRUE(offer->TanKuang->activeSelf());
  tap(*offer->btnGet);
  EXPECT_EQ(GameMgr::gt, AdGetType::DoubleReward);
  EXPECT_TRUE(sent("RewardFreeCoins"));
  reply("RewardFreeCoins");
  // 300 were paid when the results opened, and the reply adds the same 300 again.
  EXPECT_EQ(player().Coins(), coins + 600);
  // The panel goes away during the next frame, so both references are checked after it.
  step();
  EXPECT_FALSE(RewardPanel::Current);
  EXPECT_FALSE(offer);  // closed once paid
  // The Android side confirms the same advertisement again: nothing more.
  reply("RewardFreeCoins");
  EXPECT_EQ(player().Coins(), coins + 600);
}

TEST_F(ResultsViewTest, TheOfferWaitsWhileTheThreeStarMilestoneIsUnmarked) {
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "unmarked");
    tx::engine().loadScene(racetest::kRaceScene);
    step();
    // The regular maps get full stars while map 2, the exam, is left out. That reaches the
    // milestone, so the flag set next is the sole difference between the two passes.
    for (int m : {0, 1, 3}) game->maps().mapList[static_cast<size_t>(m)]->SetStarNum(3);
    player().SetFrist_three_star(marked);
    // Current is static and could still point to a panel from before, which would pass for an
    // offer of this race.
    RewardPanel::Current = nullptr;
    finish({});
    run(1.0f);
    EXPECT_EQ(static_cast<bool>(RewardPanel::Current), marked);
  }
}

TEST_F(ResultsViewTest, ContinueGoesToTheLevelMapAndAFullExamOpensItsEpisode) {
  game->maps().Episodes[0]->SetEpisodeLocked(true);
  Race exam{.won = true, .exam = true};
  finish(exam);
  // A win from record has two stars and a full exam needs three, so both the arguments and the
  // view's own count are raised before the continue button reads them.
  view().overargs.star = 3;
  view().starNum = 3;
  run(2.5f);
  // The double-reward offer lies over the buttons until it is closed.
  auto* offer = dynamic_cast<RewardPanel*>(RewardPanel::Current.get());
  ASSERT_NE(offer, nullptr);
  tap(*offer->btnCanel);
  tap(*view().btnContinue);
  EXPECT_FALSE(game->maps().Episodes[0]->EpisodeLocked());
  // The back panel is set by the tap itself, ahead of the scene change, so that the garage can
  // open on the map.
  EXPECT_EQ(GameMgr::bp, BackPanel::Map);
  step();
  EXPECT_EQ(scene().name(), "Garage");
}

TEST_F(ResultsViewTest, RunAgainRacesTheSameMapInTheSameScene) {
  finish({.won = false});
  // The current map is moved away on purpose: run again must go by the map of the finished race
  // and put that one back.
  game->maps().currentMap = game->maps().mapList[4].get();
  const int builds = raceBuilds;
  run(0.5f);
  tap(*view().btnRunAgain);
  step();
  EXPECT_EQ(game->maps().currentMap, game->maps().mapList[kRegularMap].get());
  EXPECT_EQ(scene().name(), racetest::kRaceScene);
  // The scene name is the same before and after, so the count is the proof of a new race.
  EXPECT_EQ(raceBuilds, builds + 1);
}

}  // namespace

// The title screen: the canvas fit, the return marker, Play's lock, the side buttons and the keys.
#include <gtest/gtest.h>

#include "engine/render/KeyMap.h"
#include "tests/game/screens/title_fixture.h"

namespace {

using titletest::TitleTest;

// The scaler sits on the canvas, which is the direct parent of the title panel; 0 fits the width
// and 1 fits the height.
float matchOf(const MenuView& v) {
  return v.transform().parent()->object().getComponent<tx::CanvasScaler>()->matchWidthOrHeight;
}

// --- the canvas fit -------------------------------------------------------------------------------------

class TitleOnScreen : public TitleTest, public ::testing::WithParamInterface<std::pair<tx::Vec2, float>> {
 protected:
  // The fixture's SetUp asks for this before it loads the scene, so the title meets the size at
  // its very start and no resize is involved.
  tx::Vec2 screenSize() const override { return GetParam().first; }
};

TEST_P(TitleOnScreen, MatchesHeightFrom16By9AndWidthBelow) {
  EXPECT_EQ(matchOf(title()), GetParam().second) << GetParam().first.x << " x " << GetParam().first.y;
}

// The limit is 16:9, about 1.778, and belongs to the height side: 1280 x 800 is 1.6 and gives 0,
// 1280 x 720 gives 1, and 854 x 480 is about 1.779, only just above it.
INSTANTIATE_TEST_SUITE_P(Screens, TitleOnScreen,
                         ::testing::Values(std::pair{tx::Vec2{1024, 768}, 0.0f},     // 4:3
                                           std::pair{tx::Vec2{1280, 800}, 0.0f},     // 16:10
                                           std::pair{tx::Vec2{720, 1280}, 0.0f},     // portrait
                                           std::pair{tx::Vec2{1280, 720}, 1.0f},     // 16:9 exactly
                                           std::pair{tx::Vec2{1920, 1080}, 1.0f},    // 16:9 exactly
                                           std::pair{tx::Vec2{854, 480}, 1.0f},      // the reference
                                           std::pair{tx::Vec2{2340, 1080}, 1.0f}));  // 19.5:9

TEST_F(TitleTest, AResizedWindowIsFittedAgain) {
  ASSERT_EQ(matchOf(title()), 1.0f);
  // The scene is not loaded again, so the running title has to notice the change by itself within
  // one frame; 1024 x 768 is about 1.333, below the limit.
  tx::Screen::get().setSize(1024, 768);
  step();
  EXPECT_EQ(matchOf(title()), 0.0f);
}

// --- the start and the return marker ---------------------------------------------------------------------

TEST_F(TitleTest, TheTitleShowsOnTheNormalMarkerAndTellsTheAndroidSide) {
  EXPECT_TRUE(shown(title().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGameStart"), 1);
  EXPECT_EQ(GameLc::gameState, GameStateLc::MENU);
}

class TitleAfterRace : public TitleTest {
 protected:
  BackPanel returnPanel() const override { return BackPanel::NextCar; }
  // Runs once the managers and the root exist but before the scene loads, so the title finds these
  // leftovers when it starts. Each value differs from the one expected afterwards, or the reset
  // checks would pass without any reset.
  void beforeStart() override {
    // Starting from the last car makes the step to the next one wrap round to the front of the
    // list.
    roster().currentCar = roster().cars.back().get();
    root->gameConfig.rewadMultiple = 3;
    root->gameConfig.doubleNosTime = true;
    tx::clock().timeScale = 0.0f;  // the race was left paused
  }
};

TEST_F(TitleAfterRace, NextCarMovesFromTheLastCarToTheFirstAndHidesTheTitle) {
  EXPECT_EQ(roster().currentCar, roster().cars.front().get());
  EXPECT_FALSE(shown(title().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGameStart"), 1);
}

TEST_F(TitleAfterRace, TheRaceModifiersAndTheTimeScaleAreReset) {
  EXPECT_EQ(root->gameConfig.rewadMultiple, 1);
  EXPECT_FALSE(root->gameConfig.doubleNosTime);
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
}

class TitleOnUnknownMarker : public TitleTest {
 protected:
  BackPanel returnPanel() const override { return static_cast<BackPanel>(9); }
};

TEST_F(TitleOnUnknownMarker, ShowsNothingButStillReportsTheMenu) {
  // Extra frames, so that a panel shown late would be caught too.
  step(3);
  EXPECT_FALSE(shown(title().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGameStart"), 1);
}

// --- Play ---------------------------------------------------------------------------------------------

TEST_F(TitleTest, PlayWaitsOneSecondAfterTheStart) {
  // Only a few frames of 1/64 s have passed here, far less than the one-second lock.
  step();
  EXPECT_FALSE(title().btnPlay->interactable());
  tap(*title().btnPlay);
  EXPECT_EQ(sent("LoadGarbage"), 0);
  run(1.0f);
  EXPECT_TRUE(title().btnPlay->interactable());
}

TEST_F(TitleTest, TwoQuickTapsOnPlayCountOnce) {
  run(1.0f);
  tap(*title().btnPlay);
  EXPECT_EQ(sent("LoadGarbage"), 1);
  EXPECT_FALSE(shown(title().UIGameObject.get()));
  EXPECT_EQ(lastSound(), "Sound/start");
  // The garage's Back brings the title straight back: Play is still locked.
  title().ShowPanel();
  // About three frames separate the two taps. The first one hid the title, so it has to be shown
  // again before a second tap can reach Play at all, and showing it must not lift the lock.
  step();
  tap(*title().btnPlay);
  EXPECT_EQ(sent("LoadGarbage"), 1);
  EXPECT_TRUE(shown(title().UIGameObject.get()));
  run(1.0f);
  tap(*title().btnPlay);
  EXPECT_EQ(sent("LoadGarbage"), 2);
}

// Counted from the start, the first lock ends at 1.0 s. The click at 0.5 s begins another that
// lasts until 1.5 s. At 1.25 s the first unlock is overdue but Play must still be locked, and at
// about 1.55 s it is free.
TEST_F(TitleTest, TheStartUnlockDoesNotCutALaterLockShort) {
  run(0.5f);
  // Called directly because a tap would not get through while the button is not interactable.
  title().OnBtnPlayClick();  // as a key would, while the start's lock runs
  title().ShowPanel();
  run(0.75f);  // the start's unlock would have come by now
  EXPECT_FALSE(title().btnPlay->interactable());
  run(0.3f);
  EXPECT_TRUE(title().btnPlay->interactable());
}

// --- the other buttons ------------------------------------------------------------------------------------

TEST_F(TitleTest, MoreShowsTheMorePanelAndExitAsksToQuit) {
  tap(*title().btnMore);
  EXPECT_TRUE(shown(share().UIGameObject.get()));
  EXPECT_EQ(share().txtTitle->text(), "MORE");
  EXPECT_EQ(sent("QuitCurrentGame"), 0);
  // Hidden first, so that the next check proves Exit itself opened the panel.
  share().HidePanel();
  tap(*title().btnExit);
  EXPECT_TRUE(shown(share().UIGameObject.get()));
  EXPECT_EQ(share().txtTitle->text(), "QUIT");
  EXPECT_EQ(sent("QuitCurrentGame"), 1);
  EXPECT_EQ(GameLc::gameState, GameStateLc::EXIT);
  EXPECT_FALSE(tx::engine().quitRequested()) << "only the quit panel's yes ends the game";
}

TEST_F(TitleTest, TheGameButtonsOpenTheSiblingsStorePages) {
  tap(*title().btnGame1);
  tap(*title().btnGame2);
  // These numbers have no page. They are passed straight to the handler and must add nothing to
  // the list below.
  title().OnBtnGameClick(3);
  title().OnBtnGameClick(0);
  EXPECT_EQ(opened(), (std::vector<std::string>{"market://details?id=com.pelvorn.marlix",
                                                "market://details?id=com.pelvorn.quenta"}));
}

TEST_F(TitleTest, ThePrivacyLinkOpensTheConfiguredAddress) {
  // The fixture has reset the settings, so this tap opens the placeholder. The second tap shows
  // that the address is read at each click, not kept from the start.
  tap(*title().btnOpenWeb);
  GameSettings::privacyUrl = "https://www.pelvorn.com/privacy?id=com.pelvorn.tarvix";
  tap(*title().btnOpenWeb);
  EXPECT_EQ(opened(), (std::vector<std::string>{GameSettings::PlaceholderPrivacyUrl,
                                                "https://www.pelvorn.com/privacy?id=com.pelvorn.tarvix"}));
  EXPECT_EQ(lastSound(), "Sound/click");
}

// --- the desktop keys -------------------------------------------------------------------------------------

TEST_F(TitleTest, BackAsksToQuitAndBackAgainSaysNo) {
  for (const char* key : {tx::keys::Back, tx::keys::Pause}) {
    press(key);
    EXPECT_TRUE(shown(share().UIGameObject.get())) << key;
    EXPECT_EQ(share().txtTitle->text(), "QUIT");
    // The open panel takes this press as a no, and the title must not use the same press to ask
    // again.
    press(key);
    EXPECT_FALSE(shown(share().UIGameObject.get())) << key;
    EXPECT_TRUE(shown(title().UIGameObject.get()));
  }
  // One for each key: the press that opens the panel reports it, the one that closes it does not.
  EXPECT_EQ(sent("QuitCurrentGame"), 2);
  EXPECT_FALSE(tx::engine().quitRequested());
}

TEST_F(TitleTest, TheBackPressThatBringsTheTitleBackIsNotTheTitles) {
  // A stand-in for the garage's Back button, which shows the title again in the frame it is hit.
  tx::Button* back =
      widgets::button(*tx::engine().find("MenuCanvas"), "GarageBack", "Back", {120, 60}, {0, 0});
  back->onClick.addListener([] { MenuView::Instance->ShowPanel(); });
  step();
  title().HidePanel();
  // The key goes down without a frame of its own, so the frame run inside tap handles both the
  // click and the fresh key press. The title becomes visible in that very frame and must not read
  // the key as its own.
  tx::Input::get().pressKey(tx::keys::Back);
  tap(*back);
  EXPECT_TRUE(shown(title().UIGameObject.get()));
  EXPECT_FALSE(shown(share().UIGameObject.get()));
}

TEST_F(TitleTest, EnterPressesPlayOnlyOnceItIsUnlocked) {
  press(MenuView::kPlayKey);
  EXPECT_EQ(sent("LoadGarbage"), 0);
  run(1.0f);
  press(MenuView::kPlayKey);
  EXPECT_EQ(sent("LoadGarbage"), 1);
}

TEST_F(TitleTest, KeysAreIgnoredUnderADialog) {
  // Play has to be unlocked first, or the lock alone would explain why the key does nothing.
  run(1.0f);
  MessageWindow::Instance->ShowMessageTangKuang("?", [] {});
  step();
  press(tx::keys::Back);
  press(MenuView::kPlayKey);
  EXPECT_FALSE(shown(share().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGarbage"), 0);
}

}  // namespace

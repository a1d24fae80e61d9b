// The quit / more-games panel and the promotion panel.
#include <gtest/gtest.h>

#include "engine/render/KeyMap.h"
#include "tests/game/screens/title_fixture.h"

namespace {

using titletest::TitleTest;

using SidePanelsTest = TitleTest;

// The third round repeats the quit case on a panel that MORE has just changed and nobody has
// hidden, so it fails if the yes and no buttons or the question stay hidden once MORE has switched
// them off.
TEST_F(SidePanelsTest, QuitAsksWithYesAndNoAndMoreShowsOnlyTheGames) {
  struct Case {
    bool quit;
    const char* title;
  };
  for (const Case c : {Case{true, "QUIT"}, Case{false, "MORE"}, Case{true, "QUIT"}}) {
    if (c.quit)
      share().ShowPanel();
    else
      share().ShowPanelAndMore();
    step();
    EXPECT_TRUE(shown(share().UIGameObject.get()));
    EXPECT_EQ(share().txtTitle->text(), c.title);
    EXPECT_EQ(shown(share().btnYes.get()), c.quit) << c.title;
    EXPECT_EQ(shown(share().btnNo.get()), c.quit) << c.title;
    EXPECT_EQ(shown(share().txtQuestion.get()), c.quit) << c.title;
    EXPECT_TRUE(shown(share().btnGame1.get()));
    EXPECT_TRUE(shown(share().btnGame2.get()));
    EXPECT_TRUE(shown(share().btnClose.get()));
  }
}

TEST_F(SidePanelsTest, YesEndsTheApplicationWithStatusZero) {
  share().ShowPanel();
  step();
  tap(*share().btnYes);
  // The request is empty until something asks to quit and then holds the exit status, so this must
  // stop the test before the next line dereferences it.
  ASSERT_TRUE(tx::engine().quitRequested());
  EXPECT_EQ(*tx::engine().quitRequested(), 0);
}

TEST_F(SidePanelsTest, NoAndCloseOnlyHideThePanel) {
  for (bool viaNo : {true, false}) {
    share().ShowPanel();
    step();
    tap(viaNo ? *share().btnNo : *share().btnClose);
    EXPECT_FALSE(shown(share().UIGameObject.get()));
    EXPECT_EQ(lastSound(), "Sound/confirm");
  }
  // Checked after both rounds, so neither way of closing may leave a quit request behind.
  EXPECT_FALSE(tx::engine().quitRequested());
  EXPECT_TRUE(shown(title().UIGameObject.get()));
}

TEST_F(SidePanelsTest, TheGameButtonsOpenTheSiblingsStorePages) {
  share().ShowPanelAndMore();
  step();
  tap(*share().btnGame1);
  tap(*share().btnGame2);
  EXPECT_EQ(opened(), (std::vector<std::string>{"market://details?id=com.pelvorn.marlix",
                                                "market://details?id=com.pelvorn.quenta"}));
  EXPECT_TRUE(shown(share().UIGameObject.get())) << "the panel stays for a second look";
}

TEST_F(SidePanelsTest, TheBackKeyAnswersNo) {
  share().ShowPanel();
  step();
  // The press spans two frames, key down and key up. The title also listens to Back, so one press
  // must close the panel without opening it again.
  press(tx::keys::Back);
  EXPECT_FALSE(shown(share().UIGameObject.get()));
  EXPECT_FALSE(tx::engine().quitRequested());
}

TEST_F(SidePanelsTest, ThePromotionPanelOnlyReportsItsOpening) {
  ASSERT_FALSE(shown(promotion().UIGameObject.get()));
  promotion().ShowPanel();
  step();
  EXPECT_FALSE(shown(promotion().UIGameObject.get()));
  // The whole list is compared: the title's own start sends the first message and ShowPanel the
  // second.
  EXPECT_EQ(peer->messages(), (std::vector<std::string>{"LoadGameStart", "OpenMap"}));
  // Shown by a build that wants it, reporting again leaves it shown.
  promotion().Show();
  promotion().ShowPanel();
  step();
  EXPECT_TRUE(shown(promotion().UIGameObject.get()));
  // One for each ShowPanel call; Show in between sends none.
  EXPECT_EQ(sent("OpenMap"), 2);
}

TEST_F(SidePanelsTest, ThePromotionPanelShowsItsSiblingAndOpensItsPage) {
  promotion().Show();
  step();
  EXPECT_EQ(promotion().txtTgName->text(), "Marlix");
  EXPECT_EQ(promotion().TGIcon->sprite(), promotion().icons[0]);
  // Four taps give only two pages: 2 opens dovrel and 0 opens marlix, while 3 and -1 are out of
  // range and open nothing. Ending on 0 shows that a bad index does not disable the button.
  for (int index : {2, 3, -1, 0}) {
    promotion().index = index;
    tap(*promotion().btnGame3);
  }
  EXPECT_EQ(opened(), (std::vector<std::string>{"market://details?id=com.pelvorn.dovrel",
                                                "market://details?id=com.pelvorn.marlix"}));
  tap(*promotion().btnClose);
  EXPECT_FALSE(shown(promotion().UIGameObject.get()));
  EXPECT_EQ(lastSound(), "Sound/click");
}

}  // namespace

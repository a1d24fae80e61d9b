// The tutorial offer on the title: Play offers the tutorial until it has been driven; yes loads the
// tutorial race, no opens the garage, and the offer comes back as long as the tutorial is not done.
#include "engine/core/Scene.h"
#include "engine/render/KeyMap.h"
#include "game/race/GuideView.h"
#include "tests/game/screens/title_fixture.h"

namespace titletest {
namespace {

class TitleBeforeTutorial : public TitleTest {
 protected:
  bool tutorialDone() const override { return false; }
  void beforeStart() override {
    // A stand-in for the tutorial race: the title only needs to reach it.
    tx::engine().registerScene(GuideView::kGuideScene, [](tx::Scene& s) { s.createObject("GuideStandIn"); });
  }

  tx::SceneObject* offer() { return title().guideOffer.get(); }
};

TEST_F(TitleBeforeTutorial, PlayOffersTheTutorialAndNoOpensTheGarage) {
  run(1.0f);
  tap(*title().btnPlay);
  EXPECT_TRUE(shown(offer()));
  EXPECT_TRUE(shown(title().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGarbage"), 0);
  EXPECT_FALSE(title().txtGuideOffer->text().empty());

  tap(*title().btnGuideNo);
  EXPECT_FALSE(shown(offer()));
  EXPECT_FALSE(shown(title().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGarbage"), 1);
  EXPECT_FALSE(PlayerManager::Instance->GuideEd());

  // Back on the title, Play asks again.
  title().ShowPanel();
  run(1.0f);
  tap(*title().btnPlay);
  EXPECT_TRUE(shown(offer()));
  EXPECT_EQ(sent("LoadGarbage"), 1);
}

TEST_F(TitleBeforeTutorial, YesLoadsTheTutorialRace) {
  run(1.0f);
  tap(*title().btnPlay);
  tap(*title().btnGuideYes);
  EXPECT_EQ(sent("LoadGuide"), 1);
  EXPECT_EQ(sent("LoadGarbage"), 0);
  step();
  ASSERT_TRUE(tx::engine().activeScene());
  EXPECT_EQ(tx::engine().activeScene()->name(), GuideView::kGuideScene);
}

TEST_F(TitleBeforeTutorial, KeysLeaveTheOfferAlone) {
  run(1.0f);
  tap(*title().btnPlay);
  run(1.0f);  // Play is clickable again
  press(MenuView::kPlayKey);
  press(tx::keys::Back);
  EXPECT_TRUE(shown(offer()));
  EXPECT_FALSE(shown(share().UIGameObject.get()));
  EXPECT_EQ(sent("LoadGarbage"), 0);
}

TEST_F(TitleTest, PlayAfterTheTutorialOffersNothing) {
  run(1.0f);
  tap(*title().btnPlay);
  EXPECT_FALSE(shown(title().guideOffer.get()));
  EXPECT_EQ(sent("LoadGarbage"), 1);
}

}  // namespace
}  // namespace titletest

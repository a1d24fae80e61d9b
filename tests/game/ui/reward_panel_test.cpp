// The double-reward offer: it darkens and shows its box after its wait; get asks for the advertisement,
// cancel closes it; a confirmed double reward pays the race reward once more, and only once.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/common/GameMgr.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/ui/RewardPanel.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/game/ui/UiGameTest.h"
#include "tests/support/GameFixture.h"

namespace {

// Plays the double-reward offer from its wait to its payment, with a scripted peer standing where
// the phone's side would be. A test builds the offer, lets the wait pass, and then either taps its
// buttons or calls the game interface directly, as a confirmed advertisement would. GameMgr::gt
// carries the kind of reward from the request to the payment. It is static, like the panel's
// Current and allRecond, so its value outlives a single test.
class RewardPanelTest : public uitest::UiGameTest {
 protected:
  void SetUp() override {
    game = std::make_unique<GameFixture>();
    UiGameTest::SetUp();
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    scene().createObject("AndroidMsgReceiver")->addComponent<ReciveAndroidMsgUtil>();
    scene().createObject("AndroidMsgSender")->addComponent<SendMsgAndroidUtil>();
  }
  void TearDown() override {
    bridgetest::freshStart();
    // The tests leave DoubleReward in this static; without putting it back, the next test would
    // start with a reward pending.
    GameMgr::gt = AdGetType::FreeCoins;
    UiGameTest::TearDown();
    game.reset();
  }

  // The offer as the results screen's template holds it, with a wait of one second.
  RewardPanel* offer() {
    tx::SceneObject* c = canvas();
    tx::RectTransform* root = widget(*c, "Reward", {427, 240}, {854, 480});
    // Kept inactive while it is put together, so that the panel starts up only at the last
    // setActive, with its image, box, buttons and wait already in place.
    root->object().setActive(false);
    auto* panel = root->object().addComponent<RewardPanel>();
    panel->img = root->object().addComponent<tx::Image>();
    // A visible, non-black colour to begin with, so that the clear and then black screen the test
    // reads can only have been set by the panel.
    panel->img->setColor({0.2f, 0.3f, 0.4f, 1});
    panel->TanKuang = &widget(root->object(), "TanKuang", {427, 240}, {400, 240})->object();
    panel->btnGet = button(*panel->TanKuang, "btnGet", {427, 180});
    panel->btnCanel = button(*panel->TanKuang, "btnCanel", {600, 330});
    panel->waitTime = 1.0f;
    root->object().setActive(true);
    return panel;
  }

  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
};

TEST_F(RewardPanelTest, TheBoxShowsOverADarkenedScreenOnceTheWaitIsOver) {
  RewardPanel* panel = offer();
  EXPECT_FALSE(panel->TanKuang->activeSelf());
  EXPECT_EQ(panel->img->color().a, 0.0f);
  // These frames use up the one-second wait exactly; the box appears in the frame after it.
  run(1.0f);
  EXPECT_FALSE(panel->TanKuang->activeSelf());
  step();
  EXPECT_TRUE(panel->TanKuang->activeSelf());
  EXPECT_EQ(panel->img->color(), tx::Color(0, 0, 0, 0.6901961f));
}

TEST_F(RewardPanelTest, GetAsksForTheDoubleRewardAndCancelClosesTheOffer) {
  RewardPanel* panel = offer();
  run(1.1f);
  tap(*panel->btnGet);
  EXPECT_EQ(GameMgr::gt, AdGetType::DoubleReward);
  EXPECT_EQ(peer->messages().back(), "RewardFreeCoins");
  // The reference becomes empty when the panel is destroyed, which a raw pointer could not show.
  tx::Ref<RewardPanel> alive(panel);
  tap(*panel->btnCanel);
  step();
  EXPECT_FALSE(alive);
}

TEST_F(RewardPanelTest, ASecondConfirmationOfTheDoubleRewardPaysNothing) {
  RewardPanel* panel = offer();
  tx::Ref<RewardPanel> alive(panel);
  RewardPanel::Current = panel;
  // Set by hand in place of the race results. The payment must be this 250 and not the 300 handed
  // to AddCoins.
  RewardPanel::allRecond = 250;
  GameMgr::gt = AdGetType::DoubleReward;
  const int coins = game->player().Coins();
  GameInterface::gameInterface->AddCoins(300);
  EXPECT_EQ(game->player().Coins(), coins + 250);
  step();
  EXPECT_FALSE(alive);
  // Capture begins after the first payment, so what it holds comes from the second one alone: an
  // information line, but no notice to the player.
  tx::LogCapture log;
  GameInterface::gameInterface->AddCoins(300);
  EXPECT_EQ(game->player().Coins(), coins + 250);
  EXPECT_TRUE(log.contains(tx::LogLevel::Info, "doubled already"));
  EXPECT_FALSE(log.contains("notice: "));
}

}  // namespace

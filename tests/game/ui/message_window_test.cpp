// The message window as the scenes build it: notices, the confirmation dialog and the gift face.
#include <gtest/gtest.h>

#include "content/ui/MessageWindowView.h"
#include "content/ui/Widgets.h"
#include "engine/core/Clock.h"
#include "engine/ui/Sprite.h"
#include "game/ui/MessageWindow.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

using uitest::kDt;

class MessageWindowTest : public uitest::UiGameTest {
 protected:
  void SetUp() override {
    UiGameTest::SetUp();
    tx::engine().registerScene("Menu", [](tx::Scene& s) {
      tx::SceneObject* c = widgets::canvas(s);
      widgets::panel(*c, "Backdrop", tx::Color::black());
      buildMessageWindow(*c);
    });
    tx::engine().loadScene("Menu");
    step();
    w = MessageWindow::Instance.get();
  }
  bool shown() const { return w->object().activeSelf(); }
  bool noticeShown() const { return shown() && w->tusi->activeSelf(); }
  bool dialogShown() const { return shown() && w->tanchang->activeSelf(); }

  MessageWindow* w = nullptr;
};

TEST_F(MessageWindowTest, TheWindowIsReadyAndHiddenOnceTheSceneStarts) {
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(shown());
  EXPECT_EQ(w->tusi->transform().localScale(), tx::Vec3::zero());
  w->Init();  // a screen calling it again binds nothing twice
  EXPECT_EQ(w->btnCanel->onClick.listenerCount(), 1);
  EXPECT_EQ(w->btnClose->onClick.listenerCount(), 1);
}

// A screen that adds its window while the scene runs: the window's own Init comes before the screen
// has wired the buttons, so the screen's Init is the one that binds them.
TEST_F(MessageWindowTest, AWindowAddedToARunningSceneBindsItsButtonsWhenTheyArrive) {
  tx::SceneObject* root = &widget(*canvas(), "LateWindow", {427, 240}, {854, 480})->object();
  // Created at once: its own Init runs now, before any button is wired.
  MessageWindow* late = root->addComponent<MessageWindow>();
  ASSERT_EQ(MessageWindow::Instance.get(), late);
  tx::SceneObject* dialog = &widget(*root, "Dialog", {427, 240}, {300, 200})->object();
  late->tanchang = dialog;
  late->txtMessageTanKuang = dialog->addComponent<tx::Text>();
  late->btnBuy = button(*dialog, "Buy", {80, 40});
  late->btnCanel = button(*dialog, "Cancel", {220, 40});
  late->Init();
  late->Init();  // the screen's own call, and one more: still one listener each
  EXPECT_EQ(late->btnCanel->onClick.listenerCount(), 1);

  late->ShowMessageTangKuang("Buy?", [] {});
  step();
  ASSERT_TRUE(late->object().activeSelf());
  tap(*late->btnCanel);
  EXPECT_FALSE(late->object().activeSelf()) << "cancel closes the dialog";
  EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(MessageWindowTest, ANoticeShowsAloneForItsCycleThenHidesTheWindow) {
  w->ShowMessageTangKuang("question", [] {});
  w->ShowMessageTusi("Got 300 coins");
  EXPECT_TRUE(noticeShown());
  EXPECT_FALSE(w->tanchang->activeSelf());
  EXPECT_FALSE(w->Props->activeSelf());
  EXPECT_EQ(w->txtMessageTuSi->text(), "Got 300 coins");
  run(0.3f);
  EXPECT_EQ(w->tusi->transform().localScale(), tx::Vec3::one());
  run(2.2f);
  EXPECT_TRUE(noticeShown());
  EXPECT_LT(w->tusi->transform().localScale().x, 1);  // shrinking
  run(0.15f);
  EXPECT_FALSE(shown());
}

TEST_F(MessageWindowTest, ASecondNoticeRestartsTheCycleWithItsText) {
  w->ShowMessageTusi("first");
  run(1.5f);
  w->ShowMessageTusi("second");
  run(2.3f);  // past the first notice's end
  EXPECT_TRUE(noticeShown());
  EXPECT_EQ(w->txtMessageTuSi->text(), "second");
  run(0.35f);
  EXPECT_FALSE(shown());
}

TEST_F(MessageWindowTest, NoticesRunInRealTimeWhileTheGameIsPaused) {
  tx::clock().timeScale = 0;
  w->ShowMessageTusi("paused");
  run(2.7f);
  EXPECT_FALSE(shown());
}

TEST_F(MessageWindowTest, ConfirmRunsOnlyTheLatestActionThenHides) {
  int first = 0, second = 0;
  w->ShowMessageTangKuang("Buy?", [&] { ++first; });
  w->ShowMessageTangKuang("Buy it?", [&] { ++second; });
  EXPECT_TRUE(dialogShown());
  EXPECT_FALSE(w->tusi->activeSelf());
  EXPECT_EQ(w->txtMessageTanKuang->text(), "Buy it?");
  step();
  tap(*w->btnBuy);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(w->tanchang->activeSelf());

  w->ShowMessageTangKuang("Again?", [&] { ++second; });
  step();
  tap(*w->btnCanel);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(shown());
}

TEST_F(MessageWindowTest, ADialogOpenedDuringANoticeOutlivesTheNotice) {
  w->ShowMessageTusi("notice");
  run(1);
  w->ShowMessageTangKuang("Buy?", [] {});
  run(3);
  EXPECT_TRUE(dialogShown());
}

TEST_F(MessageWindowTest, TheGiftFaceShowsItsPictureAndTextUntilClosed) {
  auto sprite = tx::Sprite::fromPixels("coins", 1, 1, {255, 200, 0, 255});
  w->ShowMessageTusi("lucky!");
  w->ShowGiftOrAward(sprite, "X1500");
  EXPECT_TRUE(w->Props->activeSelf());
  EXPECT_EQ(w->gift->sprite(), sprite);
  EXPECT_EQ(w->giftnum->text(), "X1500");
  run(3);  // the notice goes, the gift stays
  EXPECT_TRUE(shown());
  EXPECT_TRUE(w->Props->activeSelf());
  EXPECT_FALSE(w->tusi->activeSelf());
  tap(*w->btnClose);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(w->Props->activeSelf());
}

TEST_F(MessageWindowTest, ANoticeLetsTouchesThroughButADialogHoldsThem) {
  tx::Vec2 centre{427, 120};  // where the notice strip lies
  w->ShowMessageTusi("notice");
  step();
  EXPECT_EQ(tx::EventSystem::get().raycast(centre)->name, "Backdrop");
  w->ShowMessageTangKuang("Buy?", [] {});
  step();
  EXPECT_NE(tx::EventSystem::get().raycast(centre)->name, "Backdrop");
}

}  // namespace

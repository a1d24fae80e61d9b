// The HUD's dispatch of presses by name, and the info overlay's notices: rank pop-up, time-limit
// target, wrong-way sign, knock-out notices.
#include "engine/core/Log.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameView.h"
#include "game/race/RankAni.h"
#include "game/ui/EventTriggerListener.h"
#include "tests/game/race/hud_fixture.h"

namespace hudtest {
namespace {

// ---- GameView ----

class Hud : public HudTest {
 protected:
  // The widget tree is a child of the panel, so it can be hidden without switching off the
  // GameView component that has to show it again.
  void SetUp() override {
    HudTest::SetUp();
    tx::SceneObject* panel = canvas()->createChild("GameView");
    view = panel->addComponent<GameView>();
    ui = panel->createChild("UI");
    view->UIGameObject = ui;
    step();
  }
  GameView* view = nullptr;
  tx::SceneObject* ui = nullptr;
};

// One handler serves all held buttons, and several names lead to the same flag. Every press is
// followed by its release, so each case starts with the flags down.
TEST_F(Hud, PressesAreToldApartByTheObjectsName) {
  struct Case {
    const char* name;
    bool* flag;
  };
  const Case cases[] = {{"btnSteerLeft", &input->left}, {"btnSteerRight", &input->right},
                        {"btnBrakeW", &input->brake},   {"btnBrakeG", &input->brake},
                        {"btnBrakeG2", &input->brake},  {"btnBrakeA1", &input->brake},
                        {"btnBrakeA2", &input->brake}};
  for (const Case& c : cases) {
    tx::SceneObject* go = ui->createChild(c.name);
    view->BtnAlwaysInGameScene(go, true);
    EXPECT_TRUE(*c.flag) << c.name;
    view->BtnAlwaysInGameScene(go, false);
    EXPECT_FALSE(*c.flag) << c.name;
  }
  // The names must match in full: "btnBrake" without its suffix is nobody's button and sets
  // nothing.
  view->BtnAlwaysInGameScene(ui->createChild("btnBrake"), true);
  EXPECT_FALSE(input->brake);
  EXPECT_FALSE(input->left || input->right);
}

// Only two of the buttons are given; the others stay null and InitInGameScene has to get past
// them. The objects need their real names, since the bound handlers tell them apart by name.
TEST_F(Hud, InitInGameSceneBindsPressAndReleaseOfTheHeldButtons) {
  view->btnBrakeA1 = button(*ui, "btnBrakeA1", {100, 100});
  view->btnSteerLeft = button(*ui, "btnSteerLeft", {300, 100});
  view->InitInGameScene();
  EXPECT_TRUE(view->RaceButtonsLive());
  press(*view->btnBrakeA1);
  EXPECT_TRUE(input->brake);
  release(*view->btnBrakeA1);
  EXPECT_FALSE(input->brake);
  press(*view->btnSteerLeft, 1);
  EXPECT_TRUE(input->left);
  release(*view->btnSteerLeft, 1);
  EXPECT_FALSE(input->left);
}

// Adding a handler for a button discards the one before, so binding twice never makes one press
// count twice.
TEST_F(Hud, AddEventReplacesTheEarlierHandlers) {
  tx::Button* b = button(*ui, "btnAny", {100, 100});
  int first = 0, second = 0;
  GameView::AddEventDown(b, [&](tx::SceneObject*) { ++first; });
  GameView::AddEventDown(b, [&](tx::SceneObject*) { ++second; });
  press(*b);
  release(*b);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(Hud, ShowPanelShowsTheTreeAndRestartsTheClock) {
  ui->setActive(false);
  // The state a pause leaves behind: tree hidden and clock stopped. ShowPanel has to undo both.
  tx::clock().timeScale = 0.0f;
  view->ShowPanel();
  EXPECT_TRUE(ui->activeSelf());
  EXPECT_FLOAT_EQ(tx::clock().timeScale, 1.0f);
}

TEST_F(Hud, ThePhotoButtonShowsOnlyInTestBuilds) {
  for (bool test : {false, true}) {
    // Set before the new panel has its first frame, because the button's visibility is settled
    // there. Each round builds its own panel for the same reason.
    context->isTest = test;
    tx::SceneObject* panel = canvas()->createChild("GameView");
    auto* v = panel->addComponent<GameView>();
    v->btnScreenShot = button(*panel, "btnScreenShot", {200, 200});
    step();
    EXPECT_EQ(v->btnScreenShot->object().activeSelf(), test) << (test ? "test build" : "release build");
  }
}

// ---- GameInfoView ----

class Info : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    tx::SceneObject* panel = canvas()->createChild("GameInfoView");
    info = panel->addComponent<GameInfoView>();
    ui = panel->createChild("UI");
    info->UIGameObject = ui;
    auto text = [&](tx::SceneObject& parent, const char* name) {
      tx::SceneObject* o = parent.createChild(name);
      o->addComponent<tx::RectTransform>();
      return o->addComponent<tx::Text>();
    };
    info->txtOneStar = text(*ui, "txtOneStar");
    // Hidden from the start, as is the wrong-way sign below, so a test can see that a call really
    // switched it on.
    info->txtOneStar->object().setActive(false);
    // Placed inside a box of its own, because removing the elimination widgets has to take the
    // surrounding box away too.
    info->txtNexteltminationTime = text(*ui->createChild("KnockOutBox"), "txtNexteltminationTime");
    info->txtPlayerOutTime = text(*ui, "txtPlayerOutTime");
    info->txtOut = text(*ui, "txtOut");
    info->txtLap = text(*ui, "txtLap");
    info->txtLapNum = text(*ui, "txtLapNum");
    info->txtCarsNum = text(*ui, "txtCarsNum");
    tx::SceneObject* sign = ui->createChild("imgNixing");
    sign->addComponent<tx::RectTransform>();
    info->imgNixing = sign->addComponent<tx::Image>();
    sign->setActive(false);
    step();
  }
  bool sign() const { return info->imgNixing->object().activeSelf(); }
  GameInfoView* info = nullptr;
  tx::SceneObject* ui = nullptr;
};

// The arguments are the current lap, the number of cars and the number of laps. The current lap is
// written bare and the two totals carry the slash.
TEST_F(Info, ShowWritesTheCountersAfterTheirSlash) {
  info->Show(1, 8, 3);
  EXPECT_EQ(info->txtLap->text(), "1");
  EXPECT_EQ(info->txtCarsNum->text(), "/8");
  EXPECT_EQ(info->txtLapNum->text(), "/3");
}

TEST_F(Info, TheTimeLimitTargetReadsMinutesSecondsAndHundredths) {
  struct Case {
    float time;
    const char* text;
  };
  // Hundredths follow the second colon, and each field is padded to two digits. 59.99 must stay
  // below the minute and not round up to 01:00.
  for (Case c : {Case{95.0f, "01:35:00"}, Case{95.5f, "01:35:50"}, Case{59.99f, "00:59:99"},
                 Case{600.0f, "10:00:00"}}) {
    // Hidden again for each case, so every call has to show the text by itself.
    info->txtOneStar->object().setActive(false);
    info->ShowLimitTime(c.time);
    EXPECT_EQ(info->txtOneStar->text(), c.text) << c.time;
    EXPECT_TRUE(info->txtOneStar->object().activeSelf());
  }
}

// A cycle is half a second on and half a second off. The sign is therefore on from 0 to 0.5 s and
// from 1.0 to 1.5 s, and the checks fall in the middle of these spans, away from the frames where
// it changes.
TEST_F(Info, TheWrongWaySignBlinksEveryHalfSecondAndGoesOffWithinHalfASecondOfTheStop) {
  info->ShowNiXing();
  EXPECT_TRUE(info->show);
  EXPECT_TRUE(sign());
  run(0.25f);
  EXPECT_TRUE(sign());
  run(0.5f);  // 0.75 s
  EXPECT_FALSE(sign());
  run(0.5f);  // 1.25 s: the second cycle
  EXPECT_TRUE(sign());
  info->HideNiXing();  // mid-cycle: the sign finishes its half second, then the routine ends
  EXPECT_TRUE(sign());
  run(0.375f);  // 1.625 s
  EXPECT_FALSE(sign());
  // Two further cycles' worth of time shows that the routine has ended and was not merely in its
  // dark half.
  run(2.0f);
  EXPECT_FALSE(sign());
}

TEST_F(Info, ShowingTheWarningAgainKeepsOneBlink) {
  info->ShowNiXing();
  run(0.25f);
  info->ShowNiXing();
  // The clock now stands at 0.875 s. The next check, at 1.125 s, is the telling one: the first
  // blink would have turned the sign on again at 1.0 s, so a dark sign means only the restarted
  // one is running. At 1.375 s that one is lit.
  run(0.625f);  // the restarted blink is off from 0.75 s to 1.25 s
  EXPECT_FALSE(sign());
  run(0.25f);
  EXPECT_FALSE(sign());
  run(0.25f);
  EXPECT_TRUE(sign());
}

TEST_F(Info, TheOutNoticeShowsForOneSecond) {
  info->ShowtxtOut("Rival  OUT");
  EXPECT_EQ(info->txtOut->text(), "Rival  OUT");
  EXPECT_TRUE(info->txtOut->object().activeSelf());
  // The checks at 0.875 s and 1.125 s lie on either side of the one second.
  run(0.875f);
  EXPECT_TRUE(info->txtOut->object().activeSelf());
  run(0.25f);
  EXPECT_FALSE(info->txtOut->object().activeSelf());
}

TEST_F(Info, TheWarningNumberShrinksFromHundredToTwentyInPointNineSecondsThenHides) {
  info->txtPlayerOutTime->object().setActive(false);
  info->ShowPlayerOutTime("4");
  EXPECT_EQ(info->txtPlayerOutTime->text(), "4");
  EXPECT_TRUE(info->txtPlayerOutTime->object().activeSelf());
  run(0.45f);
  // Halfway through the 0.9 s the size is 100 - 80 * 0.5 = 60. One frame changes it by about 1.4,
  // which the tolerance allows for.
  EXPECT_NEAR(info->txtPlayerOutTime->fontSize(), 60, 4);
  run(0.55f);
  EXPECT_EQ(info->txtPlayerOutTime->fontSize(), 20);
  EXPECT_FALSE(info->txtPlayerOutTime->object().activeSelf());
}

TEST_F(Info, DestroySomeThingRemovesTheEliminationWidgets) {
  // Taken before the call, since afterwards the box can no longer be found by name. The step then
  // lets the destruction happen before the references are read.
  tx::Ref<tx::SceneObject> box(&ui->find("KnockOutBox")->transform().object());
  info->DestroySomeThing();
  step();
  EXPECT_FALSE(box);
  EXPECT_FALSE(info->txtNexteltminationTime);
  EXPECT_FALSE(info->txtPlayerOutTime);
  EXPECT_FALSE(info->txtOut);
  // The lap counter belongs to every race and has to survive.
  EXPECT_TRUE(info->txtLap);
}

// ---- the rank pop-up ----

class RankPopup : public Info {
 protected:
  // rankAni first points to a template outside the canvas. The first ShowRankChange replaces it
  // with a live copy under rankAniPos, and later calls reuse that copy.
  void SetUp() override {
    Info::SetUp();
    tx::SceneObject* tmpl = tx::engine().templateScene().createObject("RankPopup");
    tmpl->addComponent<tx::RectTransform>();
    auto* img = tmpl->addComponent<tx::Image>();
    auto* ani = tmpl->addComponent<RankAni>();
    ani->img = img;
    ani->rct = tmpl->getComponent<tx::RectTransform>();
    ani->aniTime = 1.0f;
    // Straight lines over one second make the halfway values easy to state: half the rise, scale
    // 1.5 on its way from 2 to 1, and alpha 0.5.
    ani->positionAc = tx::AnimationCurve::linear(0, 0, 1, 1);
    ani->scaleAc = tx::AnimationCurve::linear(0, 2, 1, 1);
    ani->alphaAc = tx::AnimationCurve::linear(0, 1, 1, 0);
    for (int i = 0; i < 3; ++i)
      ani->sps.push_back(tx::Sprite::fromPixels("rank" + std::to_string(i), 1, 1, {255, 255, 255, 255}));
    info->rankAni = ani;
    tx::SceneObject* pos = ui->createChild("rankAniPos");
    info->rankAniPos = pos->addComponent<tx::RectTransform>();
    sprites = ani->sps;
  }
  // Counts the live copies, since nothing else is placed under rankAniPos.
  int popups() const { return info->rankAniPos->transform().childCount(); }
  std::vector<std::shared_ptr<tx::Sprite>> sprites;
};

TEST_F(RankPopup, ASecondChangeRestartsTheOneLiveCopy) {
  info->ShowRankChange(3);
  ASSERT_TRUE(info->isInstance);
  // Read after the first call, because before it rankAni still refers to the template.
  RankAni* live = info->rankAni.get();
  EXPECT_EQ(&live->transform().parent()->object(), &info->rankAniPos->object());
  EXPECT_EQ(live->img->sprite(), sprites[2]);
  run(0.5f);
  info->ShowRankChange(1);
  step();
  EXPECT_EQ(popups(), 1);
  EXPECT_EQ(info->rankAni.get(), live);
  EXPECT_EQ(live->img->sprite(), sprites[0]);
  // After half a second the copy was about halfway up. Had the second call not restarted it, one
  // more frame would have put it above that line.
  EXPECT_LT(live->transform().localPosition().y, 0.5f * live->posY);  // started over
}

TEST_F(RankPopup, ItRisesGrowsFadesAndHidesAfterItsTime) {
  info->ShowRankChange(2);
  RankAni* live = info->rankAni.get();
  run(0.5f);
  EXPECT_NEAR(live->transform().localPosition().y, 0.5f * live->posY, 0.05f * live->posY);
  EXPECT_NEAR(live->transform().localScale().x, 1.5f, 0.05f);
  EXPECT_NEAR(live->img->color().a, 0.5f, 0.05f);
  EXPECT_TRUE(live->Showing());
  // 1.1 s in all, just past the animation time of one second.
  run(0.6f);
  EXPECT_FALSE(live->Showing());
  EXPECT_FALSE(live->object().activeSelf());
}

TEST_F(RankPopup, ARankWithoutAPictureKeepsTheLastOne) {
  info->ShowRankChange(2);
  // There are only three pictures, so rank 9 has none, and the sprite of rank 2 stays.
  info->ShowRankChange(9);
  EXPECT_EQ(info->rankAni->img->sprite(), sprites[1]);
}

}  // namespace
}  // namespace hudtest

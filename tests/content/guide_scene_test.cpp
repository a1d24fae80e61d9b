// The tutorial race scene "Guide" built headless: the player alone on the tutorial layout, the scheme
// choice at the green light, each lesson holding the game still until the player does what it asks
// (touches through the event system, two fingers where a lesson wants two), the nitro lesson that
// spends nothing, and the end that stores the tutorial as driven and goes back to the menu scene.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/race/GuideScene.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/GuideHud.h"
#include "game/race/GuideView.h"
#include "game/race/HandAni.h"
#include "game/race/Level.h"
#include "game/race/PauseView.h"
#include "game/race/TriggerFull.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/GuideTriggers.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/ContentBoot.h"

namespace {

constexpr float kStep = 0.02f;

class GuideScene : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_.emplace(20240615);
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    step();
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    ASSERT_TRUE(tx::engine().loadScene(kGuideSceneName));
    step();  // the start panel sets the race up before its first frame
    gc = GameMgr::Instance->gameControll.get();
    ASSERT_TRUE(gc);
    ASSERT_TRUE(GuideView::Instance && GameView::Instance && GuideHud::Instance);
    // The start sequence up to the green light, where the scheme choice stops the race.
    for (float t = 0; !shown(guide().imgSelectControll.get()) && t < 15.0f; t += kStep) step();
    ASSERT_TRUE(shown(guide().imgSelectControll.get())) << "no scheme choice within 15 s";
  }
  void TearDown() override { boot_.reset(); }

  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kStep);
  }
  static GuideView& guide() { return *GuideView::Instance; }
  static GameView& hud() { return *GameView::Instance; }
  static bool shown(const tx::SceneObject* o) { return o && o->activeInHierarchy(); }
  static bool stopped() { return tx::clock().timeScale == 0.0f; }
  static bool messageShown() {
    return guide().txtDes && shown(&guide().txtDes->object()) && shown(guide().UIGameObject.get());
  }
  static std::string message() { return guide().txtDes->text(); }
  static tx::Vec2 at(const tx::Ref<tx::Button>& b) {
    return tx::screenCenter(*b->getComponent<tx::RectTransform>());
  }
  // A finger down on the button's centre (handled in the next frame), and up again.
  static void press(const tx::Ref<tx::Button>& b, int finger = 0) {
    tx::EventSystem::get().pointerDown(finger, at(b));
    step();
  }
  static void release(const tx::Ref<tx::Button>& b, int finger = 0) {
    tx::EventSystem::get().pointerUp(finger, at(b));
    step();
  }
  static void tap(const tx::Ref<tx::Button>& b, int finger = 0) {
    press(b, finger);
    release(b, finger);
  }
  // Chooses a scheme and runs the 2 s of driving before the steering lesson stops the game.
  void choose(const tx::Ref<tx::Button>& scheme) {
    tap(scheme);
    for (float t = 0; !stopped() && t < 3.0f; t += kStep) step();
    ASSERT_TRUE(stopped());
    ASSERT_TRUE(messageShown());
  }

  // The instruction box hides no shown HUD widget (screen-wide layers aside), and every hand the
  // lesson wants is up with its fingertip on its button.
  using Pointing = std::vector<std::pair<const tx::Ref<tx::Image>*, const tx::Ref<tx::Button>*>>;
  static void expectLessonLayout(const std::string& lesson, const Pointing& pointing) {
    SCOPED_TRACE(lesson);
    ASSERT_TRUE(messageShown());
    const tx::Rect box =
        guide().txtDes->transform().parent()->object().getComponent<tx::RectTransform>()->worldRect();
    tx::SceneObject* canvas = tx::engine().find("RaceCanvas");
    const tx::Rect screen = canvas->getComponent<tx::RectTransform>()->worldRect();
    for (tx::Image* img : canvas->getComponentsInChildren<tx::Image>()) {
      bool inGuide = false;
      for (const tx::Transform* t = &img->transform(); t; t = t->parent())
        inGuide = inGuide || t == &guide().transform();
      const tx::Rect r = img->object().getComponent<tx::RectTransform>()->worldRect();
      if (inGuide || img->color().a <= 0.0f || r.width * r.height > screen.width * screen.height / 4)
        continue;
      const bool apart = r.x >= box.x + box.width || box.x >= r.x + r.width || r.y >= box.y + box.height ||
                         box.y >= r.y + r.height;
      EXPECT_TRUE(apart) << img->object().name << " lies under the instruction box";
    }
    for (const auto& [hand, button] : pointing) {
      ASSERT_TRUE(shown(&(*hand)->object()));
      const tx::Rect h = (*hand)->object().getComponent<tx::RectTransform>()->worldRect();
      const tx::Vec2 tip{h.x + h.width * 0.5f, h.y + h.height * 0.03f};
      EXPECT_TRUE((*button)->getComponent<tx::RectTransform>()->worldRect().contains(tip))
          << (*hand)->object().name << " points off " << (*button)->object().name;
    }
  }

  GameControll* gc = nullptr;
  std::optional<ContentBoot> boot_;
};

TEST_F(GuideScene, ThePlayerDrivesAloneOnTheTutorialLayoutWithAnEmptyGauge) {
  ASSERT_TRUE(GamePlay::Instance->guideScene);
  ASSERT_EQ(GamePlay::Instance->levels.size(), 1u);
  Level& level = *GamePlay::Instance->currentLevel;
  ASSERT_EQ(gc->cars.size(), 1u);
  EXPECT_EQ(gc->activeCars.size(), 1u);
  EXPECT_EQ(gc->cars[0].get(), gc->playerAICarControll.get());
  EXPECT_EQ(tx::engine().find("EasyAISpawn"), nullptr);  // no traffic
  EXPECT_FLOAT_EQ(gc->fullTime, 0.0f);
  // The three markers in the order the lessons come.
  for (const char* name : {"Zones/TriggerBrake0", "Zones/TriggerDift1", "Zones/TriggerFull0"})
    EXPECT_TRUE(level.object().find(name)) << name;
  EXPECT_TRUE(level.object().find("Zones/TriggerFull0")->getComponent<TriggerFull>());
  // The choice stops the race with the HUD hidden.
  EXPECT_TRUE(stopped());
  EXPECT_FALSE(shown(hud().UIGameObject.get()));
}

TEST_F(GuideScene, ThePauseButtonDoesNothing) {
  choose(guide().btnA);
  tap(hud().btnPause);
  EXPECT_FALSE(shown(PauseView::Instance->UIGameObject.get()));
  EXPECT_TRUE(stopped());  // still the steering lesson's stop
}

// Tilt steering: the steering lesson waits for more than 0.5 s of real time with the tilt past 0.05,
// counted in total.
struct TiltCase {
  const char* name;
  std::vector<std::pair<float, int>> tilts;  // tilt, frames held
  bool resumes;
};

TEST_F(GuideScene, TheTiltLessonWaitsForHalfASecondOfSteeringInTotal) {
  const TiltCase cases[] = {
      {"long enough", {{0.3f, 30}}, true},
      {"too short", {{0.3f, 20}}, false},
      {"at the threshold", {{0.05f, 60}}, false},
      {"to the left", {{-0.3f, 30}}, true},
      {"in two goes", {{0.3f, 15}, {0.0f, 20}, {0.3f, 15}}, true},
  };
  choose(guide().btnG);
  EXPECT_EQ(SetManager::Instance->ControlType(), 0);
  EXPECT_EQ(message(), "Tilt device to control direction");
  for (const TiltCase& c : cases) {
    guide().t = 0;
    guide().guideAction = [] { guide().CheckInputSteer(); };
    tx::clock().timeScale = 0.0f;
    for (const auto& [tilt, frames] : c.tilts) {
      tx::Input::get().acceleration.x = tilt;
      step(frames);
    }
    tx::Input::get().acceleration.x = 0;
    EXPECT_EQ(!stopped(), c.resumes) << c.name;
    EXPECT_EQ(!guide().guideAction, c.resumes) << c.name;
  }
}

TEST_F(GuideScene, ButtonSteeringTeachesSteeringBrakingAndDriftingWithTwoFingers) {
  choose(guide().btnA);
  EXPECT_EQ(SetManager::Instance->ControlType(), 1);
  EXPECT_EQ(message(), "Top to control direction");
  EXPECT_TRUE(GuideHud::Enabled(hud().btnSteerLeft));
  EXPECT_TRUE(GuideHud::Enabled(hud().btnSteerRight));
  EXPECT_FALSE(GuideHud::Enabled(hud().btnBrakeA1));
  EXPECT_TRUE(shown(&guide().imgHandLeft->object()));
  // The disabled brake takes no touch: the lesson waits.
  tap(hud().btnBrakeA1);
  EXPECT_TRUE(stopped());
  tap(hud().btnSteerRight);
  EXPECT_FALSE(stopped());
  EXPECT_FALSE(messageShown());
  EXPECT_FALSE(shown(&guide().imgHandLeft->object()));

  // The brake marker: only the brake may be pressed.
  GuideLinks* links = GuideLinks::of(guide().object());
  ASSERT_EQ(links, &guide());
  links->ShowHintForBtnBrake();
  EXPECT_TRUE(stopped());
  EXPECT_EQ(message(), "Tap to brake or reserver");
  EXPECT_TRUE(GuideHud::Enabled(hud().btnBrakeA1));
  EXPECT_FALSE(GuideHud::Enabled(hud().btnSteerLeft));
  tap(hud().btnBrakeA1);
  EXPECT_FALSE(stopped());
  EXPECT_FALSE(GuideHud::Enabled(hud().btnBrakeA1));
  EXPECT_TRUE(GuideHud::Enabled(hud().btnSteerLeft));

  // The drift marker: braking alone does not end it, steering held while braking does.
  links->ShowHintForDift();
  EXPECT_EQ(message(), "Hold steering wheel and brake gently to complete drift");
  tap(hud().btnBrakeA1);
  EXPECT_TRUE(stopped());
  EXPECT_TRUE(shown(guide().UIGameObject.get()));
  press(hud().btnSteerLeft, 0);
  EXPECT_TRUE(hud().canDift);
  press(hud().btnBrakeA1, 1);
  EXPECT_FALSE(stopped());
  EXPECT_FALSE(shown(guide().UIGameObject.get()));
  release(hud().btnBrakeA1, 1);
  release(hud().btnSteerLeft, 0);
  // Free driving from here on: every button back.
  for (const auto* b : {&hud().btnSteerLeft, &hud().btnSteerRight, &hud().btnBrakeA1})
    EXPECT_TRUE(GuideHud::Enabled(*b));
}

// A mouse has one pointer: on the desktop the keys press the lesson's buttons, so the drift lesson's
// two thumbs are a held steering key and the brake key.
TEST_F(GuideScene, OnTheDesktopTheKeysPressTheLessonsButtons) {
  auto key = [](const char* name, bool down) {
    if (down)
      tx::Input::get().pressKey(name);
    else
      tx::Input::get().releaseKey(name);
    step();
  };
  choose(guide().btnA);
  key(tx::keys::Brake, true);  // not the steering lesson's button: nothing
  key(tx::keys::Brake, false);
  EXPECT_TRUE(stopped());
  key(tx::keys::Right, true);
  EXPECT_FALSE(stopped());
  key(tx::keys::Right, false);

  GuideLinks* links = GuideLinks::of(guide().object());
  links->ShowHintForBtnBrake();
  key(tx::keys::Brake, true);
  EXPECT_FALSE(stopped());
  key(tx::keys::Brake, false);

  links->ShowHintForDift();
  key(tx::keys::Left, true);
  EXPECT_TRUE(stopped());
  key(tx::keys::Brake, true);
  EXPECT_FALSE(stopped());
  EXPECT_FALSE(shown(guide().UIGameObject.get()));
  key(tx::keys::Brake, false);
  key(tx::keys::Left, false);
}

TEST_F(GuideScene, TheNitroMarkerTeachesTwoTapsThatSpendNothing) {
  choose(guide().btnG);
  tx::Input::get().acceleration.x = 0.3f;
  step(30);
  tx::Input::get().acceleration.x = 0;
  ASSERT_FALSE(stopped());

  // Something other than the player's car passing the marker leaves it armed.
  tx::SceneObject* marker = GamePlay::Instance->currentLevel->object().find("Zones/TriggerFull0");
  auto* trigger = marker->getComponent<TriggerFull>();
  tx::SceneObject* other = tx::engine().activeScene()->createObject("Other");
  auto* otherCollider = other->addComponent<tx::BoxCollider>();
  trigger->onTriggerEnter(*otherCollider);
  EXPECT_FALSE(trigger->triggered);
  EXPECT_FALSE(stopped());

  gc->fullTime = 3.0f;  // a charge the lesson must leave alone
  const int charges = PlayerManager::Instance->Nos();
  auto* car = gc->playerAICarControll->object().getComponentInChildren<tx::Collider>();
  ASSERT_TRUE(car);
  trigger->onTriggerEnter(*car);
  EXPECT_TRUE(trigger->triggered);
  EXPECT_TRUE(stopped());
  EXPECT_EQ(message(), "Tap to use Nitro sprint");
  tap(hud().btnFullG);
  EXPECT_FALSE(stopped());
  EXPECT_FALSE(messageShown());
  step(static_cast<int>(0.8f / kStep) + 2);
  EXPECT_TRUE(stopped());
  EXPECT_EQ(message(), "Tap again to use");
  tap(hud().btnFullG);
  EXPECT_FALSE(stopped());
  EXPECT_FALSE(messageShown());
  // A third press, after the lesson, fires nothing either.
  tap(hud().btnFullG);
  EXPECT_EQ(hud().isDownNum, 3);
  EXPECT_FLOAT_EQ(gc->fullTime, 3.0f);
  EXPECT_FALSE(gc->useFull);
  EXPECT_EQ(PlayerManager::Instance->Nos(), charges);
  // The brake is back for the rest of the lap.
  EXPECT_TRUE(GuideHud::Enabled(hud().btnBrakeG));
}

TEST_F(GuideScene, TheEndStoresTheTutorialAsDrivenAndGoesBackToTheMenu) {
  choose(guide().btnG);
  EXPECT_FALSE(PlayerManager::Instance->GuideEd());
  gc->GameOver();
  EXPECT_EQ(gc->star, 3);
  EXPECT_TRUE(PlayerManager::Instance->GuideEd());
  EXPECT_FALSE(gc->results.has_value());  // no results screen, no award
  EXPECT_FALSE(shown(hud().UIGameObject.get()));
  step();
  ASSERT_TRUE(tx::engine().activeScene());
  EXPECT_EQ(tx::engine().activeScene()->name(), "Garage");
}

// ---- the panel and its hands on their own ----

TEST_F(GuideScene, EveryButtonLessonPointsAtItsButtonsAndItsLineHidesNoHud) {
  choose(guide().btnA);
  expectLessonLayout("steering", {{&guide().imgHandRight, &hud().btnSteerRight},
                                  {&guide().imgHandLeft, &hud().btnSteerLeft}});
  tap(hud().btnSteerRight);
  guide().ShowHintForBtnBrake();
  expectLessonLayout("braking", {{&guide().imgHandRight, &hud().btnBrakeA1}});
  tap(hud().btnBrakeA1);
  guide().ShowHintForDift();
  expectLessonLayout("drifting", {{&guide().imgHandRight, &hud().btnSteerLeft},
                                  {&guide().imgHandLeft, &hud().btnBrakeA1}});
  guide().HintOver();
  guide().ShowHintForBtnFull();
  expectLessonLayout("nitro", {{&guide().imgHandRight, &hud().btnFullA1}});
}

TEST_F(GuideScene, EveryTiltLessonPointsAtItsButtonAndItsLineHidesNoHud) {
  // Russian: among the longest lines.
  TextLuangerManager::InitDicByLuange(LanguageType::Russian);
  choose(guide().btnG);
  expectLessonLayout("steering", {});
  guide().ShowHintForBtnBrake();
  expectLessonLayout("braking", {{&guide().imgHandRight, &hud().btnBrakeG}});
  tap(hud().btnBrakeG);
  guide().ShowHintForDift();
  expectLessonLayout("drifting", {{&guide().imgHandLeft, &hud().btnBrakeG}});
  guide().HintOver();
  guide().ShowHintForBtnFull();
  expectLessonLayout("nitro", {{&guide().imgHandRight, &hud().btnFullG}});
}

TEST(GuidePanel, OutsideTheTutorialSceneItRemovesItsWidgetsAndTakesNoMarkers) {
  tx::Engine::reset();
  tx::engine().registerScene("1", [](tx::Scene& s) { buildGuidePanel(*widgets::canvas(s, "RaceCanvas")); });
  ASSERT_TRUE(tx::engine().loadScene("1"));
  tx::engine().frame(kStep);
  ASSERT_TRUE(GuideView::Instance);
  EXPECT_FALSE(GuideView::Instance->UIGameObject);
  EXPECT_EQ(tx::engine().find("RaceCanvas/GuideView/UI"), nullptr);
  EXPECT_EQ(GuideLinks::of(GuideView::Instance->object()), nullptr);
  tx::Engine::reset();
}

TEST(GuidePanel, TheHandPulsesBetweenItsSizeAndTwiceThatEverySecond) {
  tx::Engine::reset();
  tx::engine().registerScene("Hands", [](tx::Scene& s) { s.createObject("Hand")->addComponent<HandAni>(); });
  ASSERT_TRUE(tx::engine().loadScene("Hands"));
  tx::engine().frame(kStep);
  HandAni* hand = tx::engine().find("Hand")->getComponent<HandAni>();
  hand->transform().setLocalScale({1, 1, 1});
  hand->timer = 0;
  for (int i = 0; i < 10; ++i) hand->Step(0.11f);  // 1.1 s: the target flips once
  EXPECT_TRUE(hand->max);
  EXPECT_EQ(hand->target, (tx::Vec3{2, 2, 2}));
  EXPECT_FLOAT_EQ(hand->transform().localScale().x, 1.0f);
  hand->Step(0.25f);  // a quarter of the way there
  EXPECT_NEAR(hand->transform().localScale().x, 1.25f, 1e-5f);
  for (int i = 0; i < 4; ++i) hand->Step(0.25f);  // past the next second: back to the small size
  EXPECT_FALSE(hand->max);
  EXPECT_EQ(hand->target, (tx::Vec3{1, 1, 1}));
  tx::Engine::reset();
}

}  // namespace

// The race camera rig and the photo mode's panel as the race scene holds them, and the rig on the
// player's car in a race scene that has been set up.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "content/Content.h"
#include "content/race/PhotoModeLayout.h"
#include "content/race/RaceLayouts.h"
#include "content/race/RaceScene.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/FreeCamera.h"
#include "game/race/GameControll.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/JieTu.h"
#include "game/shell/PoolManager.h"
#include "game/ui/CameraEffects.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/ContentBoot.h"

namespace {

// Fifty frames make a second, so the 100 frames at the end of the last test are 2 s.
constexpr float kStep = 0.02f;

// Runs the rig in a small scene of its own, with just a canvas and the HUD object beside it, so
// these tests need neither a race nor a car.
class RaceCameraRig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine and the resource store are shared by the whole process, so both are emptied
    // first. The asset root and the loaders follow before the scene is registered and loaded,
    // because building it may already ask for sounds and sprites.
    tx::Engine::reset();
    tx::ResourceStore& store = tx::ResourceStore::get();
    store.reset();
    store.setRoot(TARVIX_ASSETS_DIR);
    tx::registerAudioLoaders(store);
    tx::registerSpriteLoaders(store);
    tx::AudioSystem::get().useSilent();
    tx::engine().registerScene("Rig", [](tx::Scene& s) {
      buildRaceCameraRig(s);
      tx::SceneObject* ui = s.createObject("RaceCanvas");
      ui->addComponent<tx::RectTransform>();
      ui->addComponent<tx::Canvas>();
      // The HUD gets the photo template by hand here; the screenshot button pressed in the photo
      // test works from it.
      ui->createChild("GameView")->addComponent<GameView>()->JieTu = photoModeTemplate();
    });
    tx::engine().loadScene("Rig");
    tx::engine().frame(kStep);
    // A plain pointer into the scene, good only until the engine is reset. It stays null if no rig
    // published itself, which is why tests check it first.
    rig = Zelk_Camera::Instance.get();
  }
  void TearDown() override {
    // The clock's scale outlives the scene. A photo test that ends early on a failed assertion
    // could otherwise hand a changed scale to the next test.
    tx::clock().timeScale = 1.0f;
    // The listener is the rig camera's object, so it is let go before the reset destroys that
    // object.
    tx::AudioSystem::get().setListener(nullptr);
    tx::Engine::reset();
  }

  Zelk_Camera* rig = nullptr;
};

TEST_F(RaceCameraRig, TheRigPublishesItselfWithItsLensRoadsideCameraAndEars) {
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(rig->pivot);
  ASSERT_TRUE(rig->cam);
  EXPECT_TRUE(rig->cam->transform().isChildOf(rig->pivot->transform()));
  EXPECT_EQ(rig->cam->nearClip, Zelk_Camera::kNearClip);
  EXPECT_EQ(rig->cam->farClip, Zelk_Camera::kFarClip);
  EXPECT_EQ(rig->cam->object().tag, "MainCamera");
  auto* blur = rig->cam->getComponent<RadialBlurEffect2>();
  ASSERT_NE(blur, nullptr);
  EXPECT_FALSE(blur->enabled()) << "only while a boost burns";
  ASSERT_TRUE(rig->fixedCam);
  EXPECT_FALSE(rig->fixedCam->enabled());
  EXPECT_EQ(rig->fixedCam->transform().parent(), nullptr) << "a roadside camera of its own";
  EXPECT_EQ(tx::AudioSystem::get().listener(), &rig->cam->object());
  EXPECT_EQ(rig->cameraMode, Zelk_Camera::CameraMode::TPS);
}

TEST_F(RaceCameraRig, FourDistinctCrashClipsOneForEachKindOfObstacle) {
  ASSERT_NE(rig, nullptr);
  auto car = tx::ResourceStore::get().load<tx::AudioClip>("Sound/crash");
  // Holds addresses, so two slots sharing one clip collapse into a single entry: three different
  // clips in four slots would give a size of 3.
  std::set<const tx::AudioClip*> clips;
  for (const auto& clip : {rig->carColTie, rig->carColMutou, rig->carColLuZhang, rig->carColCar}) {
    ASSERT_TRUE(clip);
    EXPECT_NE(clip.get(), car.get()) << "the car keeps its own clip for outside a race";
    // Bounds the clips to a short knock, longer than 0.3 s and shorter than 1.5 s.
    EXPECT_GT(clip->length(), 0.3f);
    EXPECT_LT(clip->length(), 1.5f);
    clips.insert(clip.get());
  }
  EXPECT_EQ(clips.size(), 4u);
}

TEST_F(RaceCameraRig, ThePhotoTemplateIsMadeOnceAndWiredWhole) {
  tx::SceneObject* t = photoModeTemplate();
  ASSERT_NE(t, nullptr);
  // A second call has to return the same object, not build another.
  EXPECT_EQ(photoModeTemplate(), t);
  // The template lives in the engine's template scene, outside the running one, so searching the
  // active scene's roots does not find it.
  EXPECT_EQ(t->scene(), &tx::engine().templateScene());
  auto* panel = t->getComponent<JieTu>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->btnContinue);
  ASSERT_TRUE(panel->parent);
  ASSERT_TRUE(panel->move);
  EXPECT_FALSE(panel->parent->activeSelf()) << "the free camera waits until the panel places it";
  EXPECT_TRUE(panel->move->transform().isChildOf(panel->parent->transform()));
  EXPECT_NE(panel->move->getComponent<tx::Camera>(), nullptr);
  EXPECT_TRUE(panel->move->steer);
  auto* touch = t->getComponentInChildren<TouchMove>(true);
  auto* rotate = t->getComponentInChildren<TouchRotate>(true);
  ASSERT_NE(touch, nullptr);
  ASSERT_NE(rotate, nullptr);
  // Both touch areas must drive the one free camera that the panel places, or moving and turning
  // would act on different objects.
  EXPECT_EQ(touch->cameraMove, panel->move);
  EXPECT_EQ(rotate->cameraMove, panel->move);
  ASSERT_TRUE(touch->moveJoys);
  // The stick's parent is what gets hidden, so that object's own flag is checked and not the
  // stick's.
  EXPECT_FALSE(touch->moveJoys->transform().parent()->object().activeSelf())
      << "the stick shows under a thumb";
  auto* label = panel->btnContinue->object().find("Text");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->getComponent<UIWjTextTag>(), nullptr);
  EXPECT_EQ(label->getComponent<UIWjTextTag>()->textTag, TextTag::Continue);
}

TEST_F(RaceCameraRig, APhotoTakenAndContinuedLeavesTheRaceAsItWas) {
  ASSERT_NE(rig, nullptr);
  GameView* hud = GameView::Instance.get();
  ASSERT_NE(hud, nullptr);
  // A spot well away from the origin, so a free camera left at its default position cannot pass
  // the distance check below.
  rig->transform().setPosition({4, 3, 9});
  hud->OnBtnScreenShot();
  tx::engine().frame(kStep);
  EXPECT_FALSE(rig->object().activeSelf());
  // The open panel is looked for among the active scene's roots, where only the one put up by the
  // screenshot can be.
  JieTu* panel = nullptr;
  for (const auto& root : tx::engine().activeScene()->roots())
    if (auto* p = root->getComponent<JieTu>()) panel = p;
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->move);
  EXPECT_EQ(tx::Camera::main(), panel->move->getComponent<tx::Camera>())
      << "the free camera draws the picture";
  EXPECT_NEAR(tx::Vec3::distance(panel->move->transform().position(), {4, 3, 9}), 0.0f, 1e-3f);

  // A tap on continue, through the event system.
  tx::EventSystem::get().install();
  // Taken while the panel still exists; continuing removes it, so neither the panel nor its button
  // may be used after the tap.
  const tx::Vec2 at = tx::screenCenter(*panel->btnContinue->object().getComponent<tx::RectTransform>());
  tx::EventSystem::get().pointerDown(0, at);
  tx::EventSystem::get().pointerUp(0, at);
  // The tap is handled in the first frame; the second gives the panel time to be gone before the
  // roots are searched.
  tx::engine().frame(kStep);
  tx::engine().frame(kStep);
  // This fixture installed the event system itself, so it also clears it, leaving no touch state
  // behind.
  tx::EventSystem::get().clear();
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
  EXPECT_TRUE(rig->object().activeSelf());
  EXPECT_EQ(tx::Camera::main(), rig->cam.get());
  for (const auto& root : tx::engine().activeScene()->roots())
    EXPECT_EQ(root->getComponent<JieTu>(), nullptr);
}

// The rig on the player's car of a race scene that has been set up.
class RaceCameraInRace : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_.emplace(11);
    // The menu scene runs for one frame first, so that the map list exists when the test picks
    // from it.
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    tx::engine().frame(kStep);
  }
  void TearDown() override { boot_.reset(); }
  std::optional<ContentBoot> boot_;
};

TEST_F(RaceCameraInRace, TheSetUpHandsTheRigThePlayersCarWithABonnetMountAndItsSize) {
  Map* map = MapManager::Instance->mapList.at(0).get();
  // The pick has to be in place before the load, as the race is set up before its first frame.
  MapManager::Instance->currentMap = map;
  ASSERT_TRUE(tx::engine().loadScene(raceSceneName(map->sceneId)));
  tx::engine().frame(kStep);  // the start panel sets the race up before its first frame
  GameControll* gc = GameMgr::Instance->gameControll.get();
  ASSERT_NE(gc, nullptr);
  Zelk_Camera* rig = Zelk_Camera::Instance.get();
  ASSERT_NE(rig, nullptr);
  tx::SceneObject& car = gc->playerCarControll->object();
  EXPECT_EQ(rig->playerCar.get(), &car);
  EXPECT_TRUE(rig->hoodCam);
  EXPECT_TRUE(rig->hoodCam->transform().isChildOf(car.transform()));
  auto* size = car.getComponent<Zelk_CameraConfig>();
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(rig->distance, size->distance);
  // The distance is taken over unchanged, but the height is raised by 2: a car configured with 1.5
  // puts the rig at 3.5.
  EXPECT_EQ(rig->height, size->height + 2.0f);

  // Waiting on the grid, the chase already sits behind the car at its distance.
  for (int i = 0; i < 100; ++i) tx::engine().frame(kStep);
  ASSERT_EQ(rig->cameraMode, Zelk_Camera::CameraMode::TPS) << "the saved view is the chase";
  const tx::Transform& t = car.transform();
  // Points from the car to the rig. Dropping the vertical part leaves the ground distance, which
  // is what the rig's distance means here; the height would make it longer.
  tx::Vec3 back = rig->transform().position() - t.position();
  back.y = 0;
  EXPECT_NEAR(back.length(), rig->distance, 0.05f);
  // The length alone would also fit a camera in front. With the car facing (0, 0, 1) and the rig 6
  // behind, the offset is (0, 0, -6) and the product -6; in front it would be +6.
  EXPECT_LT(back.dot(t.forward()), 0.0f);
}

}  // namespace

// The pause panel: its pages, the real-time resume countdown, the settings it saves, the camera and
// control choices, leaving the race, and the nitro page's offers and rewards.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/race/GameInfoView.h"
#include "game/race/InputSystem.h"
#include "game/race/PauseView.h"
#include "game/ui/GoodMono.h"
#include "game/vehicles/Zelk_Camera.h"
#include "tests/game/race/screens_fixture.h"

namespace {

// Opens the pause panel inside a race scene, taps its buttons and checks what follows in the
// panel, the saved settings, the clock and the neighbouring race objects. addToRace supplies those
// neighbours: the music, the nitro counter, the two steering groups and the race camera. The small
// accessors look their object up at each call, so they still hold after a test has loaded the
// scene again. Offers and rewards take two steps: a tap sends a request out, and a reply from
// outside brings the grant.
class PauseViewTest : public racetest::ScreensTest {
 protected:
  // The game's own goods table: the nitro offers are its rows 15, 16 and 17.
  std::string tables() const override { return TARVIX_ASSETS_DIR; }

  void addToRace(tx::Scene& s, tx::SceneObject& canvas) override {
    // The race music: a looping source, as the sound service's music is.
    tx::SceneObject* music = s.createObject("RaceMusic");
    auto* source = music->addComponent<tx::AudioSource>();
    // The samples are all zero, so the music is silent but still counts as playing, which the
    // resume test relies on.
    source->clip = std::make_shared<tx::AudioClip>(std::vector<int16_t>(44100 * 4, 0), 1, 44100);
    source->loop = true;
    // The HUD's nitro counter and the two steering groups.
    tx::SceneObject* info = canvas.createChild("GameInfoView");
    auto* view = info->addComponent<GameInfoView>();
    view->UIGameObject = info->createChild("UI");
    view->txtNos = view->UIGameObject->createChild("txtNos")->addComponent<tx::Text>();
    auto* input = s.createObject("InputSystem")->addComponent<InputSystem>();
    input->desktopKeys = false;
    input->aControll = s.createObject("AControll");
    input->gControll = s.createObject("GControll");
    auto* rig = s.createObject("RaceCamera")->addComponent<Zelk_Camera>();
    // Both camera tests measure against this mode: TPS must survive the label changes and give way
    // to FPS once SetCamera runs.
    rig->cameraMode = Zelk_Camera::CameraMode::TPS;
  }

  PauseView& pause() { return *PauseView::Instance; }
  tx::AudioSource& music() { return *scene().findByName("RaceMusic")->getComponent<tx::AudioSource>(); }
  SetManager& settings() { return game->settings(); }
};

TEST_F(PauseViewTest, ThePausePageStopsTheClockAndShowsTheSavedSettings) {
  // Values unlike each other, so a slider wired to the wrong volume would show up below.
  settings().SetMusicVolume(0.2f);
  settings().SetSoundVolume(0.7f);
  settings().set.SetControlType(1);
  pause().ShowPanel();
  step();
  EXPECT_EQ(tx::clock().timeScale, 0.0f);
  EXPECT_TRUE(shown(pause().imgPause.get()));
  EXPECT_FALSE(shown(pause().imgSet.get()));
  EXPECT_FALSE(shown(pause().imgNos.get()));
  EXPECT_FLOAT_EQ(pause().musicSlider->value(), 0.2f);
  EXPECT_FLOAT_EQ(pause().soundSlider->value(), 0.7f);
  EXPECT_EQ(pause().txtCamera->text(), "Chase");
  auto colour = [](const tx::Ref<tx::Button>& b) { return b->object().getComponent<tx::Image>()->color(); };
  // White marks the scheme in use, here 1 for the arrows, and the darker grey the other one.
  EXPECT_EQ(colour(pause().btnArrow), tx::Color::white());
  EXPECT_NEAR(colour(pause().btnGray).r, 0.48627451f, 1e-6f);

  // Settings and back: the sliders are what resuming saves.
  tap(*pause().btnShowSet);
  EXPECT_TRUE(shown(pause().imgSet.get()));
  EXPECT_FALSE(shown(pause().imgPause.get()));
  EXPECT_TRUE(sent("ClickBtnShowSet"));
  // New values differ from those shown at opening, so the saved volumes checked after the resume
  // can come from nothing but the sliders.
  pause().musicSlider->setValue(0.9f);
  pause().soundSlider->setValue(0.4f);
  tap(*pause().btnCloseSet);
  EXPECT_TRUE(shown(pause().imgPause.get()));
  tap(*pause().btnResume);
  EXPECT_FLOAT_EQ(settings().MusicVolume(), 0.9f);
  EXPECT_FLOAT_EQ(settings().SoundVolume(), 0.4f);
  EXPECT_TRUE(sent("ContinueGame"));
}

TEST_F(PauseViewTest, ResumingFromTheNitroPageCountsDownInRealTimeAndBringsTheMusicBack) {
  settings().SetMusicVolume(0.3f);
  // Checked beforehand, or the later claim that the music came back would prove nothing.
  ASSERT_TRUE(music().isPlaying());
  pause().ShowGetNos();
  step();
  // The pause switches the audio source off as a component, and the resume has to switch it on
  // again and leave it playing.
  EXPECT_FALSE(music().enabled());
  EXPECT_TRUE(shown(pause().imgNos.get()));
  EXPECT_FALSE(shown(pause().imgPause.get()));
  EXPECT_EQ(tx::clock().timeScale, 0.0f);

  tap(*pause().btnNosResume);
  PauseAni& ani = *pause().pauseAni;
  ASSERT_TRUE(shown(&ani));
  EXPECT_FALSE(shown(pause().imgNos.get()));
  // 3, 2, 1 for a third of a real second each, with the game clock standing still.
  EXPECT_EQ(ani.img->sprite(), ani.daosu[2]);
  run(0.34f);
  EXPECT_EQ(ani.img->sprite(), ani.daosu[1]);
  run(0.33f);
  EXPECT_EQ(ani.img->sprite(), ani.daosu[0]);
  // The game clock must stand until the last number has gone; a countdown run on game time would
  // never end here.
  EXPECT_EQ(tx::clock().timeScale, 0.0f);
  run(0.34f);

  EXPECT_FALSE(shown(&ani));
  EXPECT_FALSE(shown(pause().UIGameObject.get()));
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
  EXPECT_TRUE(music().enabled());
  EXPECT_TRUE(music().isPlaying());
  // The nitro page never showed the sliders, yet resuming saved them: they held the saved volumes.
  EXPECT_FLOAT_EQ(settings().MusicVolume(), 0.3f);
  // The test never touched this volume, so 1 is simply what it held before the pause.
  EXPECT_FLOAT_EQ(settings().SoundVolume(), 1.0f);
}

TEST_F(PauseViewTest, ChangingTheCameraChangesTheLabelAndTheSettingButNotTheRaceCamera) {
  pause().ShowPanel();
  step();
  tap(*pause().btnShowSet);
  // Two views, and both buttons wrap around: from 0 the next button gives 1 and then 0 again, and
  // the last button goes from 0 to 1 in the same way.
  struct Step {
    const tx::Ref<tx::Button>& button;
    int saved;
    const char* label;
  } steps[] = {
      {pause().btnNextCamera, 1, "Bonnet"},
      {pause().btnNextCamera, 0, "Chase"},
      {pause().btnLastCamera, 1, "Bonnet"},
      {pause().btnLastCamera, 0, "Chase"},
  };
  for (const auto& s : steps) {
    tap(*s.button);
    EXPECT_EQ(settings().CameraType(), s.saved);
    EXPECT_EQ(pause().txtCamera->text(), s.label);
    EXPECT_EQ(Zelk_Camera::Instance->cameraMode, Zelk_Camera::CameraMode::TPS);
  }
  // The next race's set-up takes the choice.
  tap(*pause().btnNextCamera);
  pause().SetCamera();
  EXPECT_EQ(Zelk_Camera::Instance->cameraMode, Zelk_Camera::CameraMode::FPS);
}

TEST_F(PauseViewTest, CameraViewNamesComeFromTheDataTextsOnceTheyAreThere) {
  EXPECT_EQ(PauseView::CameraViewName(0), "Chase");
  EXPECT_EQ(PauseView::CameraViewName(1), "Bonnet");
  // An index past the two views gives an empty name.
  EXPECT_EQ(PauseView::CameraViewName(2), "");
  TextLuangerManager::LuangeIntDictionary[PauseView::kCameraViewTextIds[1]] = "Capot";
  EXPECT_EQ(PauseView::CameraViewName(1), "Capot");
  // The dictionary is static and would carry the entry beyond this test, so it is taken out again.
  TextLuangerManager::LuangeIntDictionary.erase(PauseView::kCameraViewTextIds[1]);
}

TEST_F(PauseViewTest, TheControlSchemeIsSavedAndSwitchedAtOnce) {
  pause().ShowPanel();
  step();
  tap(*pause().btnShowSet);
  // The steering groups must follow the tap itself, without a resume: the arrows bring up
  // aControll and put gControll away, and the second tap reverses this.
  tap(*pause().btnArrow);
  EXPECT_EQ(settings().ControlType(), 1);
  EXPECT_TRUE(InputSystem::Instance->aControll->activeSelf());
  EXPECT_FALSE(InputSystem::Instance->gControll->activeSelf());
  EXPECT_EQ(pause().btnArrow->object().getComponent<tx::Image>()->color(), tx::Color::white());
  tap(*pause().btnGray);
  EXPECT_EQ(settings().ControlType(), 0);
  EXPECT_TRUE(InputSystem::Instance->gControll->activeSelf());
  EXPECT_EQ(pause().btnGray->object().getComponent<tx::Image>()->color(), tx::Color::white());
}

TEST_F(PauseViewTest, RestartLoadsTheSameRaceSceneBehindTheLoadingOverlay) {
  pause().ShowPanel();
  step();
  // Fetched before the tap and read before the next step, because that step replaces the scene the
  // overlay belongs to.
  tx::SceneObject* load = pause().Load.get();
  const int builds = raceBuilds;
  const BackPanel bp = GameMgr::bp;
  tap(*pause().btnRestart);
  EXPECT_TRUE(load->activeSelf());
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
  EXPECT_TRUE(sent("ClickBtnLoadScen"));
  step();
  EXPECT_EQ(scene().name(), racetest::kRaceScene);
  // The scene keeps its name over a restart, so the build count is what proves that it was loaded
  // anew. The back panel must not change, since a restart does not go to a menu.
  EXPECT_EQ(raceBuilds, builds + 1);
  EXPECT_EQ(GameMgr::bp, bp);
}

TEST_F(PauseViewTest, TheMenuButtonGoesToTheGarage) {
  pause().ShowPanel();
  step();
  tap(*pause().btnMenu);
  step();
  EXPECT_EQ(scene().name(), "Garage");
  // Leaving has to release the clock too, or the garage would open with time standing still.
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
}

TEST_F(PauseViewTest, FreeRewardButtonsAskForTheirKind) {
  pause().ShowPanel();
  step();
  tap(*pause().btnGetFreeNosP);
  EXPECT_EQ(GameMgr::gt, AdGetType::FreeNos);
  EXPECT_TRUE(sent("RewardFreeCoins"));
  // Asking for coins in between shows that the nitro page sets the kind itself rather than finding
  // it left over from the first tap.
  tap(*pause().btnGetFreeCoins);
  EXPECT_EQ(GameMgr::gt, AdGetType::FreeCoins);
  pause().ShowGetNos();
  step();
  tap(*pause().btnGetFreeNos);
  EXPECT_EQ(GameMgr::gt, AdGetType::FreeNos);
  const int nos = game->player().Nos();
  // The reply does not name the reward; the kind last asked for decides, here three nitro charges.
  reply("RewardFreeCoins");
  EXPECT_EQ(game->player().Nos(), nos + 3);
}

TEST_F(PauseViewTest, TheNitroOffersSellRowsFifteenToSeventeenAndShowTheNewCount) {
  // A shop of an earlier scene registered the same products; the pause widgets take them over.
  auto* shopItem = scene().createObject("ShopItem")->addComponent<GoodMono>();
  shopItem->Init(16);
  // Row 16 is already registered by the shop item, so Init has to replace that entry; the
  // dictionary check in the loop fails for the middle offer if it does not.
  pause().Init();
  GoodMono* offers[] = {pause().btnNos1.get(), pause().btnNos2.get(), pause().btnNos3.get()};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(offers[i]->Info());
    EXPECT_EQ(offers[i]->Info()->id, 15 + i);
    EXPECT_EQ(root->ProDictionary[offers[i]->GoodName()].get(), offers[i]);
    EXPECT_EQ(offers[i]->txtInfoGet->text(), std::to_string(offers[i]->Info()->nosnum));
    EXPECT_EQ(offers[i]->money->text(), offers[i]->Info()->money);
    // A real-money price stands where the diamond would.
    EXPECT_FALSE(offers[i]->imgdia->object().activeSelf());
  }
  // The discount sits on a panel of its own, so the parent of the text is what gets hidden.
  EXPECT_FALSE(offers[0]->txtdiscount->transform().parent()->object().activeSelf());  // no discount on row 15
  EXPECT_TRUE(offers[1]->txtdiscount->transform().parent()->object().activeSelf());

  pause().ShowGetNos();
  step();
  tap(*offers[1]->btnClick);
  EXPECT_TRUE(sent("RewardDiamondBuy"));
  // Read after the tap and before the reply, so the growth measured below comes from the reply
  // alone.
  const int nos = game->player().Nos();
  reply("RewardDiamondBuy");
  EXPECT_EQ(game->player().Nos(), nos + offers[1]->Info()->nosnum);
  EXPECT_EQ(GameInfoView::Instance->txtNos->text(), "X" + std::to_string(game->player().Nos()));
  EXPECT_TRUE(shopItem->object().activeSelf());  // the shop's widget was not the one that granted
}

TEST_F(PauseViewTest, TheCanvasMatchesHeightFromSixteenByNineAndWidthBelow) {
  // 1280 by 720 is exactly 16:9 and still matches height, while 1279 by 720, at about 1.776
  // against 1.778, already falls to width.
  struct Case {
    int w, h;
    float match;
  } cases[] = {{1280, 720, 1}, {1920, 1080, 1}, {2400, 1080, 1},
               {1024, 768, 0}, {1279, 720, 0},  {800, 600, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    tx::Screen::get().setSize(c.w, c.h);
    // The scene is loaded again for each size, so the canvas is built with that size in place.
    tx::engine().loadScene(racetest::kRaceScene);
    step();
    auto* scaler = PauseView::Instance->object().getComponentInParent<tx::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->matchWidthOrHeight, c.match);
  }
}

TEST_F(PauseViewTest, TheRaceScreensFindEverySpriteTheyName) {
  // The capture must exist before the load, as the messages looked for appear while the screens
  // are built. Any message that names a sprite path counts as a failure.
  tx::LogCapture log;
  tx::engine().loadScene(racetest::kRaceScene);
  step();
  for (const auto& e : log.entries()) EXPECT_EQ(e.text.find("sprites/"), std::string::npos) << e.text;
}

}  // namespace

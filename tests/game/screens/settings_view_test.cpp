// The settings panel on the menu scene, over the game's own tables and texts.
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "game/race/GuideView.h"
#include "game/vehicles/ShowroomCameras.h"
#include "tests/game/screens/shop_fixture.h"

namespace {

using shoptest::MenuScreensTest;

// Works the settings panel through its own buttons and sliders and compares three places: what the
// panel shows, what the running game does and what the preference store holds. Camera, control
// scheme and language are stored at each tap, while the volumes are heard at once but stored when
// the panel closes. The panel is opened from the garage, so the garage has to be showing before
// open() is called. Restarting rebuilds the managers on the same preference file, which separates
// a stored choice from one merely held in memory.
class SettingsTest : public MenuScreensTest {
 protected:
  // The base builds the scene first, since garage() reads an instance made there. One second is 64
  // frames of 1/64 s, run before the first tap.
  void SetUp() override {
    MenuScreensTest::SetUp();
    garage().ShowPanel();
    run(1.0f);
  }
  void open() {
    tap(*garage().btnSet);
    ASSERT_TRUE(settings().UIGameObject->activeInHierarchy());
  }
  // The tint sits on the Image beside the Button on the same object, and that is what marks a
  // choice as dimmed.
  static tx::Color colour(const tx::Ref<tx::Button>& b) { return b->getComponent<tx::Image>()->color(); }
  static std::string title() {
    // Found by its path inside the panel, so renaming Box or Title in the layout breaks the title
    // checks.
    return text(settings().UIGameObject->find("Box/Title")->getComponent<tx::Text>());
  }
};

TEST_F(SettingsTest, SteppingTheCameraForwardTwiceComesBackToTheChaseView) {
  open();
  EXPECT_EQ(text(settings().txtCamera.get()), "Chase");
  // There are two views, 0 for Chase and 1 for Bonnet, and stepping wraps both ways: 0 to 1 to 0
  // going forward, then 0 back to 1.
  tap(*settings().btnNextCamera);
  EXPECT_EQ(text(settings().txtCamera.get()), "Bonnet");
  EXPECT_EQ(prefs().getInt(Set::STR_CAMERA), 1);
  EXPECT_EQ(lastSound(), "confirm");
  tap(*settings().btnNextCamera);
  EXPECT_EQ(text(settings().txtCamera.get()), "Chase");
  EXPECT_EQ(prefs().getInt(Set::STR_CAMERA), 0);
  tap(*settings().btnLastCamera);  // back from the first wraps to the last
  EXPECT_EQ(text(settings().txtCamera.get()), "Bonnet");
}

TEST_F(SettingsTest, TheMusicSliderAtZeroSilencesAtOnceAndIsStoredOnClose) {
  open();
  tx::AudioSource* music = SoundManager::Instance->musicSource();
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(settings().musicSlider->value(), 0.5f);
  EXPECT_FLOAT_EQ(music->volume, 0.5f);
  // Dragged to the left end of its track.
  tx::RectTransform* track = settings().musicSlider->getComponent<tx::RectTransform>();
  const tx::Rect r = track->worldRect();
  // The press lands one unit inside the track so that the slider takes hold of it. The move then
  // goes 60 units past the left end, where the value must stop at 0. A frame after each event lets
  // them be handled one by one.
  tx::EventSystem::get().pointerDown(0, {r.x + 1, r.y + r.height / 2});
  step();
  tx::EventSystem::get().pointerMove(0, {r.x - 60, r.y + r.height / 2});
  step();
  tx::EventSystem::get().pointerUp(0, {r.x - 60, r.y + r.height / 2});
  step();
  EXPECT_FLOAT_EQ(settings().musicSlider->value(), 0.0f);
  EXPECT_FLOAT_EQ(music->volume, 0.0f);
  EXPECT_FLOAT_EQ(game->settings().MusicVolume(), 0.5f);  // nothing stored while the panel is open
  EXPECT_FLOAT_EQ(prefs().getFloat(Set::STR_MUSIC_VOLUME, 0.5f), 0.5f);

  // Unlike the variant without notification used further down, this one tells the listeners, so
  // the button sound's volume follows straight away.
  settings().soundSlider->setValue(0.25f);
  EXPECT_FLOAT_EQ(SoundManager::Instance->buttonSource()->volume, 0.25f);

  tap(*settings().btnClose);
  EXPECT_FALSE(settings().UIGameObject->activeInHierarchy());
  // The fallback of -1 lies outside the slider's range, so reading 0 proves that a zero was really
  // written and not merely defaulted.
  EXPECT_FLOAT_EQ(prefs().getFloat(Set::STR_MUSIC_VOLUME, -1), 0.0f);
  EXPECT_FLOAT_EQ(prefs().getFloat(Set::STR_SOUND_VOLUME, -1), 0.25f);
  EXPECT_TRUE(sent("CloseSetting"));

  // Moves the handle alone, leaving the music untouched. Opening must then bring it back to the
  // stored 0, which shows that a stored zero is respected as a real setting.
  settings().musicSlider->setValueWithoutNotify(0.8f);
  open();
  EXPECT_FLOAT_EQ(settings().musicSlider->value(), 0.0f);
  EXPECT_FLOAT_EQ(music->volume, 0.0f);
}

TEST_F(SettingsTest, TheArrowSchemeDimsTheTiltButtonAndIsStored) {
  open();
  // White marks the scheme in use. Tilt is stored as 0 and the arrows as 1, and choosing one dims
  // the other.
  EXPECT_EQ(colour(settings().btnGray), tx::Color::white());
  EXPECT_EQ(colour(settings().btnArrow), settings().black);
  tap(*settings().btnArrow);
  EXPECT_EQ(colour(settings().btnArrow), tx::Color::white());
  EXPECT_EQ(colour(settings().btnGray), (tx::Color{0.4862745f, 0.4862745f, 0.4862745f, 1}));
  EXPECT_EQ(prefs().getInt(Set::STR_CONTROL), 1);
  tap(*settings().btnGray);
  EXPECT_EQ(colour(settings().btnArrow), settings().black);
  EXPECT_EQ(prefs().getInt(Set::STR_CONTROL), 0);
}

TEST_F(SettingsTest, CloseLetsTheGarageCameraWanderAgain) {
  open();
  EXPECT_FALSE(garage().dragCamera->CanWander());
  // A large value put in by hand, so that finding a small one after the close shows it was reset.
  garage().dragCamera->time = 5;
  press("back");  // the phone's back key closes the panel
  EXPECT_FALSE(settings().UIGameObject->activeInHierarchy());
  EXPECT_TRUE(garage().dragCamera->CanWander());
  // Not compared with zero, because press() runs two frames, 2/64 or about 0.03 s, in which the
  // clock may already have moved on.
  EXPECT_LT(garage().dragCamera->time, 0.1f);
  EXPECT_TRUE(shown(garage().UIGameObject.get()));  // the same key did not also leave the garage
}

TEST_F(SettingsTest, TheLanguageRowReTextsAtOnceAndIsKeptAcrossARestart) {
  open();
  EXPECT_EQ(text(settings().txtLanguage.get()), "English");
  EXPECT_EQ(title(), "Settings");
  tap(*settings().btnNextLanguage);
  EXPECT_EQ(text(settings().txtLanguage.get()), "中文");
  EXPECT_EQ(title(), "设置");
  EXPECT_EQ(text(settings().txtCamera.get()), "跟随视角");
  EXPECT_EQ(prefs().getInt(Set::STR_LANGUAGE), 1);
  // The other screens follow as well: every interface text the garage shows.
  const auto garageTexts = garage().UIGameObject->getComponentsInChildren<UIWjTextTag>();
  // Without this an empty list would let the loop below pass with nothing compared.
  ASSERT_FALSE(garageTexts.empty());
  for (const UIWjTextTag* t : garageTexts)
    EXPECT_EQ(text(t->getComponent<tx::Text>()), *TextLuangerManager::GetStringByTag(t->Tag()))
        << t->object().name;
  // Two steps back from 1 go to 0, English, and then wrap to 9, the last of the ten.
  tap(*settings().btnLastLanguage);
  tap(*settings().btnLastLanguage);  // back past English to the last language
  EXPECT_EQ(text(settings().txtLanguage.get()), "한국어");
  EXPECT_EQ(title(), *TextLuangerManager::GetStringByTag(TextTag::Setting));
  EXPECT_EQ(prefs().getInt(Set::STR_LANGUAGE), 9);

  // The language now has to come from the preference file, as the managers are built anew.
  restart();
  EXPECT_EQ(game->settings().Language(), 9);
  garage().ShowPanel();
  run(1.0f);
  // A second visit to the garage opens the day's sign-in over it.
  ASSERT_TRUE(shown(sign().panel.get()));
  // The sign-in lies over the garage, so it is closed before the settings button is tapped.
  tap(*sign().btnClose);
  open();
  EXPECT_EQ(text(settings().txtLanguage.get()), "한국어");
  EXPECT_EQ(title(), "설정");
}

TEST_F(SettingsTest, EveryLanguageHasItsOwnName) {
  open();
  std::vector<std::string> seen;
  // Each name is read before stepping on, so the list starts with English and the tenth tap wraps
  // round to it again. Comparing the whole list also fixes the order and rules out duplicates.
  for (int i = 0; i < LanguageTypeCount; ++i) {
    seen.push_back(text(settings().txtLanguage.get()));
    tap(*settings().btnNextLanguage);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"English", "中文", "Français", "Español", "Português", "Deutsch",
                                            "Русский", "العربية", "日本語", "한국어"}));
  EXPECT_EQ(text(settings().txtLanguage.get()), "English");
}

TEST_F(SettingsTest, TutorialClosesThePanelStoringTheVolumesAndDrivesTheTutorialAgain) {
  // A stand-in for the tutorial race: the panel only needs to reach it.
  tx::engine().registerScene(GuideView::kGuideScene, [](tx::Scene& s) { s.createObject("GuideStandIn"); });
  // Marks the tutorial as already done, so the button is shown to start it again even then.
  PlayerManager::Instance->SetGuideEd(true);
  open();
  settings().soundSlider->setValue(0.25f);
  ASSERT_TRUE(settings().btnTutorial);
  tap(*settings().btnTutorial);
  EXPECT_FALSE(settings().UIGameObject->activeInHierarchy());
  EXPECT_FLOAT_EQ(prefs().getFloat(Set::STR_SOUND_VOLUME, -1), 0.25f);
  EXPECT_TRUE(sent("CloseSetting"));
  EXPECT_TRUE(sent("LoadGuide"));
  // The new scene is looked for one frame after the tap that asked for it.
  step();
  ASSERT_TRUE(tx::engine().activeScene());
  EXPECT_EQ(tx::engine().activeScene()->name(), GuideView::kGuideScene);
}

}  // namespace

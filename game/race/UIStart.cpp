/*
 * Drives the opening of a race as one coroutine with fixed waits. onStart fills the map card,
 * hides the race displays, calls GamePlay's StartGame and then starts its own, which plays the
 * fly-over, swaps cameras in the dark, counts down and calls GameStart. Fades are awaited when the
 * next step needs a black picture and started alongside when the count goes on under them; they
 * share one image, so two must not overlap. Missing scene parts are logged or skipped, and the
 * timeline goes on.
 */
#include "game/race/UIStart.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/CameraLookScene.h"
#include "game/race/CameraStartAni.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/Level.h"
#include "game/shell/SoundManager.h"
#include "game/ui/UIAnimation.h"
#include "game/vehicles/Zelk_Camera.h"

namespace {

// Summed frame times land a hair short of a round length; this much short still counts as there.
constexpr float kTimeSlack = 1e-4f;

void bindDataText(const tx::Ref<tx::Text>& text, int key) {
  if (!text) return;
  // A second call on the same text reuses its binding, so the text does not end up with two.
  auto* binding = text->getComponent<UIWjTextInt>();
  if (!binding) binding = text->object().addComponent<UIWjTextInt>();
  binding->Init(key);
  // Texted now, so the first picture already reads right; the binding re-texts on a language change.
  TextLuangerManager::RegisterTextAndUpdate(binding);
}

void play(const char* clip) {
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio(clip);
}

// Switching this camera off also hides the UIFollowTarget labels, which test it every late frame.
void raceCameraOff() {
  if (Zelk_Camera::Instance && Zelk_Camera::Instance->cam) Zelk_Camera::Instance->cam->setEnabled(false);
}

}  // namespace

void UIStart::onStart() {
  if (Map* map = MapManager::Instance ? MapManager::Instance->currentMap : nullptr) {
    bindDataText(txtName, map->level_name);
    bindDataText(txtDesc, map->des);
    if (txtPrice) txtPrice->setText(std::to_string(map->award[2]));
  } else {
    tx::Log::error("UIStart: no current map; the map card stays empty");
  }
  if (GameInfoView::Instance && GameInfoView::Instance->UIGameObject)
    GameInfoView::Instance->UIGameObject->setActive(false);
  if (GameView::Instance) GameView::Instance->Hide();
  if (GamePlay::Instance)
    GamePlay::Instance->StartGame();
  else
    tx::Log::error("UIStart: the scene has no race root");
  startRoutine(StartGame(), "StartGame");
}

void UIStart::SlidePanels(float x, float step) const {
  UIAnimation* tweens = UIAnimation::Instance.get();
  if (!tweens) {
    tx::Log::error("UIStart: the scene has no UIAnimation; the map card does not move");
    return;
  }
  const tx::Ref<tx::RectTransform>* panels[] = {&img0, &img1, &img2};
  for (int i = 0; i < 3; ++i) {
    const tx::Ref<tx::RectTransform>& panel = *panels[i];
    if (!panel) continue;
    const tx::Vec3 from = panel->transform().localPosition();
    // Starts are staggered by index: with a step of 0.3 the panels wait 0, 0.3 and 0.6 s, so the
    // last comes to rest 0.9 s after the call.
    tweens->TransfromPosition(panel, from, {x, from.y, from.z}, kSlideTime, step * static_cast<float>(i));
  }
}

void UIStart::ShowNumber(size_t index) const {
  play(MusicName::go1);
  for (size_t i = 0; i < fonts.size() && i < 3; ++i)
    if (fonts[i]) fonts[i]->setActive(i == index);
}

tx::Routine UIStart::StartGame() {
  // 1. The fly-over.
  const tx::Ref<GamePlay> race = GamePlay::Instance;
  CameraLookScene* look = race ? race->cls.get() : nullptr;
  if (look)
    look->startRoutine(look->LookScene(), "LookScene");
  else
    tx::Log::error("UIStart: no fly-over camera");
  // Without a fly-over camera the default timer still gives the wait below a length.
  const float pathLength = look ? look->current.timer : CameraLookSceneAniTran{}.timer;
  co_await tx::nextFrame();

  // 2. The map card slides in while the camera flies.
  const float restX = infoPos ? infoPos->transform().localPosition().x : 0.0f;
  if (infoPos) SlidePanels(restX, kSlideInStep);
  co_await tx::seconds(pathLength);

  // 3. Dip to black.
  startRoutine(ImageAlphaa(), "ImageAlphaa");
  // Equals kFadeTime, the first half of ImageAlphaa, so the camera swap below falls on the black
  // moment between the two halves.
  co_await tx::seconds(kDipWait);

  // 4. In the dark: the grid camera takes over, the card leaves, "3".
  if (CameraLookScene* fly = race ? race->cls.get() : nullptr) {
    if (fly->cameraTran) fly->cameraTran->object().setActive(false);
    tx::engine().destroy(&fly->object());
  }
  if (race) race->StarGame();
  if (race && race->csa) fonts = race->csa->fonts;
  if (infoPos) SlidePanels(restX - kSlideOut, kSlideOutStep);
  raceCameraOff();
  ShowNumber(0);
  co_await tx::seconds(kCountTime);

  // 5.-6. "2".
  co_await ImageAlpha();
  // ImageAlpha was awaited, so the number changes under black, while this fade runs beside the
  // count. Its 0.3 s end well inside the 1.5 s wait, before the next ImageAlpha writes to the same
  // image.
  startRoutine(ImageAlphaBlack(), "ImageAlphaBlack");
  ShowNumber(1);
  co_await tx::seconds(kCountTime);

  // 7.-8. "1", with the engines.
  co_await ImageAlpha();
  startRoutine(ImageAlphaBlack(), "ImageAlphaBlack");
  ShowNumber(2);
  if (SoundManager::Instance) SoundManager::Instance->PlayAudioUninterrupted(MusicName::engine);
  co_await tx::seconds(kCountTime);

  // 9.-10. The green light.
  co_await ImageAlpha();
  startRoutine(ImageAlphaBlack(), "ImageAlphaBlack");
  if (GameMgr::Instance)
    GameMgr::Instance->GameStart();
  else
    tx::Log::error("UIStart: no race manager at the green light");
  play(MusicName::go4);
  for (const auto& number : fonts)
    if (number) tx::engine().destroy(number.get());
  fonts.clear();
  co_await tx::seconds(kAfterGo);

  // 11. Done.
  Level* level = race ? race->currentLevel.get() : nullptr;
  if (level && level->fireStartPos) level->fireStartPos->setActive(false);
  tx::engine().destroy(&object());
}

tx::Routine UIStart::Fade(float from, float to, float duration) {
  // With no image a fade takes no time, so an awaited ImageAlpha falls straight through and that
  // countdown step is 0.5 s shorter.
  if (!image) co_return;
  const tx::Color clear{0, 0, 0, from}, dark{0, 0, 0, to};
  float t = 0.0f;
  // With a duration of 0.5, a sum of 0.49995 already counts as the end; without the slack the fade
  // would run one frame more.
  while (t + kTimeSlack < duration) {
    t += tx::clock().deltaTime;
    // The last frame writes the end colour exactly.
    const float progress = t + kTimeSlack >= duration ? 1.0f : t / duration;
    // Tested again each frame, as the image may be destroyed while the routine waits.
    if (image) image->setColor(tx::Color::lerp(clear, dark, progress));
    co_await tx::nextFrame();
  }
}

tx::Routine UIStart::ImageAlpha() { return Fade(0.0f, 1.0f, kFadeTime); }

tx::Routine UIStart::ImageAlphaBlack() { return Fade(1.0f, 0.0f, kUnfadeTime); }

tx::Routine UIStart::ImageAlphaa() {
  co_await Fade(0.0f, 1.0f, kFadeTime);
  co_await Fade(1.0f, 0.0f, kFadeTime);
}

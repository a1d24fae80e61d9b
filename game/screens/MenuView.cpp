/*
 * Runs the title screen and decides which screen the player lands on when its scene starts. On
 * creation it wires the buttons and sets up the message window and daily sign-in; on start it
 * either shows itself or, depending on GameMgr::bp, hides and opens the garage or the level map a
 * frame later. Play leads to the garage, with a detour through the guide offer for players who
 * have not done the guide. Desktop keys go through the same button clicks, and are held back while
 * a dialog covers the title.
 */
#include "game/screens/MenuView.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GuideView.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/screens/SidePanels.h"
#include "game/screens/Sign.h"
#include "game/shell/ConsentUI.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UiSound.h"

namespace {

// Starting and stopping the unlock under one name lets LockPlay replace a wait that is still
// running.
constexpr const char* kUnlockRoutine = "UnlockPlay";

// A missing object counts as hidden, so callers may use the object without a null test once this
// returns true.
bool shown(const tx::Ref<tx::SceneObject>& obj) { return obj && obj->activeInHierarchy(); }

// A key press is a tap on the button: only when it is on screen and clickable.
void press(const tx::Ref<tx::Button>& btn) {
  // Going through interactable() makes the Play lock hold for the key as well as for taps.
  if (btn && btn->object().activeInHierarchy() && btn->interactable()) btn->onClick.invoke();
}

}  // namespace

void MenuView::onCreate() {
  PanelBase<MenuView>::onCreate();
  // The text components of the previous scene are gone with it.
  TextLuangerManager::Clear();

  // The handlers keep this reference and test it before each call, so a click that finds the menu
  // gone does nothing.
  tx::Ref<MenuView> self(this);
  auto bind = [&](const tx::Ref<tx::Button>& btn, void (MenuView::*handler)()) {
    RegisterBtn(btn, RegisterNull([self, handler] {
                  if (self) (self.get()->*handler)();
                }));
  };
  bind(btnMore, &MenuView::OnBtnMoreClick);
  bind(btnExit, &MenuView::OnBtnExitClick);
  bind(btnOpenWeb, &MenuView::OnBtnOpenWebClick);
  for (auto [btn, i] : {std::pair{btnGame1, 1}, std::pair{btnGame2, 2}})
    RegisterBtn(btn, RegisterNum([self](int n) {
                  if (self) self->OnBtnGameClick(n);
                }),
                i);
  bind(btnPlay, &MenuView::OnBtnPlayClick);
  // Play stays locked from creation until the UnlockPlay started in onStart has waited out
  // PlayLockSeconds.
  if (btnPlay) btnPlay->setInteractable(false);
  bind(btnGuideYes, &MenuView::OnBtnGuideYesClick);
  bind(btnGuideNo, &MenuView::OnBtnGuideNoClick);
  if (guideOffer) guideOffer->setActive(false);

  if (messageWindow)
    messageWindow->Init();
  else
    tx::Log::warning("MenuView: the scene has no message window");
  if (sign)
    sign->Init();
  else
    tx::Log::warning("MenuView: the scene has no daily sign-in");

  AdaptCanvas();
}

void MenuView::onStart() {
  if (GameContext::gameContext) GameContext::gameContext->gameConfig.Reset();
  ShowPanel();
  startRoutine(UnlockPlay(), kUnlockRoutine);
}

void MenuView::onFrame() {
  const tx::Screen& screen = tx::Screen::get();
  if (screen.width() != adaptedWidth_ || screen.height() != adaptedHeight_)
    AdaptCanvas();  // a resized window
  ReadKeys();
}

// --- showing ----------------------------------------------------------------------------------------

void MenuView::ShowPanel() {
  tx::clock().timeScale = 1.0f;
  switch (GameMgr::bp) {
    case BackPanel::Normal:
      Show();
      // If the title shows in frame 120, keys pressed in frame 120 are ignored and those of frame
      // 121 count.
      shownFrame_ = tx::clock().frameCount;
      break;
    case BackPanel::NextCar:
      HidePanel();
      // The roster moves on before the garage opens, which happens a frame later.
      if (CarManager::Instance)
        CarManager::Instance->GetNextCar();
      else
        tx::Log::warning("MenuView: there is no car roster to move to the next car");
      startRoutine(OpenNextFrame(false));
      break;
    case BackPanel::Cars:
    case BackPanel::CarUP:
    case BackPanel::Gift:
      HidePanel();
      startRoutine(OpenNextFrame(false));
      break;
    case BackPanel::Map:
      HidePanel();
      startRoutine(OpenNextFrame(true));
      break;
    default:
      // A marker this menu does not know opens nothing.
      HidePanel();
      tx::Log::warning("MenuView: return panel " + std::to_string(static_cast<int>(GameMgr::bp)) +
                       " opens nothing");
      break;
  }
  // Reached for each return panel, including an unknown one that opens nothing.
  GameManager::GameStart();
}

void MenuView::HidePanel() { Hide(); }

tx::Routine MenuView::OpenNextFrame(bool map) {
  // The panel instances are looked up after this wait, so one registered later in the starting
  // frame is still found.
  co_await tx::nextFrame();
  if (map) {
    if (MapView::Instance)
      MapView::Instance->ShowPanel();
    else
      tx::Log::warning("MenuView: there is no level map to open");
  } else if (CarsView::Instance) {
    CarsView::Instance->ShowPanel();
  } else {
    tx::Log::warning("MenuView: there is no garage to open");
  }
}

void MenuView::AdaptCanvas() {
  const tx::Screen& screen = tx::Screen::get();
  // Stored before the scaler is looked up: without a scaler, onFrame then warns once per window
  // size instead of every frame.
  adaptedWidth_ = screen.width();
  adaptedHeight_ = screen.height();
  tx::Transform* parent = transform().parent();
  tx::CanvasScaler* scaler = parent ? parent->object().getComponent<tx::CanvasScaler>() : nullptr;
  if (!scaler) {
    tx::Log::warning("MenuView: the panel's parent has no canvas scaler to adapt");
    return;
  }
  // The casts keep the fraction: 1920 by 1080 gives about 1.78, where whole-number division would
  // give 1. A ratio equal to WideAspect counts as wide.
  const float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
  scaler->matchWidthOrHeight = aspect >= WideAspect ? 1.0f : 0.0f;
}

// --- buttons --------------------------------------------------------------------------------------

void MenuView::LockPlay() {
  if (btnPlay) btnPlay->setInteractable(false);
  stopRoutine(kUnlockRoutine);  // an earlier unlock must not cut this lock short
  startRoutine(UnlockPlay(), kUnlockRoutine);
}

tx::Routine MenuView::UnlockPlay() {
  // onStart runs this routine without LockPlay, so it does its own locking.
  if (btnPlay) btnPlay->setInteractable(false);
  co_await tx::seconds(PlayLockSeconds);
  if (btnPlay) btnPlay->setInteractable(true);
}

void MenuView::OnBtnPlayClick() {
  // Locking comes first, so a quick second tap cannot open the garage or the offer twice.
  LockPlay();
  PlayUiSound(MusicName::start);
  // Without player data the guide counts as done; without an offer object the test below fails
  // too. Both cases go straight to the garage.
  const bool guided = !PlayerManager::Instance || PlayerManager::Instance->GuideEd();
  if (!guided && guideOffer) {
    guideOffer->setActive(true);
    return;
  }
  OpenGarage();
}

void MenuView::OpenGarage() {
  HidePanel();
  if (CarsView::Instance)
    CarsView::Instance->ShowPanel();
  else
    tx::Log::warning("MenuView: there is no garage to open");
  SendMsgAndroidUtil::Instance()->LoadScene("Garbage");
}

bool MenuView::GuideOfferShown() const { return shown(guideOffer); }

void MenuView::OnBtnGuideYesClick() {
  // Ignores a click once the offer has closed, and guarantees that guideOffer exists below.
  if (!GuideOfferShown()) return;
  PlayUiSound(MusicName::click);
  guideOffer->setActive(false);
  // The scene message goes out only if the load was accepted; otherwise the title stays, with the
  // offer closed.
  if (!tx::engine().loadScene(GuideView::kGuideScene)) return;  // logged by the engine
  SendMsgAndroidUtil::Instance()->LoadScene(GuideView::kGuideScene);
}

// Declining records nothing here, so while GuideEd() stays false the next Play makes the offer
// again.
void MenuView::OnBtnGuideNoClick() {
  if (!GuideOfferShown()) return;
  PlayUiSound(MusicName::click);
  guideOffer->setActive(false);
  OpenGarage();
}

void MenuView::OnBtnMoreClick() {
  if (ShareView::Instance)
    ShareView::Instance->ShowPanelAndMore();
  else
    tx::Log::warning("MenuView: there is no more-games panel");
  PlayUiSound(MusicName::click);
}

void MenuView::OnBtnExitClick() {
  PlayUiSound(MusicName::click);
  // The callback captures nothing and looks for the quit panel when it runs, not when Exit is
  // clicked.
  GameManager::ExitGame([] {
    if (ShareView::Instance)
      ShareView::Instance->ShowPanel();
    else
      tx::Log::warning("MenuView: there is no quit panel");
  });
}

void MenuView::OnBtnGameClick(int i) {
  // Buttons count from 1 and the array from 0: button 2 opens SiblingGames[1], and other numbers
  // would read outside the pair.
  if (i != 1 && i != 2) return;
  PlayUiSound(MusicName::click);
  GameManager::OpenDownload(SiblingGames[i - 1]);
}

void MenuView::OnBtnOpenWebClick() {
  PlayUiSound(MusicName::click);
  const std::string& url = GameSettings::privacyUrl;
  if (url == GameSettings::PlaceholderPrivacyUrl)
    tx::Log::warning("privacy link opens the placeholder address; set GameSettings::privacyUrl");
  auto opened = tx::Platform::get().peer().openURL(url);
  if (!opened) tx::Log::error("privacy page not opened: " + opened.error);
}

// --- desktop keys -------------------------------------------------------------------------------------

bool MenuView::OverlayOpen() const {
  // Any one of these overlays is enough to stop ReadKeys, so Enter cannot press Play underneath a
  // dialog.
  if (GuideOfferShown()) return true;
  if (ShareView::Instance && shown(ShareView::Instance->UIGameObject)) return true;
  if (MessageWindow* w = MessageWindow::Instance.get())
    if (w->object().activeInHierarchy() && (shown(w->tanchang) || shown(w->Props))) return true;
  return ConsentUI::consentUI && shown(ConsentUI::consentUI->consentObj);
}

void MenuView::ReadKeys() {
  if (!shown(UIGameObject)) return;
  const tx::Input& in = tx::Input::get();
  const bool back = in.keyDown(tx::keys::Back) || in.keyDown(tx::keys::Pause);
  const bool play = in.keyDown(kPlayKey);
  // The press that brought the title back (the garage's Back) is not the title's own.
  if (!(back || play) || tx::clock().frameCount == shownFrame_ || OverlayOpen()) return;
  // Back wins when both keys go down in the same frame.
  if (back)
    press(btnExit);
  else
    press(btnPlay);
}

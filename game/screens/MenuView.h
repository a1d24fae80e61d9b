#pragma once
#include <cstdint>

#include "engine/core/Routine.h"
#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Text;
}  // namespace tx
class MessageWindow;
class Sign;

// The title screen and the menu scene's entry point: opens the panel the last race asked for
// (GameMgr::bp), and leads to the garage, more games, exit and the privacy page. While the title
// shows it also reads the desktop keys: Enter presses Play, Escape/Backspace (the phone's back key)
// press Exit, which asks whether to quit (each only when no dialog lies over the title). Until the
// tutorial has been driven (PlayerManager::GuideEd), Play first offers it: yes loads the tutorial
// race, no opens the garage, and the next start offers it again.
class MenuView : public PanelBase<MenuView> {
  TX_COMPONENT(MenuView)
 public:
  tx::Ref<tx::Button> btnPlay, btnMore, btnExit, btnOpenWeb, btnGame1, btnGame2;
  tx::Ref<tx::Text> txtTapToPlay;
  tx::Ref<MessageWindow> messageWindow;
  tx::Ref<Sign> sign;
  // The tutorial offer over the title: its face, question and answers.
  tx::Ref<tx::SceneObject> guideOffer;
  tx::Ref<tx::Text> txtGuideOffer;
  tx::Ref<tx::Button> btnGuideYes, btnGuideNo;

  // Play waits this long after the screen starts and after each press.
  static constexpr float PlayLockSeconds = 1.0f;
  // Width over height from which the canvas matches height (16:9 and wider).
  static constexpr float WideAspect = 1.7777778f;
  // The key that presses Play; the desktop client names Return and keypad Enter so.
  static constexpr const char* kPlayKey = "enter";

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  void ShowPanel();
  void HidePanel();
  void OnBtnPlayClick();
  void OnBtnMoreClick();
  void OnBtnExitClick();
  void OnBtnGameClick(int i);
  void OnBtnOpenWebClick();
  void OnBtnGuideYesClick();
  void OnBtnGuideNoClick();
  // The tutorial offer is on screen.
  bool GuideOfferShown() const;

  // Sets the menu canvas to match height on screens of WideAspect and wider, width otherwise.
  void AdaptCanvas();

 private:
  void LockPlay();
  // Leaves the title for the garage, as Play does once the tutorial is done.
  void OpenGarage();
  void ReadKeys();
  bool OverlayOpen() const;
  tx::Routine UnlockPlay();
  // Opens the garage (or, with `map`, the level map) at the next frame.
  tx::Routine OpenNextFrame(bool map);

  uint64_t shownFrame_ = 0;                   // the frame the title last appeared in
  int adaptedWidth_ = 0, adaptedHeight_ = 0;  // the screen AdaptCanvas last matched
};

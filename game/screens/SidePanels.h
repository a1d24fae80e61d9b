#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace tx

// The sibling applications the cross-promotion buttons open the store pages of, in promotion order
// (the title's and the quit panel's game 1 and 2 are the first two; the promotion panel's index picks).
inline constexpr const char* SiblingGames[] = {"com.pelvorn.marlix", "com.pelvorn.quenta",
                                               "com.pelvorn.dovrel"};
inline constexpr int SiblingGameCount = static_cast<int>(std::size(SiblingGames));

// The quit and more-games panel: QUIT asks with yes and no (yes ends the application), MORE only
// shows the sibling games. While it is shown the back key (Escape/Backspace) answers no.
class ShareView : public PanelBase<ShareView> {
  TX_COMPONENT(ShareView)
 public:
  static constexpr const char* QuitTitle = "QUIT";
  static constexpr const char* MoreTitle = "MORE";

  tx::Ref<tx::Button> btnGame1, btnGame2, btnClose, btnYes, btnNo;
  tx::Ref<tx::Text> txtTitle;
  tx::Ref<tx::Text> txtQuestion;  // the quit question, shown with yes and no (optional)

  void onCreate() override;
  void onFrame() override;
  void ShowPanel();
  void ShowPanelAndMore();
  void HidePanel();
  // Ends the application: the frame loop stops after this frame and the run exits with status 0.
  void OnBtnYesClick();

 private:
  void Open(bool quit);
  uint64_t shownFrame_ = 0;  // the frame the panel last opened in
};

// The cross-promotion panel for the sibling game `index`. The garage reports its opening to the
// Android side (ShowPanel); the game itself never shows it.
class PopularizeView : public PanelBase<PopularizeView> {
  TX_COMPONENT(PopularizeView)
 public:
  tx::Ref<tx::Button> btnClose, btnGame3;
  tx::Ref<tx::Text> txtTgName;
  tx::Ref<tx::Image> TGIcon, TGXc;
  int index = 0;
  // Per sibling game, in SiblingGames order: icon, promotion picture, name.
  std::vector<std::shared_ptr<tx::Sprite>> icons, xcs;
  std::vector<std::string> tgNane;

  // Binds the buttons and puts the picture and name of sibling `index` on the panel.
  void onCreate() override;
  // Reports the opening ("OpenMap"); the panel stays as it was.
  void ShowPanel();
  // The framework's hide, then "click".
  void Hide() override;
  // Opens the store page of sibling `index`; any other index opens nothing.
  void OnBtnGameClick();
};

// The rating prompt, made from its template on the first purchase of a car better than class C. Either
// button closes it; rate also opens the game's store page.
class RatePanel : public tx::Component {
  TX_COMPONENT(RatePanel)
 public:
  tx::Ref<tx::Button> btnRate, btnCanel;
  void onCreate() override;
};

// The garage's lottery strip: ten diamonds (or a free chance) spin eight prizes under a marker.
class Bonus : public tx::Component {
  TX_COMPONENT(Bonus)
 public:
  static constexpr int kPrice = 10;  // diamonds for one run
  static constexpr float kMinX = -742;

  static inline tx::Ref<Bonus> Instance;

  tx::Ref<tx::SceneObject> UiGameObject;
  tx::Ref<tx::SceneObject> carviewBottom;
  std::vector<tx::Ref<tx::Button>> btnActives;
  std::vector<tx::Ref<tx::Image>> imgBonus;  // the eight prizes, in prize order
  tx::Ref<tx::Button> btnStart;
  tx::Ref<tx::Image> check;
  // Speed over the run (0..1 of its time): a quick start, then slowing to a stop.
  tx::AnimationCurve ac{{0.0f, 0.0f}, {0.12f, 1.0f}, {0.55f, 0.55f}, {1.0f, 0.0f}};
  bool isStart = false;

  bool IsOK() const { return !isStart; }

  void onCreate() override;
  void Show();
  void Hide();
  void OnBtnStartClick();
  // Also the free chance; a run already under way is left alone.
  void StartBonus();
  // The prize image nearest the marker (the earlier one on a tie), -1 when there is none.
  int NearestToMarker() const;

 private:
  tx::Routine Strip();
  void Award();
  float minx = 0;
};

#pragma once
#include <string>

#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace tx
class ColorAAni;
class RankAni;

// The race info overlay: rank, lap, clock, speed, nitro gauge and counters, the wrong-way sign and the
// mode's notices. The controller and the modes write most labels directly.
class GameInfoView : public PanelBase<GameInfoView> {
  TX_COMPONENT(GameInfoView)
 public:
  tx::Ref<tx::Image> imgFuel;     // nitro gauge
  tx::Ref<tx::Image> imgNostime;  // big-boost bar
  tx::Ref<tx::Image> imgNixing;   // wrong-way sign
  tx::Ref<tx::Text> txtNos;       // "X" + charges
  tx::Ref<tx::Text> txtCurrentSpeed;
  tx::Ref<tx::Text> txtCarsNum;  // "/" + cars
  tx::Ref<tx::Text> txtRank;
  tx::Ref<tx::Text> txtLap;
  tx::Ref<tx::Text> txtLapNum;               // "/" + laps
  tx::Ref<tx::Text> txtNexteltminationTime;  // inside the knock-out box, its parent
  tx::Ref<tx::Text> txtPlayerOutTime;
  tx::Ref<tx::Text> txtOut;
  tx::Ref<tx::Text> txtMinute, txtSecond, txtMilliSecond;
  tx::Ref<tx::Text> txtOneStar;  // target time of the time-limit mode
  tx::Ref<tx::RectTransform> rankAniPos;
  tx::Ref<tx::Button> btnUseFull;  // big nitro
  tx::Ref<ColorAAni> FullAAni;
  bool show = false;
  tx::Ref<RankAni> rankAni;
  bool isInstance = false;

  using PanelCore::Show;  // the framework's Show(): only activates the widget tree
  // Binds the big-nitro button and writes the lap and car counters; the controller calls it once a race.
  void Show(int lap, int carNum, int lapNum);
  // The time-limit target as minutes, seconds and hundredths: 95.5 reads "01:35:50".
  void ShowLimitTime(float time);
  // Removes the elimination's widgets: the knock-out box, the warning number and the OUT notice.
  void DestroySomeThing();
  // The wrong-way sign blinks (with the sound "wrong") until HideNiXing; it goes off within 0.5 s.
  void ShowNiXing();
  void HideNiXing();
  void ShowtxtOut(const std::string& str);
  void ShowPlayerOutTime(const std::string& str);
  // The rank pop-up; one live copy of the template, restarted on every change.
  void ShowRankChange(int rank);

  tx::Routine Nixing();
  tx::Routine HideOut();
};

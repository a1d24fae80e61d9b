#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vec.h"
#include "game/race/RaceRecords.h"
#include "game/ui/CustomAnimation.h"
#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace tx
class MessageWindow;

// One row of the results table.
class OverRankInfo : public tx::Component {
  TX_COMPONENT(OverRankInfo)
 public:
  tx::Ref<tx::Image> img;  // row background
  tx::Ref<tx::Text> rank, playername, carname, time;
  tx::Ref<tx::Image> carrate;                   // class badge
  std::vector<std::shared_ptr<tx::Sprite>> sp;  // badges by CarLevel

  void Show(const OverRankInfoArgs& args);
};

// One lap row of the player.
class OverLapInfo : public tx::Component {
  TX_COMPONENT(OverLapInfo)
 public:
  tx::Ref<tx::Text> lap, time, useNosAndCrash;

  void Show(const LapdateArgs& args);
};

// The win or lose banner: grows and fades along its curves, then runs OnComplete.
class SettleAni : public CustomAnimation {
  TX_COMPONENT(SettleAni)
 public:
  tx::AnimationCurve scaleAc, alphaAc;
  tx::Ref<tx::Image> img;
  tx::Color ctemp = tx::Color::white();
  std::function<void()> OnComplete;

  void onFrame() override;
  void ShowAni() override;
  void HideAni() override;
};

// The results panel: stars, the ranking table, the player's laps, the time against the best, the coin
// awards paid and presented, the double-reward offer, and run again or continue to the level map.
class OverView : public PanelBase<OverView> {
  TX_COMPONENT(OverView)
 public:
  tx::Ref<MessageWindow> messageWindow;
  tx::Ref<tx::SceneObject> Reward;  // double-reward panel template
  tx::Ref<tx::SceneObject> Prize;
  tx::Ref<tx::Button> btnRunAgain, btnGetFreeCoins, btnContinue;
  tx::Ref<tx::Text> txtRank, txtTime, txtFirstPass, txtToatl, txtRecord, txtBestTime, txttime;
  tx::Ref<tx::Text> txtAllRecond, txtFirstPassPrize, txtStarPrize, txtRecondPrize, txtForStar;
  tx::Ref<tx::Image> imgWinOrLose, imgSettlement;
  tx::Ref<tx::RectTransform> bottom;
  std::vector<tx::Ref<tx::Image>> stars;
  tx::Ref<OverRankInfo> CarsInfoOver;
  tx::Ref<tx::RectTransform> CarsInfoOverPos;
  tx::Ref<OverLapInfo> overLapInfo;
  tx::Ref<tx::RectTransform> overLapInfoPos;
  tx::Ref<SettleAni> settleAni;
  tx::Ref<MoveAni> moveAni;
  std::vector<std::shared_ptr<tx::Sprite>> successorfail;  // win banner, lose banner, win strip, lose strip
  int starNum = 0;
  int currentmapid = 0;
  OverArgs overargs;
  tx::Vec3 form, to;

  void onCreate() override;
  void onStart() override;

  void ShowSuccess(bool b);
  void OnBtnNextClick();
  void ShowSomeThing();
  tx::Routine ShowPrize(float time, bool showRunAgain, int rewadMultiple);
  void ShowGetPrize(bool showRunAgain, int rewadMultiple);
  void ShowbtnGetFreeCoins();
  void ShowWin();
  void ShowLose();
  void OnBtnRunAgainClick();
  void OnBtnContinueClick();
  void OnBtnGameClick(int i);

  // The record's awards: first pass + stars + record.
  int AwardSum() const;
  // What the race pays and shows: the sum times the record's multiplier.
  int AwardTotal() const;
  // Whether the awards come with the double-reward offer.
  bool DoubleRewardOffered(int rewadMultiple) const;
};

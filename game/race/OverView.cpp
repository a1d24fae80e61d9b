/*
 * Runs the results page in two stages. ShowSuccess plays the win or lose banner; OnBtnNextClick
 * then goes through GameManager::GameOver to ShowSomeThing, which fills the stars, ranking, laps
 * and totals from overargs, so those must be set beforehand. On a win it also pays the coins and
 * starts ShowPrize, whose delayed ShowGetPrize slides the awards in and may offer the double
 * reward. On a loss the buttons come up without that delay. Movement is handed to UIAnimation with
 * start delays, so the steps are kept in order by matching waits rather than by callbacks.
 */
#include "game/race/OverView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/common/Help.h"
#include "game/data/Amount.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/shell/GameManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/RewardPanel.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UiSound.h"

namespace {

const tx::Color kPlayerRow{1.0f, 0.92156863f, 0.015686275f, 1.0f};  // yellow
const tx::Color kFail{0.8666667f, 0.19215687f, 0.19215687f, 1.0f};
constexpr float kRowSlideFrom = -480.0f;

void setShown(const tx::Component* c, bool on) {
  if (c) c->object().setActive(on);
}

void setText(const tx::Ref<tx::Text>& t, const std::string& s) {
  if (t) t->setText(s);
}

// The local position a widget holds now (its anchored bookkeeping brought up to date first).
tx::Vec3 placeOf(const tx::RectTransform& rt) {
  (void)rt.anchoredPosition();
  return rt.transform().localPosition();
}

// The rectangle of the panel a text sits in (the text's parent).
tx::RectTransform* panelOf(const tx::Ref<tx::Text>& t) {
  if (!t) return nullptr;
  tx::Transform* parent = t->transform().parent();
  return parent ? parent->object().getComponent<tx::RectTransform>() : nullptr;
}

float heightOf(const tx::Ref<tx::RectTransform>& rt) { return rt ? rt->rect().height : 0.0f; }

// The width of the screen in the units of the canvas `rt` is drawn on.
float screenWidthFor(const tx::RectTransform& rt) {
  if (tx::Canvas* canvas = rt.rootCanvas()) return canvas->rect().width;
  // Without a canvas, one unit is taken as one pixel.
  return static_cast<float>(tx::Screen::get().width());
}

int saturatingTimes(int a, int b) {
  int out = 0;
  if (!__builtin_mul_overflow(a, b, &out)) return out;
  // An overflowing product sticks at the limit on its own side: 2 times 1,500,000,000 gives the
  // largest int instead of wrapping to a negative. Zero never overflows, so comparing the two
  // signs is enough.
  return (a > 0) == (b > 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// The panel writes "Pass" or "Fail" over the layout's first-pass caption: the caption no longer follows
// the language.
void replaceCaption(const tx::Ref<tx::Text>& t, const char* text, tx::Color colour) {
  if (!t) return;
  if (auto* tag = t->object().getComponent<UIWjTextTag>()) {
    tag->startRegister = false;
    auto& live = TextLuangerManager::textTag;
    live.erase(std::remove(live.begin(), live.end(), tx::Ref<UIWjTextTag>(tag)), live.end());
  }
  t->setText(text);
  t->setColor(colour);
}

// Can return null, so callers test the result before each tween.
UIAnimation* tweens() {
  if (!UIAnimation::Instance)
    tx::Log::warning("OverView: the scene has no UIAnimation; the results do not move");
  return UIAnimation::Instance.get();
}

void playLater(const char* clip, float wait) {
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio(clip, wait);
}

}  // namespace

// --- rows and banner ----------------------------------------------------------------------------

void OverRankInfo::Show(const OverRankInfoArgs& args) {
  // Only the player's row is recoloured; the others keep the template's colours.
  if (args.isPlayer)
    for (const auto* t : {&rank, &playername, &carname, &time})
      if (*t) (*t)->setColor(kPlayerRow);
  const auto badge = static_cast<size_t>(args.cl);
  if (carrate && badge < sp.size()) carrate->setSprite(sp[badge]);
  setText(rank, std::to_string(args.rank));
  setText(playername, args.racername);
  setText(carname, args.carname);
  setText(time, args.time);
}

void OverLapInfo::Show(const LapdateArgs& args) {
  setText(lap, "Lap" + std::to_string(args.lap));
  setText(time, Help::FormatSeconds(args.time));
  setText(useNosAndCrash, tx::text::composite("N2O used {0},Crash {1}", {args.useNosNum, args.crashNum}));
}

void SettleAni::ShowAni() {
  // The image's own red, green and blue are kept here, since onFrame rebuilds the colour each
  // frame and animates only its alpha.
  if (img) ctemp = img->color();
  object().setActive(true);
  setEnabled(true);
  showing = true;
}

void SettleAni::HideAni() {
  // This ends the per-frame work but leaves the object shown in its last pose. OnComplete comes
  // last, so a handler that calls ShowAni again is not undone by the lines above it.
  setEnabled(false);
  showing = false;
  if (OnComplete) OnComplete();
}

void SettleAni::onFrame() {
  // p runs from 0 to 1 over aniTime; a zero or negative aniTime goes straight to the end pose
  // instead of dividing by zero.
  const float p = aniTime > 0 ? timer / aniTime : 1.0f;
  const float s = scaleAc.evaluate(p);
  transform().setLocalScale({s, s, s});
  if (img) img->setColor(tx::Color(ctemp.r, ctemp.g, ctemp.b, alphaAc.evaluate(p)));
  timer += tx::clock().deltaTime;
  if (timer > aniTime) HideAni();
}

// --- the panel -----------------------------------------------------------------------------------

void OverView::onCreate() {
  PanelBase<OverView>::onCreate();
  tx::Ref<OverView> self(this);
  RegisterBtn(btnRunAgain, RegisterNull([self] {
                if (self) self->OnBtnRunAgainClick();
              }));
  RegisterBtn(btnGetFreeCoins, RegisterNull([] { GameManager::GetFreeCoint(); }));
  RegisterBtn(btnContinue, RegisterNull([self] {
                if (self) self->OnBtnContinueClick();
              }));
  if (messageWindow) messageWindow->Init();
  // ShowGetPrize brings up both this button and Prize once a win's awards are presented.
  setShown(btnGetFreeCoins.get(), false);
  if (Prize) Prize->setActive(false);
}

void OverView::onStart() {
  if (bottom) {
    // The layout's own place is where the bar's slide ends, and a point 300 units lower is where
    // it starts. ShowSomeThing and ShowGetPrize both use this pair, so it has to be read before
    // either of them moves the bar.
    to = placeOf(*bottom);
    form = to - tx::Vec3{0, 300, 0};
  }
  // Without a window of its own the panel reports through the scene's message window.
  if (!messageWindow) messageWindow = MessageWindow::Instance;
}

void OverView::ShowSuccess(bool b) {
  // The sprites are ordered win, lose for settleAni, then win, lose for moveAni, so a loss takes 1
  // and 3.
  if (successorfail.size() == 4) {
    if (settleAni && settleAni->img) settleAni->img->setSprite(successorfail[b ? 0 : 1]);
    if (moveAni && moveAni->img) moveAni->img->setSprite(successorfail[b ? 2 : 3]);
  } else {
    tx::Log::error("OverView: the banner sprites (successorfail) are not set");
  }
  if (settleAni) {
    // b is captured by value because the sound plays when the animation ends, after this call has
    // returned.
    settleAni->OnComplete = [b] { PlayUiSound(b ? "upgrade" : "fail"); };
    settleAni->ShowAni();
  }
  if (moveAni) moveAni->ShowAni();
  setShown(imgWinOrLose.get(), true);
  setShown(imgSettlement.get(), false);
  Show();
}

void OverView::OnBtnNextClick() {
  tx::Ref<OverView> self(this);
  // The Ref is tested inside the callback, so one that arrives after the panel is gone does
  // nothing.
  GameManager::GameOver([self] {
    if (self) self->ShowSomeThing();
  });
}

int OverView::AwardSum() const {
  return SaturatingAdd(SaturatingAdd(overargs.fristPassAward, overargs.passAward), overargs.record);
}

// Awards of 500, 300 and 200 with a multiplier of 2 come to 2000; sum and product both stop at the
// int limits.
int OverView::AwardTotal() const { return saturatingTimes(overargs.rewadMultiple, AwardSum()); }

void OverView::ShowSomeThing() {
  const OverArgs& oa = overargs;
  setShown(imgWinOrLose.get(), false);
  if (overLapInfoPos) overLapInfoPos->object().setActive(false);
  Show();
  // Kept for the buttons: run again looks up currentmapid, and continue tests starNum.
  currentmapid = oa.currentmapid;
  starNum = oa.star;
  UIAnimation* ui = tweens();

  // Stars, one every half second, each shrinking into place.
  for (auto& star : stars) setShown(star.get(), false);
  // A star count above the number of star widgets is cut to what the layout has; a negative one
  // shows none.
  for (int i = 0; i < std::min(starNum, static_cast<int>(stars.size())); ++i) {
    const auto& star = stars[static_cast<size_t>(i)];
    if (!star || !ui) continue;
    // The wait step equals the length of the shrink, so each star lands as the next one appears:
    // three stars are done after 1.5 seconds.
    const float wait = static_cast<float>(i) * 0.5f;
    ui->ShowOrHideGameObject(&star->object(), wait, true);
    ui->TransfromScale(star->object().getComponent<tx::RectTransform>(), {3, 3, 3}, {1, 1, 1}, 0.5f, wait);
  }

  // The ranking table, row after row sliding in from the left.
  const float h = heightOf(CarsInfoOverPos);
  // The player's row, used below for the time shown. It is noted before the template check, so the
  // totals are right even when no rows can be made. If no entry is flagged as the player, it stays
  // at the first one.
  size_t p = 0;
  for (size_t i = 0; i < oa.carsArgs.size(); ++i) {
    if (oa.carsArgs[i].isPlayer) p = i;
    if (!CarsInfoOver || !CarsInfoOverPos) continue;
    tx::SceneObject* row = tx::engine().instantiate(CarsInfoOver->object(), &CarsInfoOverPos->transform());
    row->setActive(true);
    auto* info = row->getComponent<OverRankInfo>();
    if (!info) continue;
    info->Show(oa.carsArgs[i]);
    // Every other row loses its background, which stripes the table.
    if (i % 2 == 0 && info->img) info->img->setColor(tx::Color(1, 1, 1, 0));
    // Rows stack downwards: with a height of 40, the third row sits at -80.
    const float y = -h * static_cast<float>(i);
    auto* rt = row->getComponent<tx::RectTransform>();
    rt->transform().setLocalPosition({kRowSlideFrom, y, 0});
    if (ui) ui->TransfromPosition(rt, {kRowSlideFrom, y, 0}, {0, y, 0}, 0.3f, static_cast<float>(i) * 0.2f);
  }
  const std::string playerTime = p < oa.carsArgs.size() ? oa.carsArgs[p].time : Help::FormatSeconds(0);

  // The lap rows and the bottom bar once the table is in.
  const float T = static_cast<float>(oa.carsArgs.size()) * 0.2f + 0.3f;
  // T leaves room for the whole table: with eight cars the last row starts at 1.4 and lands at
  // 1.7, and T is 1.9.
  if (ui && overLapInfoPos) ui->ShowOrHideGameObject(&overLapInfoPos->object(), T, true);
  if (bottom) {
    bottom->transform().setLocalPosition(form);
    if (ui) ui->TransfromPosition(bottom, form, to, 0.3f, T + 0.2f);
  }
  playLater("click", T + 0.2f);

  const float hl = heightOf(overLapInfoPos);
  if (overLapInfo && overLapInfoPos) {
    for (size_t i = 0; i < oa.lapdates.size(); ++i) {
      tx::SceneObject* row = tx::engine().instantiate(overLapInfo->object(), &overLapInfoPos->transform());
      row->setActive(true);
      row->transform().setLocalPosition({0, -hl * static_cast<float>(i), 0});
      auto* lap = row->getComponent<OverLapInfo>();
      if (!lap) continue;
      lap->Show(oa.lapdates[i]);
      // A one-lap race: its lap is the whole race.
      if (oa.lapdates.size() == 1) setText(lap->time, playerTime);
    }
  }
  setText(txtToatl, "Total   " + playerTime);
  // The total sits directly under the last lap row: three laps of height 30 put it at -90.
  if (txtToatl) txtToatl->transform().setLocalPosition({0, -hl * static_cast<float>(oa.lapdates.size()), 0});
  setText(txtRank, std::to_string(oa.rank));
  setText(txtTime, playerTime);

  // The time against the map's best.
  setShown(txtRecord.get(), oa.hasBestTime);
  setText(txtBestTime, Help::FormatSeconds(oa.besttime));
  // A negative difference means a faster run; the colour tells that, so the sign is dropped.
  if (oa.time < 0)
    setText(txttime, "<color=green>" + Help::FormatSeconds(std::fabs(oa.time)) + "</color>");
  else
    setText(txttime, "<color=red>" + Help::FormatSeconds(oa.time) + "</color>");

  if (oa.winorlose) {
    if (oa.isExam && messageWindow)
      messageWindow->ShowMessageTusi(
          TextLuangerManager::TextOrEmpty(TextTag::Youve_passed_the_Exam_and_unlocked_the_Episode));
    setShown(btnContinue.get(), false);
    if (oa.fristPassAward != 0) {
      setShown(txtFirstPass.get(), true);
    } else {
      replaceCaption(txtFirstPass, "Pass", tx::Color::white());
      // No first-pass award: its panel goes, and the others move up one place each.
      tx::RectTransform* first = panelOf(txtFirstPassPrize);
      tx::RectTransform* star = panelOf(txtStarPrize);
      tx::RectTransform* record = panelOf(txtRecondPrize);
      if (first) first->object().setActive(false);
      if (first && star && record) {
        // Both places are read before either panel moves. ShowGetPrize later takes the new places
        // as the ends of its slides, so this shift has to come before ShowPrize is started.
        const tx::Vec3 firstAt = placeOf(*first), starAt = placeOf(*star);
        record->transform().setLocalPosition(starAt);
        star->transform().setLocalPosition(firstAt);
      }
    }
    if (oa.record == 0)
      if (tx::RectTransform* record = panelOf(txtRecondPrize)) record->object().setActive(false);
    // The coins shown are the coins paid: the sum of the awards times the run's multiplier.
    const int paid = AwardTotal();
    // The coins are added now, before ShowPrize's delay, so the payment does not depend on the
    // animation being played out.
    RewardPanel::allRecond = paid;
    if (PlayerManager::Instance) PlayerManager::Instance->AddCoins(paid);
    ShowWin();
    startRoutine(ShowPrize(0.5f, !oa.isExam, oa.rewadMultiple), "ShowPrize");
  } else {
    setShown(txtBestTime.get(), false);
    replaceCaption(txtFirstPass, "Fail", kFail);
    ShowLose();
    // ShowLose has just raised this button, so hiding it has to come afterwards; an exam offers no
    // second run from here, won or lost.
    if (oa.isExam) setShown(btnRunAgain.get(), false);
  }
  // Turned on last, so the page appears with its rows and texts already filled in.
  setShown(imgSettlement.get(), true);
}

tx::Routine OverView::ShowPrize(float time, bool showRunAgain, int rewadMultiple) {
  co_await tx::seconds(time);
  ShowGetPrize(showRunAgain, rewadMultiple);
}

void OverView::ShowGetPrize(bool showRunAgain, int rewadMultiple) {
  const OverArgs& oa = overargs;
  ShowbtnGetFreeCoins();
  if (Prize) Prize->setActive(true);
  const int total = saturatingTimes(rewadMultiple, AwardSum());
  UIAnimation* ui = tweens();

  // Each award slides in from the right, one every 0.3 s, then the total.
  int k = 0;
  // k counts the slides made so far, and a zero award takes no slot. With only a star award and a
  // record, they start at 0 and 0.3 and the total at 0.6.
  auto present = [&](const tx::Ref<tx::Text>& amount, int value) {
    setText(amount, std::to_string(value));
    const float wait = static_cast<float>(k) * 0.3f;
    if (tx::RectTransform* panel = panelOf(amount)) {
      const tx::Vec3 place = placeOf(*panel);
      // A full screen width beyond its own place puts the panel past the right edge wherever the
      // layout has it.
      const tx::Vec3 away = place + tx::Vec3{screenWidthFor(*panel), 0, 0};
      panel->transform().setLocalPosition(away);
      if (ui) ui->TransfromPosition(panel, away, place, 0.3f, wait);
    }
    playLater("open", wait);
    ++k;
  };
  if (oa.fristPassAward != 0) present(txtFirstPassPrize, oa.fristPassAward);
  if (oa.passAward != 0) {
    // starNum was stored by ShowSomeThing, which therefore has to run first.
    setText(txtForStar, tx::text::composite(TextLuangerManager::TextOrEmpty(TextTag::For_0_Star), {starNum}));
    present(txtStarPrize, oa.passAward);
  }
  if (oa.record != 0) present(txtRecondPrize, oa.record);
  // Taken before the total's own call raises k, so this is when the total starts to slide: 0.9
  // with three awards.
  const float totalWait = static_cast<float>(k) * 0.3f;
  present(txtAllRecond, total);

  if (bottom && ui) ui->TransfromPosition(bottom, form, to, 0.3f, 1.0f);
  // The bar waits 1.0 and moves for 0.3, so the sound falls on the moment it arrives.
  playLater("open", 1.3f);

  if (DoubleRewardOffered(rewadMultiple)) {
    if (Reward && imgSettlement) {
      tx::SceneObject* offer = tx::engine().instantiate(*Reward.get(), &imgSettlement->transform());
      offer->transform().setLocalPosition({1, 1, 1});
      offer->transform().setLocalScale(tx::Vec3::one());
      auto* panel = offer->getComponent<RewardPanel>();
      // With three awards this comes to 2.1. waitTime and Current are set ahead of
      // setActive(true), so they are in place when the panel is switched on.
      if (panel) panel->waitTime = totalWait + 1.2f;
      RewardPanel::Current = panel;
      offer->setActive(true);
      SendMsgAndroidUtil::Instance()->ClickOpenUIBtn("DoubleReward", true);
    } else {
      tx::Log::error("OverView: no double-reward template (Reward) to offer");
    }
  }
  setShown(btnContinue.get(), true);
  if (showRunAgain) setShown(btnRunAgain.get(), true);
}

bool OverView::DoubleRewardOffered(int rewadMultiple) const {
  // A run whose awards are already multiplied gets no further offer.
  if (rewadMultiple != 1) return false;
  const PlayerManager* pm = PlayerManager::Instance;
  // No offer while a milestone of the profile is still unmarked: the third map with three stars, or a
  // won race with six charges or more fired in its last lap.
  if (MapManager::Instance && pm && MapManager::Instance->OneMapThreeStar() == 3 && !pm->Frist_three_star())
    return false;
  const GameControll* race = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
  const int usedNos = race ? race->useNosNum : 0;
  // A missing profile counts as unmarked here, so six charges in a won race rule the offer out;
  // the map test above is skipped without a profile.
  if (overargs.star > 0 && usedNos >= 6 && !(pm && pm->Frist_used_nos())) return false;
  return true;
}

void OverView::ShowbtnGetFreeCoins() {
  if (!btnGetFreeCoins) return;
  setShown(btnGetFreeCoins.get(), true);
  const bool nitro = tx::Random::range(0, 2) == 0;
  // The gift type and the label come from the same draw, so the button's text matches what gt
  // holds.
  GameMgr::gt = nitro ? AdGetType::FreeNos : AdGetType::FreeCoins;
  if (tx::SceneObject* label = btnGetFreeCoins->object().find("txt"))
    if (auto* t = label->getComponent<tx::Text>())
      t->setText(TextLuangerManager::TextOrEmpty(nitro ? TextTag::Free_nos : TextTag::FreeCoin));
}

void OverView::ShowWin() {
  // Both buttons stay down until ShowGetPrize raises them, after ShowPrize's half second.
  setShown(btnContinue.get(), false);
  setShown(btnRunAgain.get(), false);
}

void OverView::ShowLose() {
  setShown(btnContinue.get(), true);
  setShown(btnRunAgain.get(), true);
}

void OverView::OnBtnRunAgainClick() {
  PlayUiSound("confirm");
  // The raced map is made current again before the reload, so the scene starts with it. An id
  // outside the list is logged and leaves currentMap unchanged, and the scene reloads all the
  // same.
  if (MapManager* maps = MapManager::Instance) {
    if (currentmapid >= 0 && currentmapid < static_cast<int>(maps->mapList.size()))
      maps->currentMap = maps->mapList[static_cast<size_t>(currentmapid)].get();
    else
      tx::Log::error("OverView: map " + std::to_string(currentmapid) + " is not in the map list");
  }
  tx::engine().reloadActiveScene();
}

void OverView::OnBtnContinueClick() {
  MapManager* maps = MapManager::Instance;
  // Passing an exam with every star opens its whole episode again.
  if (maps && maps->currentMap && maps->currentMap->isexam && starNum == 3)
    maps->UnLockedEpisode(maps->currentMap->episodeid);
  PlayUiSound("click");
  // Set before the load, so the value is already there when the Garage scene starts.
  GameMgr::bp = BackPanel::Map;
  tx::engine().loadScene("Garage");
}

void OverView::OnBtnGameClick(int i) {
  // An index other than 1 or 2 does nothing.
  if (i == 1) GameManager::OpenDownload("com.pelvorn.marlix");
  if (i == 2) GameManager::OpenDownload("com.pelvorn.quenta");
}

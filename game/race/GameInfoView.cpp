/*
 * Turns race state into overlay widgets: counters, the blinking wrong-way sign, short notices and
 * the rank pop-up. Values are pushed in by the controller and the modes; the one path back is the
 * big-nitro button, which reaches the controller through GameMgr. The blink and the OUT notice run
 * as named routines, stopped by name before they start again, so two never work on the same
 * widget. Label references are tested before use, since DestroySomeThing removes some of them in
 * most modes.
 */
#include "game/race/GameInfoView.h"

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/common/Help.h"
#include "game/race/GameControll.h"
#include "game/race/RankAni.h"
#include "game/shell/SoundManager.h"
#include "game/ui/UIAnimation.h"

namespace {

void setText(const tx::Ref<tx::Text>& label, const std::string& text) {
  if (label) label->setText(text);
}

void playSound(const char* name) {
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio(name);
}

void setShown(const tx::Ref<tx::Image>& img, bool on) {
  if (img) img->object().setActive(on);
}

std::string twoDigits(int v) { return tx::text::padded(v, 2); }

}  // namespace

void GameInfoView::Show(int lap, int carNum, int lapNum) {
  // The controller is looked up at each press rather than captured, so the button acts on the race
  // that is current then.
  RegisterBtn(btnUseFull, RegisterBool([](bool b) {
                if (GameMgr::Instance && GameMgr::Instance->gameControll)
                  GameMgr::Instance->gameControll->UseFullInGame(b);
              }),
              true);
  setText(txtCarsNum, "/" + std::to_string(carNum));
  setText(txtLapNum, "/" + std::to_string(lapNum));
  setText(txtLap, std::to_string(lap));
}

void GameInfoView::ShowLimitTime(float time) {
  if (!txtOneStar) return;
  txtOneStar->setText(twoDigits(Help::Minutes(time)) + ":" + twoDigits(Help::Seconds(time)) + ":" +
                      twoDigits(Help::Hundredths(time)));
  txtOneStar->object().setActive(true);
}

void GameInfoView::DestroySomeThing() {
  if (txtNexteltminationTime) {
    // Destroying the parent box takes the countdown label inside it along.
    if (tx::Transform* box = txtNexteltminationTime->transform().parent())
      tx::engine().destroy(&box->object());
  }
  if (txtPlayerOutTime) tx::engine().destroy(&txtPlayerOutTime->object());
  if (txtOut) tx::engine().destroy(&txtOut->object());
}

void GameInfoView::ShowNiXing() {
  // Set before the routine starts, because Nixing tests it first and would end at once.
  show = true;
  // One blinking routine at a time: a warning started again restarts the blink.
  stopRoutine("Nixing");
  startRoutine(Nixing(), "Nixing");
}

void GameInfoView::HideNiXing() { show = false; }

tx::Routine GameInfoView::Nixing() {
  // The flag is tested once per one-second cycle, after the dark half, so the loop ends with the
  // sign off. Hidden 0.2 s into the lit half, the sign goes dark at 0.5 s and the routine ends at
  // 1.0 s.
  while (show) {
    setShown(imgNixing, true);
    playSound(MusicName::wrong);
    co_await tx::seconds(0.5f);
    setShown(imgNixing, false);
    co_await tx::seconds(0.5f);
  }
}

void GameInfoView::ShowtxtOut(const std::string& str) {
  setText(txtOut, str);
  // A new notice gets its own full second: one that arrives 0.6 s after the last stays until 1.6
  // s.
  stopRoutine("HideOut");
  startRoutine(HideOut(), "HideOut");
}

tx::Routine GameInfoView::HideOut() {
  if (!txtOut) co_return;
  txtOut->object().setActive(true);
  co_await tx::seconds(1.0f);
  // Tested again because the label may have been destroyed during the wait.
  if (txtOut) txtOut->object().setActive(false);
}

void GameInfoView::ShowPlayerOutTime(const std::string& str) {
  playSound(MusicName::timeout);
  if (!txtPlayerOutTime) return;
  txtPlayerOutTime->object().setActive(true);
  txtPlayerOutTime->setText(str);
  if (UIAnimation::Instance)
    UIAnimation::Instance->TransFontSize(txtPlayerOutTime, 100.0f, 20.0f, 0.9f, true);
  else
    tx::Log::warning("GameInfoView.ShowPlayerOutTime: the scene has no UIAnimation");
}

void GameInfoView::ShowRankChange(int rank) {
  if (!rankAni) {
    tx::Log::warning("GameInfoView.ShowRankChange: no rank pop-up");
    return;
  }
  // rankAni first refers to the template and, after the first change, to the live copy. isInstance
  // tells the two apart, so later changes reuse the copy. If the copy has no RankAni it is
  // destroyed and the template reference stays, so the next change tries again.
  if (!isInstance) {
    tx::Transform* parent = rankAniPos ? &rankAniPos->transform() : &transform();
    tx::SceneObject* copy = tx::engine().instantiate(rankAni->object(), parent);
    RankAni* live = copy->getComponent<RankAni>();
    if (!live) {
      tx::Log::error("GameInfoView.ShowRankChange: the rank pop-up template carries no RankAni");
      tx::engine().destroy(copy);
      return;
    }
    rankAni = live;
    isInstance = true;
  }
  rankAni->ShowAni();
  rankAni->SetImg(rank);
}

// The menu scene's side panels: the quit / more-games panel and the promotion panel (the title's),
// the rating prompt and the lottery strip (the garage's).
#include "game/screens/SidePanels.h"

#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/shell/GameManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UiSound.h"

// --- ShareView and PopularizeView (the title's) ---------------------------------------------------

namespace {

bool shownNow(const tx::Ref<tx::SceneObject>& obj) { return obj && obj->activeInHierarchy(); }

void setShown(const tx::Ref<tx::Button>& b, bool on) {
  if (b) b->object().setActive(on);
}

}  // namespace

void ShareView::onCreate() {
  PanelBase<ShareView>::onCreate();
  tx::Ref<ShareView> self(this);
  for (auto [btn, i] : {std::pair{btnGame1, 0}, std::pair{btnGame2, 1}})
    RegisterBtn(btn, RegisterNum([](int n) {
                  PlayUiSound(MusicName::click);
                  GameManager::OpenDownload(SiblingGames[n]);
                }),
                i);
  for (const tx::Ref<tx::Button>* closing : {&btnClose, &btnNo})
    RegisterBtn(*closing, RegisterNull([self] {
      if (!self) return;
      PlayUiSound(MusicName::confirm);
      self->HidePanel();
    }));
  RegisterBtn(btnYes, RegisterNull([self] {
                if (self) self->OnBtnYesClick();
              }));
}

void ShareView::onFrame() {
  // The back key answers no, but not in the frame whose back press opened the panel.
  if (!shownNow(UIGameObject) || tx::clock().frameCount == shownFrame_) return;
  const tx::Input& in = tx::Input::get();
  if (in.keyDown(tx::keys::Back) || in.keyDown(tx::keys::Pause)) {
    PlayUiSound(MusicName::confirm);
    HidePanel();
  }
}

void ShareView::Open(bool quit) {
  Show();
  shownFrame_ = tx::clock().frameCount;
  setShown(btnYes, quit);
  setShown(btnNo, quit);
  if (txtQuestion) txtQuestion->object().setActive(quit);
  if (txtTitle) txtTitle->setText(quit ? QuitTitle : MoreTitle);
}

void ShareView::ShowPanel() { Open(true); }
void ShareView::ShowPanelAndMore() { Open(false); }
void ShareView::HidePanel() { Hide(); }

void ShareView::OnBtnYesClick() {
  PlayUiSound(MusicName::confirm);
  tx::Log::info("the player quits the game");
  tx::engine().requestQuit(0);
}

void PopularizeView::onCreate() {
  PanelBase<PopularizeView>::onCreate();
  tx::Ref<PopularizeView> self(this);
  RegisterBtn(btnClose, RegisterNull([self] {
                if (self) self->Hide();
              }));
  RegisterBtn(btnGame3, RegisterNull([self] {
                if (self) self->OnBtnGameClick();
              }));
  if (index < 0 || index >= SiblingGameCount) return;
  const auto i = static_cast<size_t>(index);
  if (TGIcon && i < icons.size()) TGIcon->setSprite(icons[i]);
  if (TGXc && i < xcs.size()) TGXc->setSprite(xcs[i]);
  if (txtTgName && i < tgNane.size()) txtTgName->setText(tgNane[i]);
}

void PopularizeView::ShowPanel() { SendMsgAndroidUtil::Instance()->ClickOpenUIBtn("Map", true); }

void PopularizeView::Hide() {
  PanelCore::Hide();
  PlayUiSound(MusicName::click);
}

void PopularizeView::OnBtnGameClick() {
  if (index < 0 || index >= SiblingGameCount) return;
  GameManager::OpenDownload(SiblingGames[index]);
}

// --- RatePanel and Bonus (the garage's) ---------------------------------------------------------

namespace {

// One prize of the lottery strip, by the image's position.
struct BonusPrize {
  int coins, diamonds, nos;
  const char* text;
};
constexpr BonusPrize kBonusPrizes[8] = {
    {1500, 0, 0, "X1500"}, {3000, 0, 0, "X3000"}, {6000, 0, 0, "X6000"}, {0, 20, 0, "X20"},
    {0, 50, 0, "X50"},     {0, 0, 3, "X3"},       {0, 0, 8, "X8"},       {0, 5, 0, "X5"},
};

void bonusNotice(const std::string& text) {
  tx::Log::info("notice: " + text);
  if (MessageWindow::Instance) MessageWindow::Instance->ShowMessageTusi(text);
}

}  // namespace

void RatePanel::onCreate() {
  tx::Ref<RatePanel> self(this);
  PanelCore::RegisterBtn(btnCanel, RegisterNull([self] {
                           if (!self) return;
                           tx::engine().destroy(&self->object());
                           PlayUiSound(MusicName::confirm);
                         }));
  PanelCore::RegisterBtn(btnRate, RegisterNull([self] {
                           if (!self) return;
                           tx::engine().destroy(&self->object());
                           GameManager::RateGame();
                         }));
}

void Bonus::onCreate() {
  Instance = this;
  tx::Ref<Bonus> self(this);
  PanelCore::RegisterBtn(btnStart, RegisterNull([self] {
                           if (self) self->OnBtnStartClick();
                         }));
}

void Bonus::Show() {
  if (UiGameObject) UiGameObject->setActive(true);
  if (carviewBottom) carviewBottom->setActive(false);
  if (!btnStart) return;
  btnStart->object().setActive(false);
  if (UIAnimation::Instance)
    UIAnimation::Instance->ShowOrHideGameObject(&btnStart->object(), 0.2f, true);
  else
    btnStart->object().setActive(true);
}

void Bonus::Hide() {
  if (UiGameObject) UiGameObject->setActive(false);
  if (carviewBottom) carviewBottom->setActive(true);
}

void Bonus::OnBtnStartClick() {
  if (isStart) return;
  PlayerManager* pm = PlayerManager::Instance;
  if (!pm || !pm->GetTickets(kPrice)) {
    bonusNotice(TextLuangerManager::GetStringByTag(TextTag::NOT_Enough_Diamond).value_or("NOT Enough Diamond"));
    PlayUiSound(MusicName::wrong);
    return;
  }
  StartBonus();
}

void Bonus::StartBonus() {
  if (isStart) {
    tx::Log::info("lottery: a run is under way; the new one is not started");
    return;
  }
  isStart = true;
  for (auto& b : btnActives)
    if (b) b->setInteractable(false);
  startRoutine(Strip(), "strip");
  if (CarsView::Instance) CarsView::Instance->UpdateTickets();
  PlayUiSound(MusicName::lottery);
}

tx::Routine Bonus::Strip() {
  minx = kMinX;
  float timer = 0;
  const auto peak = static_cast<float>(tx::Random::range(200, 400));
  const auto runTime = static_cast<float>(tx::Random::range(5, 8));
  const tx::RectTransform* first = !imgBonus.empty() && imgBonus[0] ? imgBonus[0]->object().getComponent<tx::RectTransform>() : nullptr;
  const float width = first ? first->rect().width : 0.0f;
  const size_t n = imgBonus.size();
  while (true) {
    co_await tx::nextFrame();
    const float dt = tx::clock().deltaTime;
    timer += dt;
    const float speed = ac.evaluate(timer / runTime) * peak;
    for (auto& img : imgBonus)
      if (img) img->transform().setLocalPosition(img->transform().localPosition() - tx::Vec3{speed * dt, 0, 0});
    // An image past the left edge goes on right after the one before it in the list.
    for (size_t i = 0; i < n; ++i) {
      if (!imgBonus[i]) continue;
      tx::Transform& t = imgBonus[i]->transform();
      const tx::Ref<tx::Image>& before = imgBonus[(i + n - 1) % n];
      if (t.localPosition().x <= minx && before) {
        tx::Vec3 p = t.localPosition();
        p.x = before->transform().localPosition().x + width;
        t.setLocalPosition(p);
      }
    }
    if (timer > runTime) {
      Award();
      co_return;
    }
  }
}

int Bonus::NearestToMarker() const {
  const float mark = check ? check->transform().position().x : 0.0f;
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < imgBonus.size(); ++i) {
    if (!imgBonus[i]) continue;
    const float d = std::fabs(imgBonus[i]->transform().position().x - mark);
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

void Bonus::Award() {
  const int won = NearestToMarker();
  isStart = false;
  for (auto& b : btnActives)
    if (b) b->setInteractable(true);
  if (won < 0 || won >= 8) {
    tx::Log::error("lottery: no prize image under the marker");
    return;
  }
  const BonusPrize& prize = kBonusPrizes[won];
  if (PlayerManager* pm = PlayerManager::Instance) {
    if (prize.coins) pm->AddCoins(prize.coins);
    if (prize.diamonds) pm->AddTickets(prize.diamonds);
    if (prize.nos) pm->AddNos(prize.nos);
  }
  tx::Log::info(std::string("lottery: prize ") + std::to_string(won) + " " + prize.text);
  PlayUiSound(MusicName::lucky);
  std::shared_ptr<tx::Sprite> picture;
  if (tx::SceneObject* pic = imgBonus[static_cast<size_t>(won)]->object().find("Image"))
    if (auto* img = pic->getComponent<tx::Image>()) picture = img->sprite();
  if (MessageWindow::Instance) MessageWindow::Instance->ShowGiftOrAward(picture, prize.text);
  CarsView* garage = CarsView::Instance.get();
  if (garage && garage->UIGameObject && garage->UIGameObject->activeInHierarchy()) {
    garage->UpdateCoinsWithAni(1);
    garage->UpdateNosWithAni(1);
    garage->UpdateTicWithAni(1);
  }
}

/*
 * Pays out the daily gifts from two saved values, the count of gifts taken and the moment of the
 * last sign-in. Init has to run first: it loads both, wires the buttons and works out whether a
 * gift is open. ShowSign then opens the panel and either offers btnSign at once or leaves that to
 * UpdateTime, which watches the clock until the day changes. Signing goes through
 * GetArardAndUplastSign, which pays, advances the count, saves and closes the panel. Here canSign
 * feeds only the lock marks; whether btnSign is visible decides if the player can sign.
 */
#include "game/screens/Sign.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UiSound.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The routine is started and stopped under this one name, so ShowSign and OnBtnCloseClick can end
// it without holding a handle.
constexpr const char* kUpdateTime = "UpdateTime";
// Each day slot turns in over this long, this much after the one before it.
constexpr float kTurnTime = 0.2f;
// Equal to the turn time, so one slot finishes as the next begins: slot 6 starts at 1.2 s and ends
// at 1.4 s.
constexpr float kTurnStagger = 0.2f;

void show(const tx::Component* c, bool on) {
  if (c) c->object().setActive(on);
}

// The log line comes first, so the notice is recorded even when no window can show it.
void toast(const std::string& text) {
  tx::Log::info("notice: " + text);
  if (MessageWindow::Instance)
    MessageWindow::Instance->ShowMessageTusi(text);
  else
    tx::Log::warning("Sign: no message window for the notice");
}

// A key does just what a click would, and nothing while the button is hidden or disabled. That
// keeps the go key from signing before btnSign is offered.
bool pressIfShown(const tx::Ref<tx::Button>& btn) {
  if (!btn || !btn->object().activeInHierarchy() || !btn->interactable()) return false;
  btn->onClick.invoke();
  return true;
}

}  // namespace

// Counts full spans of 24 hours, not midnights: 23:00 to 01:00 the next day is 7200 s and gives 0,
// 47 hours give 1, and 25 hours backwards give -1.
int64_t Sign::WholeDays(const tx::DateTime& last, const tx::DateTime& now) {
  return (tx::toSeconds(now) - tx::toSeconds(last)) / kSecondsPerDay;  // C++ division cuts toward zero
}

// Day and month alone would also match the same date a year later; the limit of one whole day
// rules that out, since 365 is more than 1.
bool Sign::SameDay(const tx::DateTime& last, const tx::DateTime& now) {
  return WholeDays(last, now) <= 1 && now.day == last.day && now.month == last.month;
}

// Each field falls back to the default separately, so a partly stored date mixes saved and default
// parts and must still pass the check below.
void Sign::Load() {
  const tx::PrefStore& prefs = tx::PrefStore::get();
  const tx::DateTime& d = kFirstLastSign;
  lastSign = {prefs.getInt(Year, d.year), prefs.getInt(Month, d.month),   prefs.getInt(Day, d.day),
              prefs.getInt(Hour, d.hour), prefs.getInt(Minute, d.minute), prefs.getInt(Second, d.second)};
  // A stored date the calendar does not have cannot be counted from; the default lies in the past.
  if (!tx::isValid(lastSign)) {
    tx::Log::warning("Sign: the stored last sign-in is no date (" + std::to_string(lastSign.year) + "-" +
                     std::to_string(lastSign.month) + "-" + std::to_string(lastSign.day) + " " +
                     std::to_string(lastSign.hour) + ":" + std::to_string(lastSign.minute) + ":" +
                     std::to_string(lastSign.second) + "); counting from " + tx::formatDateTime(d));
    // Only the date is replaced; the count is read separately, so gifts already taken stay taken.
    lastSign = d;
  }
  signNum = prefs.getInt(SIGNNUM, 0);
  // Both ends are valid, 7 meaning that all gifts are taken. A stored -3 becomes 0 and a 9 becomes
  // 7, which keeps signNum usable as an index once it is known to be below kGiftCount.
  if (signNum < 0 || signNum > kGiftCount) {
    tx::Log::warning("Sign: stored SIGNNUM " + std::to_string(signNum) + " is not 0 to 7");
    signNum = signNum < 0 ? 0 : kGiftCount;
  }
}

void Sign::Store() {
  tx::PrefStore& prefs = tx::PrefStore::get();
  prefs.setInt(SIGNNUM, signNum);
  prefs.setInt(Year, lastSign.year);
  prefs.setInt(Month, lastSign.month);
  prefs.setInt(Day, lastSign.day);
  prefs.setInt(Hour, lastSign.hour);
  prefs.setInt(Minute, lastSign.minute);
  prefs.setInt(Second, lastSign.second);
}

// Returns null when neither the published instance nor the scene's roots yield a garage, so the
// caller has to test the result.
CarsView* Sign::Garage() const {
  if (CarsView::Instance) return CarsView::Instance.get();
  // The main menu initialises the sign-in from its creation hook, before the garage's has run.
  if (const tx::Scene* scene = object().scene())
    for (const auto& root : scene->roots())
      if (CarsView* garage = root->getComponentInChildren<CarsView>(true)) return garage;
  return nullptr;
}

bool Sign::PanelShown() const { return panel && panel->activeInHierarchy(); }

void Sign::Init() {
  Load();
  // Init may run again on the same instance. A second listener on btnSign would take two gifts
  // with one click.
  if (!bound.value) {
    bound.value = true;
    tx::Ref<Sign> self(this);
    if (btnSign)
      btnSign->onClick.addListener([self] {
        if (self) self->OnBtnSignClick();
      });
    else
      tx::Log::error("Sign: btnSign is not set");
    if (btnClose)
      btnClose->onClick.addListener([self] {
        if (self) self->OnBtnCloseClick();
      });
    else
      tx::Log::error("Sign: btnClose is not set");
  }
  if (panel) panel->setActive(false);
  if (signNum < kGiftCount) {
    // After signing on 16 April at 10:30 this is false for the rest of that day and true from
    // 00:00 on the 17th, though fewer than 24 hours have passed.
    canSign = !SameDay(lastSign, tx::WallClock::now());
  } else {
    canSign = false;
    CarsView* garage = Garage();
    if (garage && garage->btnShowSign)
      garage->btnShowSign->object().setActive(false);
    else
      tx::Log::warning("Sign: no garage sign-in button to retire");
  }
}

// With signNum 2, slots 0 and 1 are marked taken. If today's gift is open, slots 3 to 6 are locked
// and slot 2 carries neither mark; otherwise slot 2 is locked too.
void Sign::ShowMarks() {
  for (size_t i = 0; i < Geteds.size(); ++i) show(Geteds[i].get(), static_cast<int>(i) < signNum);
  for (size_t i = 0; i < Locked.size(); ++i) {
    const int day = static_cast<int>(i);
    show(Locked[i].get(), day >= signNum && !(day == signNum && canSign));
  }
}

void Sign::ShowSign() {
  if (!panel) {
    tx::Log::error("Sign: the panel is not set");
    return;
  }
  panel->setActive(true);
  shownFrame = tx::engine().clock().frameCount;
  // Ends a wait left from an earlier opening, so that one routine at most polls the clock.
  stopRoutine(kUpdateTime);
  show(btnSign.get(), false);
  UIAnimation* tweens = UIAnimation::Instance.get();
  for (size_t i = 0; i < Geteds.size(); ++i) {
    // The turning object is the parent of the taken mark, so the whole slot swings from edge-on
    // (-90 degrees) to facing the player.
    tx::Transform* slot = Geteds[i] ? Geteds[i]->transform().parent() : nullptr;
    if (slot && tweens)
      tweens->TransfromRatote(slot, {0, -90, 0}, {0, 0, 0}, kTurnTime, kTurnStagger * static_cast<float>(i));
  }
  ShowMarks();
  if (signNum >= kGiftCount) return;
  // Less than 24 hours does not mean the same date. Signed at 23:00 and opened at 01:00, this
  // gives 0 and starts UpdateTime, which finds a new day on its first test and offers the button
  // without waiting.
  if (WholeDays(lastSign, tx::WallClock::now()) < 1)
    startRoutine(UpdateTime(), kUpdateTime);
  else
    show(btnSign.get(), true);
}

tx::Routine Sign::UpdateTime() {
  while (SameDay(lastSign, tx::WallClock::now())) co_await tx::seconds(1.0f);
  // A new calendar day: today's gift is waiting, and its slot says so.
  if (signNum < kGiftCount) canSign = true;
  ShowMarks();
  show(btnSign.get(), true);
}

void Sign::OnBtnSignClick() { GetArardAndUplastSign(); }

void Sign::Give(const SignGift& gift) {
  PlayerManager* pm = PlayerManager::Instance;
  if (!pm) {
    tx::Log::error("Sign: no player profile to give the gift to");
    return;
  }
  switch (gift.kind) {
    case SignGift::Kind::Nos:
      pm->AddNos(gift.amount);
      break;
    case SignGift::Kind::Coins:
      pm->AddCoins(gift.amount);
      break;
    case SignGift::Kind::Diamonds:
      pm->AddTickets(gift.amount);
      break;
    // For a car the amount is the id of the car to unlock, not a quantity.
    case SignGift::Kind::Car:
      if (CarManager::Instance)
        CarManager::Instance->UnLockedOneCar(gift.amount);
      else
        tx::Log::error("Sign: no car roster to unlock car " + std::to_string(gift.amount) + " in");
      break;
  }
  toast(gift.kind == SignGift::Kind::Car
            ? TextLuangerManager::TextOrEmpty(TextTag::Log_in_7_days_to_get_Vortex)
            : std::string(gift.notice));
}

// The count test keeps the index within kGifts. The gift is chosen before the count moves: signNum
// 2 pays the 10 diamonds of kGifts[2] and then becomes 3.
void Sign::GetArardAndUplastSign() {
  if (signNum >= kGiftCount) return;
  Give(kGifts[static_cast<size_t>(signNum)]);
  PlayUiSound(MusicName::reward);
  const tx::DateTime now = tx::WallClock::now();
  lastSign = now;
  ++signNum;
  // Saved only after both date and count have changed, since Load judges the next gift from the
  // two together.
  Store();
  // lastSign was just set to now, so SameDay holds and this comes out false after each gift.
  canSign = !(signNum > kGiftCount - 1 || SameDay(lastSign, now));
  ShowMarks();
  show(btnSign.get(), false);
  if (panel) panel->setActive(false);
}

void Sign::OnBtnCloseClick() {
  // Without this the clock would still be polled behind the closed panel; ShowSign starts a new
  // wait if one is needed.
  stopRoutine(kUpdateTime);
  if (CarsView* garage = CarsView::Instance.get()) {
    garage->UpdateCoins();
    garage->UpdateNos();
    garage->UpdateTickets();
  }
  if (panel) panel->setActive(false);
}

void Sign::onFrame() {
  if (!PanelShown() || tx::engine().clock().frameCount == shownFrame) return;
  // A dialog of the message window over the panel has the keys.
  if (MessageWindow::Instance && MessageWindow::Instance->tanchang &&
      MessageWindow::Instance->tanchang->activeInHierarchy())
    return;
  const tx::Input& in = tx::Input::get();
  // Closing wins when both keys go down in the same frame, so no gift is taken then.
  if (in.keyDown(tx::keys::Back) || in.keyDown(tx::keys::Pause))
    pressIfShown(btnClose);
  else if (in.keyDown(CarsView::kGoKey))
    pressIfShown(btnSign);
}

#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/WallClock.h"
#include "game/ui/PerInstance.h"

namespace tx {
class Button;
class Image;
}  // namespace tx
class CarsView;

// One day's gift of the sign-in: what it gives and the notice that says so. The seventh gives a car, and
// its notice is the interface text Log_in_7_days_to_get_Vortex.
struct SignGift {
  enum class Kind { Nos, Coins, Diamonds, Car };
  Kind kind;
  int amount;          // charges, coins, diamonds, or the car id
  const char* notice;  // empty for the car
};

// The daily sign-in: one gift on each calendar day the player signs, seven gifts in all (the days need not
// follow one another); after the seventh the panel retires. The main menu holds it and initialises it once;
// the garage opens it. The date comes from the device's calendar clock (tx::WallClock, `--now` in a run).
// While the panel is open, Enter takes the gift and Escape/Backspace close it.
class Sign : public tx::Component {
  TX_COMPONENT(Sign)
 public:
  static constexpr int kGiftCount = 7;
  // The last sign-in of a fresh install: in the past, so the first gift is waiting at once.
  static constexpr tx::DateTime kFirstLastSign{2018, 4, 16, 10, 30, 5};
  // The gifts by the number taken before (signNum).
  static constexpr std::array<SignGift, kGiftCount> kGifts = {{
      {SignGift::Kind::Nos, 5, "+ 5 N2O"},
      {SignGift::Kind::Coins, 6000, "+ 6000 Coins"},
      {SignGift::Kind::Diamonds, 10, "+ 10 Diamonds"},
      {SignGift::Kind::Nos, 10, "+ 10 N2O"},
      {SignGift::Kind::Diamonds, 20, "+ 20 Diamond"},
      {SignGift::Kind::Coins, 24000, "+ 24000 Coins"},
      {SignGift::Kind::Car, 6, ""},  // the Vortex
  }};

  tx::Ref<tx::SceneObject> panel;  // the panel shown and hidden
  tx::Ref<tx::Button> btnSign, btnClose;
  std::vector<tx::Ref<tx::Image>> Geteds;  // per day: taken
  std::vector<tx::Ref<tx::Image>> Locked;  // per day: locked
  bool canSign = false;

  int SignNum() const { return signNum; }
  const tx::DateTime& LastSign() const { return lastSign; }

  void onFrame() override;

  void Init();
  void ShowSign();
  void OnBtnSignClick();
  void GetArardAndUplastSign();
  void OnBtnCloseClick();
  tx::Routine UpdateTime();

  // Whole days from `last` to `now`, cut toward zero (negative when the clock went back).
  static int64_t WholeDays(const tx::DateTime& last, const tx::DateTime& now);
  // The same-day test: at most one whole day since `last`, and the same day of the month and month.
  static bool SameDay(const tx::DateTime& last, const tx::DateTime& now);

 private:
  const std::string SIGNNUM = "SIGNNUM", Year = "Year_STR", Month = "Month_STR", Day = "Day_STR",
                    Hour = "Hour_STR", Minute = "Minute_STR", Second = "Second_STR";
  int signNum = 0;
  tx::DateTime lastSign = kFirstLastSign;

  void Load();
  void Store();
  // Grants a gift and shows its notice.
  static void Give(const SignGift& gift);
  // Taken and locked marks of the day slots.
  void ShowMarks();
  bool PanelShown() const;
  // The garage of this scene; found in the scene while its panel has not published itself yet.
  CarsView* Garage() const;

  PerInstance<bool> bound;  // the buttons carry their actions
  uint64_t shownFrame = 0;  // keys of the frame that opened the panel belong to the screen that opened it
};

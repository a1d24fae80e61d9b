// The garage's upgrade and paint panels and the bars and texts they keep.
#include <gtest/gtest.h>

#include <string>

#include "game/data/SaveStore.h"
#include "tests/game/screens/garage_fixture.h"

namespace {

using garagetest::GarageTest;
using garagetest::sameColour;

// Checks the garage's upgrade and paint panels by tapping their buttons and reading back the car,
// the balances, the texts and the saved colour. The helpers here number the upgrades 0 speed, 1
// brakes, 2 nitro and 3 acceleration, so one table of cases can cover several of them. Levels and
// balances are set straight on the data, which leaves the view to be refreshed by hand where a
// test reads it without a tap. The two fixtures at the end patch the car table before the garage
// is built, for values the plain table lacks.
void setLevel(Car& c, int i, int level) {
  switch (i) {
    case 0:
      c.SetSpeedLevel(level);
      break;
    case 1:
      c.SetBrakeLevel(level);
      break;
    case 2:
      c.SetFuelLevel(level);
      break;
    default:
      c.SetAccLevel(level);
      break;
  }
}

// Uses the same numbering as setLevel(), but i must be 0 to 3: setLevel() takes other numbers as
// acceleration, while here they would read past the array.
int levelOf(const Car& c, int i) {
  const int levels[4] = {c.SpeedLevel(), c.BrakeLevel(), c.FuelLevel(), c.AccLevel()};
  return levels[i];
}

// The array holds pointers to the view's references, so the result is dereferenced twice: once to
// reach the reference, once to reach the button.
tx::Button& upButton(int i) {
  CarsView& v = *CarsView::Instance;
  tx::Ref<tx::Button>* buttons[4] = {&v.btnUpSpeed, &v.btnUpBrake, &v.btnUpFuel, &v.btnUpAcc};
  return **buttons[i];
}

TEST_F(GarageTest, AtTheTopLevelTheNextValueAndPriceReadMaxAndTheButtonRefuses) {
  // Level() is the top that the four upgrade levels can reach.
  for (int i = 0; i < 4; ++i) setLevel(current(), i, current().Level());
  view().UpdateBasicsCarInfo(&current());
  for (auto* t : {view().txtNextSpeed.get(), view().txtSpeedUpCoins.get(), view().txtNextBrake.get(),
                  view().txtBrakeUpCoins.get(), view().txtNextFuel.get(), view().txtFuelUpCoins.get(),
                  view().txtNextAcc.get(), view().txtAccUpCoins.get()})
    EXPECT_EQ(t->text(), "Max") << t->object().name;
  // Plenty of coins, so the refusal can only come from the level and not from the price.
  setCoins(100000);
  // The upgrade buttons sit on this panel, so it has to be open before one can be tapped.
  tap(*view().btnUp);
  tap(upButton(1));
  EXPECT_EQ(notice(), "Highest Level");
  EXPECT_EQ(lastSound(), "Sound/wrong");
  EXPECT_EQ(pm().Coins(), 100000);
}

TEST_F(GarageTest, BelowTheTopTheTextsShowTheNextValueAndPrice) {
  view().UpdateBasicsCarInfo(&current());  // step 0 of the test table: 150 km/h, next 160 for 200 coins
  // Speeds are shown at one and a half times the table value: 150 reads 225 and the next step's
  // 160 reads 240. The nitro values below are not scaled.
  EXPECT_EQ(view().txtCurrentSpeed->text(), "225");
  EXPECT_EQ(view().txtNextSpeed->text(), "240");
  EXPECT_EQ(view().txtSpeedUpCoins->text(), "200");
  EXPECT_EQ(view().txtMaxFuel->text(), "2");
  EXPECT_EQ(view().txtNextFuel->text(), "2.5");
  EXPECT_EQ(view().imgSpeedUpPrice->sprite(), view().coin);
  // The icon follows the currency of the next step, not of the level already reached.
  current().SetSpeedLevel(2);  // step 3 is priced in diamonds
  view().UpdateBasicsCarInfo(&current());
  EXPECT_EQ(view().imgSpeedUpPrice->sprite(), view().dia);
  EXPECT_EQ(view().imgSpeedUpPrice->object().getComponent<tx::RectTransform>()->sizeDelta(),
            (tx::Vec2{64, 64}));
}

// Success texts: coins name the new level and the one after; diamonds name the old and new levels for
// speed and brakes, and the coins' pair for nitro and acceleration.
TEST_F(GarageTest, SuccessTextsNameTheLevelsByUpgradeAndCurrency) {
  struct Case {
    int upgrade;
    int from;  // steps 1 and 2 are priced in coins, 3 and 4 in diamonds
    const char* text;
  };
  // From level 2 a diamond step leads to level 3. Speed then names 2 and 3, the old and the new
  // level, while nitro names 3 and 4, the new level and the one after. The spaces differ between
  // the texts and are compared as well.
  const Case cases[] = {
      {0, 0, "成功从 1 升级到 2"}, {0, 2, "成功从2 升级到 3"},  {1, 0, "成功从 1 升级到 2"},
      {1, 2, "成功从 2 升级到 3"}, {2, 0, "成功从 1 升级到 2"}, {2, 2, "成功从 3 升级到 4"},
      {3, 2, "成功从 3 升级到 4"},
  };
  // Covers the whole table, so no case ends in the question about a short balance.
  setCoins(100000);
  setDiamonds(100000);
  tap(*view().btnUp);
  for (const Case& c : cases) {
    // Set anew for each case, so that no case depends on the upgrade made by the one before.
    setLevel(current(), c.upgrade, c.from);
    tap(upButton(c.upgrade));
    EXPECT_EQ(notice(), c.text) << "upgrade " << c.upgrade << " from " << c.from;
    EXPECT_EQ(levelOf(current(), c.upgrade), c.from + 1);
    EXPECT_EQ(lastSound(), "Sound/upgrade");
  }
  EXPECT_TRUE(sent("SkillUpCarSkill"));
}

TEST_F(GarageTest, AnUpgradeSpendsItsPriceAndRefreshesTheCounterAndBars) {
  // Exactly the price of the first speed step, so the balance must end at 0.
  setCoins(200);
  tap(*view().btnUp);
  tap(*view().btnUpSpeed);
  EXPECT_EQ(pm().Coins(), 0);
  EXPECT_EQ(view().txtPlayerCoins->text(), "0");
  EXPECT_EQ(current().SpeedLevel(), 1);
  EXPECT_EQ(view().txtCurrentSpeed->text(), "240");
  // The bar is filled from the table's 160 out of 300, about 0.53, and not from the 240 shown as
  // text.
  EXPECT_FLOAT_EQ(view().imgUpSpeed->fillAmount(), 160.0f / 300.0f);
  EXPECT_FLOAT_EQ(view().imgSpeed->fillAmount(), 160.0f / 300.0f);
}

TEST_F(GarageTest, AnUpgradeShortOfTheBalanceAsksAndSpendsNothing) {
  struct Case {
    int upgrade;
    int from;
    const char* text;
  };
  // Speed and nitro are tried from level 0, where the step costs coins, and brakes and
  // acceleration from level 2, where it costs diamonds. The texts differ in a space between the
  // two pairs.
  const Case cases[] = {{0, 0, "不足的金币, 想要购买?"},
                        {1, 2, "不足的钻石, 想要购买?"},
                        {2, 0, "不足的 金币, 想要购买?"},
                        {3, 2, "不足的 钻石, 想要购买?"}};
  // Less than any of the four steps costs, in both currencies.
  setCoins(10);
  setDiamonds(10);
  tap(*view().btnUp);
  for (const Case& c : cases) {
    setLevel(current(), c.upgrade, c.from);
    // The source keeps its last clip, so silence can only be seen as the same name before and
    // after the tap.
    const std::string before = lastSound();
    tap(upButton(c.upgrade));
    EXPECT_EQ(dialog(), c.text);
    EXPECT_EQ(levelOf(current(), c.upgrade), c.from);
    EXPECT_EQ(lastSound(), before);  // no sound of its own
    // Closed here so that the next case reads a dialog of its own.
    MessageWindow::Instance->Hide();
  }
  EXPECT_EQ(pm().Coins(), 10);
  EXPECT_EQ(pm().Tickets(), 10);
}

TEST_F(GarageTest, UpgradeAndPaintRefuseALockedCar) {
  // Car 3 starts out locked.
  showCar(3);
  for (auto* b : {view().btnUp.get(), view().btnColor.get()}) {
    tap(*b);
    EXPECT_EQ(notice(), "Locked");
    EXPECT_EQ(lastSound(), "Sound/wrong");
  }
  EXPECT_FALSE(shown(view().imgUp.get()));
  EXPECT_FALSE(shown(view().imgColor.get()));
  // The panel never opened, so its button cannot be tapped; the handler is called directly to show
  // that it checks the lock itself.
  view().OnUpClick(0);
  EXPECT_EQ(notice(), "Locked");
}

TEST_F(GarageTest, TheUpgradePanelToggles) {
  tap(*view().btnUp);
  EXPECT_TRUE(shown(view().imgUp.get()));
  EXPECT_TRUE(shown(view().imgUpGL.get()));
  for (auto* b : {view().btnNext.get(), view().btnPreCar.get(), view().btnNextCar.get()})
    EXPECT_FALSE(shown(b));
  EXPECT_FALSE(drag().canWander);
  EXPECT_TRUE(sent("ClickShowUp"));
  // Time for the info card to slide up to its marker.
  run(0.4f);
  const tx::Vec3 raised = view().imgCarInfoToPos->transform().localPosition();
  // Compared exactly: the slide has to end on the marker itself, not near it.
  EXPECT_EQ(view().imgCarInfo->transform().localPosition(), raised);

  tap(*view().btnUp);
  EXPECT_FALSE(shown(view().imgUp.get()));
  EXPECT_FALSE(shown(view().imgUpGL.get()));
  for (auto* b :
       {view().btnNext.get(), view().btnPreCar.get(), view().btnNextCar.get(), view().btnGetFree.get()})
    EXPECT_TRUE(shown(b));
  EXPECT_TRUE(drag().canWander);
  // Enough for the card to have left the raised place; where it comes to rest is not checked.
  run(0.3f);
  EXPECT_NE(view().imgCarInfo->transform().localPosition(), raised);
}

// Opening the paint panel closes the upgrade panel in full: the arrows it hid come back with the
// paint panel's close, and Go stays hidden while painting.
TEST_F(GarageTest, PaintAfterUpgradeKeepsTheArrows) {
  tap(*view().btnUp);
  // Tapped with the upgrade panel still open, so this one tap has to close one panel and open the
  // other.
  tap(*view().btnColor);
  EXPECT_FALSE(shown(view().imgUp.get()));
  EXPECT_FALSE(shown(view().imgUpGL.get()));
  EXPECT_TRUE(shown(view().imgColor.get()));
  EXPECT_FALSE(shown(view().btnNext.get()));
  tap(*view().btnColor);
  for (auto* b :
       {view().btnNext.get(), view().btnPreCar.get(), view().btnNextCar.get(), view().btnGetFree.get()})
    EXPECT_TRUE(shown(b)) << b->object().name;
}

TEST_F(GarageTest, UpgradeAfterPaintKeepsGoHiddenAndTheCameraStill) {
  tap(*view().btnColor);
  // Closing the paint panel by its own button brings Go back, so the switch must still end with Go
  // hidden and the camera held.
  tap(*view().btnUp);
  EXPECT_FALSE(shown(view().imgColor.get()));
  EXPECT_TRUE(shown(view().imgUp.get()));
  EXPECT_FALSE(shown(view().btnNext.get()));
  EXPECT_FALSE(drag().canWander);
}

TEST_F(GarageTest, ComingBackWithTheUpgradePanelOpenRestoresTheMainView) {
  tap(*view().btnUp);
  // Lets the card reach its raised place, so that the return has something to undo.
  run(0.4f);
  // Leaves without the toggle, so the panel has not been closed by its own button when the garage
  // is shown again.
  view().HidePanel();  // the shop's buttons on the top bar leave this way
  view().ShowPanel();
  run(0.5f);
  EXPECT_FALSE(shown(view().imgUp.get()));
  for (auto* b :
       {view().btnNext.get(), view().btnPreCar.get(), view().btnNextCar.get(), view().btnGetFree.get()})
    EXPECT_TRUE(shown(b)) << b->object().name;
  // The card must not stay raised once the panel it made room for is gone.
  EXPECT_NE(view().imgCarInfo->transform().localPosition(),
            view().imgCarInfoToPos->transform().localPosition());
}

TEST_F(GarageTest, ThePaintPanelTicksTheUnlockedColours) {
  current().UnColorLocked(4);
  tap(*view().btnColor);
  EXPECT_FALSE(shown(view().imgCarInfo.get()));
  EXPECT_FALSE(shown(view().btnApplyColor.get()));
  EXPECT_TRUE(shown(view().imgColorGL.get()));
  // Despite its name, imgColorlocked marks a colour that is unlocked: only number 4 shows it.
  for (int i = 0; i < Car::ColorCount; ++i)
    EXPECT_EQ(shown(view().imgColorlocked[static_cast<size_t>(i)].get()), i == 4) << i;
  EXPECT_FALSE(drag().canWander);
  EXPECT_TRUE(sent("ClickBtnColor"));
}

TEST_F(GarageTest, AnUnlockedSwatchPaintsAndStoresAtOnce) {
  current().UnColorLocked(4);
  tap(*view().btnColor);
  tap(*view().btnColors[4]);
  // Read from the button's own image, so the test follows the layout instead of repeating its
  // colours.
  const tx::Color swatch = view().btnColors[4]->object().getComponent<tx::Image>()->color();
  EXPECT_TRUE(sameColour(current().color, swatch));
  EXPECT_TRUE(sameColour(bodyColour(), swatch));
  // The save is read as well, because the car in memory does not prove that the choice was
  // written.
  EXPECT_TRUE(sameColour(SaveStore::GetColor("STR_COLOR0", tx::Color::black()), swatch));
  EXPECT_FALSE(shown(view().btnApplyColor.get()));
  EXPECT_TRUE(sent("ClickColorChange"));
  tap(*view().btnColor);  // closing keeps it
  EXPECT_TRUE(sameColour(bodyColour(), swatch));
}

TEST_F(GarageTest, ALockedSwatchOnlyPreviewsUntilApply) {
  // Taken before any swatch is tapped, to tell a preview on the model from a change to the car.
  const tx::Color stored = current().color;
  tap(*view().btnColor);
  tap(*view().btnColors[6]);
  const tx::Color swatch = view().btnColors[6]->object().getComponent<tx::Image>()->color();
  EXPECT_TRUE(sameColour(bodyColour(), swatch));
  EXPECT_TRUE(sameColour(current().color, stored));
  EXPECT_TRUE(shown(view().btnApplyColor.get()));
  // Closing without Apply puts the car's own colour back on the model.
  tap(*view().btnColor);
  EXPECT_TRUE(sameColour(bodyColour(), stored));

  // The spoiler is painted with the body; car 1 has none and paints all the same.
  tap(*view().btnColor);
  tap(*view().btnColors[6]);
  EXPECT_TRUE(sameColour(view().CurrPlayShare()->spoilerMaterial->getColor("_DiffuseColor"), swatch));
  tap(*view().btnColor);
  // The fixture gives a spoiler material to even car numbers only, so car 1 takes the path without
  // one.
  showCar(1);
  // A locked car refuses the paint panel, so it is unlocked first and the view refreshed.
  current().SetLocked(false);
  view().UpdateInfo(&current());
  tap(*view().btnColor);
  tap(*view().btnColors[6]);
  EXPECT_TRUE(sameColour(bodyColour(), swatch));
}

// A locked swatch shows Apply; a free one tapped after it hides it again, so Apply cannot charge for it.
TEST_F(GarageTest, AnUnlockedSwatchAfterALockedOneHidesApply) {
  current().UnColorLocked(4);
  // More than the 1000 that Apply costs, so a charge would go through and show in the balance.
  setCoins(5000);
  tap(*view().btnColor);
  tap(*view().btnColors[6]);
  ASSERT_TRUE(shown(view().btnApplyColor.get()));
  // Number 4 is already unlocked, so it is painted at once and nothing is left to apply.
  tap(*view().btnColors[4]);
  EXPECT_FALSE(shown(view().btnApplyColor.get()));
  EXPECT_EQ(pm().Coins(), 5000);
}

TEST_F(GarageTest, ApplyWithExactlyAThousandCoinsUnlocksTheColourForEveryCar) {
  setCoins(1000);
  tap(*view().btnColor);
  tap(*view().btnColors[6]);
  const tx::Color swatch = view().btnColors[6]->object().getComponent<tx::Image>()->color();
  tap(*view().btnApplyColor);
  EXPECT_EQ(pm().Coins(), 0);
  EXPECT_EQ(view().txtPlayerCoins->text(), "0");
  EXPECT_FALSE(current().colorLockeds[6]);
  EXPECT_TRUE(sameColour(current().color, swatch));
  EXPECT_TRUE(sameColour(SaveStore::GetColor("STR_COLOR0", tx::Color::black()), swatch));
  EXPECT_EQ(notice(), "Success");
  EXPECT_EQ(lastSound(), "Sound/paint");
  EXPECT_FALSE(shown(view().imgColor.get()));
  EXPECT_FALSE(shown(view().imgColorGL.get()));
  EXPECT_TRUE(shown(view().imgCarInfo.get()));
  EXPECT_TRUE(sent("ClickApplyColor"));
  // Car 3 was never painted here. Finding the colour unlocked on it after a restart shows that the
  // unlock was saved and does not belong to the painted car alone.
  game->restart();
  EXPECT_FALSE(CarManager::Instance->cars[3]->colorLockeds[6]);
}

TEST_F(GarageTest, ApplyShortOfCoinsOpensTheDiamondsPage) {
  // One coin short of the price.
  setCoins(999);
  tap(*view().btnColor);
  tap(*view().btnColors[6]);
  // Started before the tap, because the shop is not in this scene and its opening can only be read
  // from the log.
  tx::LogCapture log;
  tap(*view().btnApplyColor);
  EXPECT_EQ(notice(), "不足的金币");
  EXPECT_TRUE(log.contains("garage: opening the shop on page 0"));
  EXPECT_EQ(pm().Coins(), 999);
  EXPECT_TRUE(current().colorLockeds[6]);
}

// Top speed 200 in the table: shown as 300, and two thirds of the bar.
class GarageFastCar : public GarageTest {
 protected:
  void patchCars(nlohmann::json& rows) override {
    // Changes only car 0 at level 0. Entry 2 of the array is the speed; entry 0, patched by the
    // other fixture, sets the currency.
    for (auto& r : rows)
      if (r["carid"] == 0 && r["level"] == 0) r["carMaxSpeed"][2] = 200;
  }
};

TEST_F(GarageFastCar, TopSpeedReadsOneAndAHalfTimesAndFillsTheBarByThreeHundred) {
  EXPECT_EQ(view().txtMaxSpeed->text(), "300");
  EXPECT_EQ(view().txtCurrentSpeed->text(), "300");
  EXPECT_FLOAT_EQ(view().imgSpeed->fillAmount(), 200.0f / 300.0f);
  EXPECT_FLOAT_EQ(view().imgUpSpeed->fillAmount(), 200.0f / 300.0f);
}

}  // namespace

// Step 1 of top speed and of nitro priced in diamonds: the first upgrade of each, paid in diamonds.
class GarageDiamondFirstStep : public GarageTest {
 protected:
  void patchCars(nlohmann::json& rows) override {
    // The row of level 1 prices the step from 0 to 1, so this is the one to change for a first
    // upgrade.
    for (auto& r : rows)
      if (r["carid"] == 0 && r["level"] == 1) {
        r["carMaxSpeed"][0] = 1;
        r["carNos"][0] = 1.0;
      }
  }
};

TEST_F(GarageDiamondFirstStep, FromLevelZeroSpeedNamesZeroAndOneAndNitroOneAndTwo) {
  setDiamonds(100000);
  tap(*view().btnUp);
  EXPECT_EQ(view().imgSpeedUpPrice->sprite(), view().dia);
  // Summed before the taps, because each upgrade moves the next price on to the following step.
  const int cost = current().NextSpeedPrice() + current().NextFuelPrice();
  // False means diamonds; this makes sure the patch took effect before the texts are judged.
  ASSERT_FALSE(current().NextFuelCoinsOrDiamond());
  tap(*view().btnUpSpeed);
  // Paid in diamonds, speed names the old and the new level, here 0 and 1.
  EXPECT_EQ(notice(), "成功从0 升级到 1");
  tap(*view().btnUpFuel);
  // Nitro names the new level and the one after even when paid in diamonds, so the same step reads
  // 1 and 2.
  EXPECT_EQ(notice(), "成功从 1 升级到 2");
  EXPECT_EQ(pm().Tickets(), 100000 - cost);
}

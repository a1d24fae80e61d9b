/*
 * Builds a car from two sources: fixed data from the game tables and progress from SaveStore, both
 * looked up by car id. The constructor reads everything once; after that the setters write memory
 * and store together, while speed, brake, fuel and acceleration figures are fetched from the
 * tables at each call. Those getters differ only in the step they ask for: the one reached, the
 * one after it, or the last. GameDataGet::Instance must therefore be set before a car is built and
 * stay set while its figures are read.
 */
#include "game/data/Car.h"

#include "engine/core/Log.h"
#include "game/data/Amount.h"
#include "game/data/SaveStore.h"

namespace {
// The number follows the prefix directly: INT_SPEEDLEVEL and car 3 give "INT_SPEEDLEVEL3".
std::string key(const char* prefix, int n) { return prefix + std::to_string(n); }
GameDataGet& tables() { return *GameDataGet::Instance; }
// The step after `step`; a stored step at the top of the int range stays there (the lookup clamps).
int stepAfter(int step) { return SaturatingAdd(step, 1); }
}  // namespace

Car::Car(int carId, tx::Color c, std::string name) : id(carId), carname(std::move(name)) {
  // Index of the car's last table row, which is also its top upgrade step: 5 rows give 4. A car
  // without rows gets -1 and is still built, with default rate and price.
  level = static_cast<int>(tables().GetCarInfos(id).size()) - 1;
  if (level < 0) tx::Log::error("car " + std::to_string(id) + " has no rows in the car table");
  carRate = tables().GetCarInfoRate(id).value_or(CarLevel::C);
  CarPrice p = tables().GetCarInfoCoinOrDiaAndPrice(id).value_or(CarPrice{});
  coinsOrDia = p.isCoins;
  price = p.price;

  // With nothing saved, a car starts locked and at step 0 in each property.
  locked = SaveStore::GetBool(key(STR_CARACTIVE, id), true);
  speedLevel = SaveStore::GetInt(key(INT_SPEEDLEVEL, id), 0);
  brakeLevel = SaveStore::GetInt(key(INT_BRAKELEVEL, id), 0);
  fuelLevel = SaveStore::GetInt(key(INT_FUELLEVEL, id), 0);
  accLevel = SaveStore::GetInt(key(INT_ACCLEVEL, id), 0);

  color = SaveStore::GetColor(key(STR_COLOR, id), c);
  isfrist = SaveStore::GetBool(key(STR_FRIST_SET_COLOR, id), false);
  // The template colour is stored as the initial colour once, the first time this car is built.
  // Later runs read that saved colour back, so a changed template does not alter it. The isfrist
  // field itself stays false during the run that did the storing.
  if (!isfrist) {
    SaveStore::SetColor(key(STR_INIT_COLOR, id), c);
    SaveStore::SetBool(key(STR_FRIST_SET_COLOR, id), true);
  }
  initColor = SaveStore::GetColor(key(STR_INIT_COLOR, id), c);
  // The key ends in the colour's index, not the car's id, so every car loads its paint locks from
  // the same ten entries.
  for (int i = 0; i < ColorCount; ++i) colorLockeds[i] = SaveStore::GetBool(key(STR_COLORLODKED, i), true);
}

void Car::SetLocked(bool v) {
  locked = v;
  SaveStore::SetBool(key(STR_CARACTIVE, id), v);
  // Ownership is flushed at once; the step setters below only hand their value to the store.
  SaveStore::Flush();
}
void Car::SetSpeedLevel(int v) { SaveStore::SetInt(key(INT_SPEEDLEVEL, id), speedLevel = v); }
void Car::SetBrakeLevel(int v) { SaveStore::SetInt(key(INT_BRAKELEVEL, id), brakeLevel = v); }
void Car::SetFuelLevel(int v) { SaveStore::SetInt(key(INT_FUELLEVEL, id), fuelLevel = v); }
void Car::SetAccLevel(int v) { SaveStore::SetInt(key(INT_ACCLEVEL, id), accLevel = v); }

// When the table has no answer, the getters from here on return the matching field of a default
// CarUpData instead of failing.
float Car::CurrentMaxSpeed() const { return tables().GetCarInfoSpeed(id, speedLevel).value_or(CarUpData{}).theValue; }
float Car::CurrentBrake() const { return tables().GetCarInfoBrake(id, brakeLevel).value_or(CarUpData{}).theValue; }
float Car::CurrentFuel() const { return tables().GetCarInfoNos(id, fuelLevel).value_or(CarUpData{}).theValue; }
float Car::CurrentAcc() const { return tables().GetCarInfoAcc(id, accLevel).value_or(CarUpData{}).theValue; }
// At the top step this repeats the last row: with level 4 and speedLevel 4 it asks for 5, which
// the lookup clamps. Check SpeedMax() to learn whether a further step exists.
float Car::NextMaxSpeed() const { return tables().GetCarInfoSpeed(id, stepAfter(speedLevel)).value_or(CarUpData{}).theValue; }
float Car::NextBrake() const { return tables().GetCarInfoBrake(id, stepAfter(brakeLevel)).value_or(CarUpData{}).theValue; }
float Car::NextFuel() const { return tables().GetCarInfoNos(id, stepAfter(fuelLevel)).value_or(CarUpData{}).theValue; }
float Car::NextAcc() const { return tables().GetCarInfoAcc(id, stepAfter(accLevel)).value_or(CarUpData{}).theValue; }
// For a car without rows, level is -1, a step the table does not answer, so the default is
// returned.
float Car::MaxSpeed() const { return tables().GetCarInfoSpeed(id, level).value_or(CarUpData{}).theValue; }
float Car::MaxBrake() const { return tables().GetCarInfoBrake(id, level).value_or(CarUpData{}).theValue; }
float Car::MaxFuel() const { return tables().GetCarInfoNos(id, level).value_or(CarUpData{}).theValue; }
float Car::MaxAcc() const { return tables().GetCarInfoAcc(id, level).value_or(CarUpData{}).theValue; }
int Car::NextSpeedPrice() const { return tables().GetCarInfoSpeed(id, stepAfter(speedLevel)).value_or(CarUpData{}).price; }
int Car::NextBrakePrice() const { return tables().GetCarInfoBrake(id, stepAfter(brakeLevel)).value_or(CarUpData{}).price; }
int Car::NextFuelPrice() const { return tables().GetCarInfoNos(id, stepAfter(fuelLevel)).value_or(CarUpData{}).price; }
int Car::NextAccCoins() const { return tables().GetCarInfoAcc(id, stepAfter(accLevel)).value_or(CarUpData{}).price; }
bool Car::NextSpeedCoinOrDiamond() const { return tables().GetCarInfoSpeed(id, stepAfter(speedLevel)).value_or(CarUpData{}).isCoins; }
bool Car::NextBrakeCoinsOrDiamond() const { return tables().GetCarInfoBrake(id, stepAfter(brakeLevel)).value_or(CarUpData{}).isCoins; }
bool Car::NextFuelCoinsOrDiamond() const { return tables().GetCarInfoNos(id, stepAfter(fuelLevel)).value_or(CarUpData{}).isCoins; }
bool Car::NextAccCoinsOrPrice() const { return tables().GetCarInfoAcc(id, stepAfter(accLevel)).value_or(CarUpData{}).isCoins; }

void Car::UnColorLocked(int i) {
  // Checked before indexing the array; a bad index is logged and neither memory nor store changes.
  if (i < 0 || i >= ColorCount) {
    tx::Log::error("no paint colour " + std::to_string(i));
    return;
  }
  colorLockeds[i] = false;
  SaveStore::SetBool(key(STR_COLORLODKED, i), false);
}

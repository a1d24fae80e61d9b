/*
 * Declares the car as a mix of saved progress and table lookups. Lock state and upgrade steps are
 * private, so they change through setters that also save them. Id, paint and price data are public
 * fields, and assigning those touches memory only. The current, next and maximum figures are
 * computed on request from the step fields, so they follow a setter call immediately.
 */
#pragma once
#include <array>
#include <string>

#include "engine/math/Vec.h"
#include "game/data/GameDataGet.h"

// One player car: owned or locked, the step reached in each upgradeable property, and its paint.
class Car {
 public:
  // Save key prefixes; a number is appended to each. Changing a string, odd spelling included,
  // orphans what players have already saved under it.
  static constexpr const char* STR_CARACTIVE = "C.active";
  static constexpr const char* INT_SPEEDLEVEL = "INT_SPEEDLEVEL";
  static constexpr const char* INT_BRAKELEVEL = "INT_BRAKELEVEL";
  static constexpr const char* INT_FUELLEVEL = "INT_FUELLEVEL";
  static constexpr const char* INT_ACCLEVEL = "INT_ACCLEVEL";
  static constexpr const char* STR_COLOR = "STR_COLOR";
  // Followed by a colour index, where the other prefixes take the car id.
  static constexpr const char* STR_COLORLODKED = "STR_COLORLODKED";
  static constexpr const char* STR_FRIST_SET_COLOR = "STR_FRIST_SET_COLOR";
  static constexpr const char* STR_INIT_COLOR = "STR_INIT_COLOR";
  // Sizes colorLockeds and bounds the index UnColorLocked accepts.
  static constexpr int ColorCount = 10;

  // c: the template's body colour; name: the template's name.
  Car(int id, tx::Color c, std::string name);

  int ID() const { return id; }
  int Level() const { return level; }
  bool CoinsOrDia() const { return coinsOrDia; }

  bool Locked() const { return locked; }
  void SetLocked(bool v);
  int SpeedLevel() const { return speedLevel; }
  void SetSpeedLevel(int v);
  int BrakeLevel() const { return brakeLevel; }
  void SetBrakeLevel(int v);
  int FuelLevel() const { return fuelLevel; }
  void SetFuelLevel(int v);
  int AccLevel() const { return accLevel; }
  void SetAccLevel(int v);

  // Uses >= so that a saved step beyond a shortened table still counts as maxed, as does a car
  // without rows (0 >= -1).
  bool SpeedMax() const { return speedLevel >= level; }
  bool BrakeMax() const { return brakeLevel >= level; }
  bool FuelMax() const { return fuelLevel >= level; }
  bool AccMax() const { return accLevel >= level; }

  float CurrentMaxSpeed() const;
  float CurrentBrake() const;
  float CurrentFuel() const;
  float CurrentAcc() const;
  float NextMaxSpeed() const;
  float NextBrake() const;
  float NextFuel() const;
  float NextAcc() const;
  float MaxSpeed() const;
  float MaxBrake() const;
  float MaxFuel() const;
  float MaxAcc() const;
  // Cost of the step after the current one, in the currency told by the matching bool getter
  // below.
  int NextSpeedPrice() const;
  int NextBrakePrice() const;
  int NextFuelPrice() const;
  int NextAccCoins() const;
  bool NextSpeedCoinOrDiamond() const;
  bool NextBrakeCoinsOrDiamond() const;
  bool NextFuelCoinsOrDiamond() const;
  bool NextAccCoinsOrPrice() const;

  void UnColorLocked(int i);

  int id = 0;
  CarLevel carRate = CarLevel::C;
  // Top upgrade step, counted from 0; -1 when the car table has no rows for this id.
  int level = 0;
  bool isfrist = false;
  tx::Color initColor;
  // Loaded from STR_COLOR, or the template's colour when none is saved.
  tx::Color color;
  std::array<bool, ColorCount> colorLockeds{};
  std::string carname;
  bool coinsOrDia = true;
  int price = 0;

 private:
  bool locked = true;
  int speedLevel = 0;
  int brakeLevel = 0;
  int fuelLevel = 0;
  int accLevel = 0;
};

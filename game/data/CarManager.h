#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/Car.h"

// What the roster reads of a player car template: its name and its body colour.
struct CarTemplateLook {
  std::string name;
  tx::Color bodyColor = tx::Color::white();
};

// The car roster: every player car with its persisted state, the current car and colour.
class CarManager {
 public:
  static inline CarManager* Instance = nullptr;

  // One entry per car id; none where the template is missing (logged; the car gets white and no name).
  explicit CarManager(const std::vector<std::optional<CarTemplateLook>>& looks);
  ~CarManager();

  std::vector<std::unique_ptr<Car>> cars;  // in id order
  Car* currentCar = nullptr;
  tx::Color currentColor;

  Car* GetNextCar();
  Car* GetPreCar();
  void UnLockedAllCar();
  void UnLockedOneCar(int carid);
  int GetCarNumByCarlevel(CarLevel c) const;

 private:
  void Init(const std::vector<std::optional<CarTemplateLook>>& looks);
  int indexOfCurrent() const;
};

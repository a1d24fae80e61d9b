#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/data/Car.h"

class PlayShare;

// The car roster: every player car with its persisted state, the current car and colour.
class CarManager {
 public:
  static inline CarManager* Instance = nullptr;

  explicit CarManager(const std::vector<tx::Ref<PlayShare>>& pss);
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
  void Init(const std::vector<tx::Ref<PlayShare>>& pss);
  int indexOfCurrent() const;
};

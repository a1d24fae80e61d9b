/*
 * Builds one Car per template and tracks which is current. Construction publishes the manager,
 * creates the cars in id order, makes sure the first is unlocked, then picks the current car and
 * its colour. The cars load their own state, so the game tables must be ready first. The manager
 * owns them, and currentCar is a plain pointer into that list.
 */
#include "game/data/CarManager.h"

#include "engine/core/Log.h"

CarManager::CarManager(const std::vector<std::optional<CarTemplateLook>>& looks) {
  Instance = this;
  Init(looks);
}

CarManager::~CarManager() {
  if (Instance == this) Instance = nullptr;
}

void CarManager::Init(const std::vector<std::optional<CarTemplateLook>>& looks) {
  for (size_t i = 0; i < looks.size(); ++i) {
    tx::Color c = tx::Color::white();
    std::string name;
    if (looks[i]) {
      name = looks[i]->name;
      c = looks[i]->bodyColor;
    } else {
      tx::Log::error("car template " + std::to_string(i) + " is missing");
    }
    // The position becomes the id, so a missing template still takes its slot and later ids do not
    // shift.
    cars.push_back(std::make_unique<Car>(static_cast<int>(i), c, name));
  }
  // Done before the pick below, so a roster that is not empty has at least one unlocked car to
  // choose.
  if (!cars.empty() && cars[0]->Locked()) cars[0]->SetLocked(false);
  currentCar = nullptr;
  // No early exit: the last unlocked car wins, so with 0 and 2 unlocked the current car is 2.
  for (auto& c : cars)
    if (!c->Locked()) currentCar = c.get();
  if (currentCar) currentColor = currentCar->color;
}

int CarManager::indexOfCurrent() const {
  for (size_t i = 0; i < cars.size(); ++i)
    if (cars[i].get() == currentCar) return static_cast<int>(i);
  return -1;
}

Car* CarManager::GetNextCar() {
  if (cars.empty()) return nullptr;
  int i = indexOfCurrent();
  // Wraps at the end: from index 4 of 5, (4 + 1) % 5 is 0. Locked cars are visited too.
  currentCar = i < 0 ? cars[0].get() : cars[(static_cast<size_t>(i) + 1) % cars.size()].get();
  return currentCar;
}

Car* CarManager::GetPreCar() {
  if (cars.empty()) return nullptr;
  int i = indexOfCurrent();
  // Adding the size first keeps the unsigned value from going below zero: from 0 of 5, (0 + 5 - 1)
  // % 5 is 4.
  currentCar = i < 0 ? cars[0].get() : cars[(static_cast<size_t>(i) + cars.size() - 1) % cars.size()].get();
  return currentCar;
}

void CarManager::UnLockedAllCar() {
  for (auto& c : cars) c->SetLocked(false);
}

void CarManager::UnLockedOneCar(int carid) {
  if (carid < 0 || carid >= static_cast<int>(cars.size())) {
    tx::Log::error("no car " + std::to_string(carid));
    return;
  }
  cars[static_cast<size_t>(carid)]->SetLocked(false);
}

int CarManager::GetCarNumByCarlevel(CarLevel c) const {
  int n = 0;
  // The bool adds 1 for each unlocked car of that rate, 0 otherwise.
  for (auto& car : cars) n += !car->Locked() && car->carRate == c;
  return n;
}

#include "game/data/CarManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/vehicles/PlayShare.h"

CarManager::CarManager(const std::vector<tx::Ref<PlayShare>>& pss) {
  Instance = this;
  Init(pss);
}

CarManager::~CarManager() {
  if (Instance == this) Instance = nullptr;
}

void CarManager::Init(const std::vector<tx::Ref<PlayShare>>& pss) {
  for (size_t i = 0; i < pss.size(); ++i) {
    tx::Color c = tx::Color::white();
    std::string name;
    if (PlayShare* ps = pss[i].get()) {
      name = ps->object().name;
      if (ps->bodyMaterial && ps->bodyMaterial->hasProperty("_DiffuseColor"))
        c = ps->bodyMaterial->getColor("_DiffuseColor");
    } else {
      tx::Log::error("car template " + std::to_string(i) + " is missing");
    }
    cars.push_back(std::make_unique<Car>(static_cast<int>(i), c, name));
  }
  if (!cars.empty() && cars[0]->Locked()) cars[0]->SetLocked(false);
  currentCar = nullptr;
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
  currentCar = i < 0 ? cars[0].get() : cars[(static_cast<size_t>(i) + 1) % cars.size()].get();
  return currentCar;
}

Car* CarManager::GetPreCar() {
  if (cars.empty()) return nullptr;
  int i = indexOfCurrent();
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
  for (auto& car : cars) n += !car->Locked() && car->carRate == c;
  return n;
}

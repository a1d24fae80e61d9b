#include "game/common/GameLayers.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Layers.h"
#include "game/common/Tag.h"

namespace {

struct Wanted {
  const char* name;
  int layer;
};
constexpr Wanted kLayers[] = {{LayM::Car, 8}, {LayM::Road, 9}, {LayM::Wheel, 10}, {LayM::Scene, 11}};

int lookUp(const char* name) {
  int layer = tx::Layers::nameToLayer(name);
  if (layer >= 0) return layer;
  static bool told = false;
  if (!told) {
    told = true;
    tx::Log::error(std::string("layer \"") + name + "\" is not registered; the game's layers are named at boot");
  }
  return 0;
}

}  // namespace

namespace game_layers {

void registerAll() {
  for (const Wanted& w : kLayers) {
    if (tx::Layers::nameToLayer(w.name) >= 0) continue;
    int layer = w.layer;
    while (layer < tx::Layers::kCount && !tx::Layers::layerToName(layer).empty()) ++layer;
    if (layer >= tx::Layers::kCount || !tx::Layers::setName(layer, w.name))
      tx::Log::error(std::string("no free object layer for \"") + w.name + "\"");
  }
}

int car() { return lookUp(LayM::Car); }
int road() { return lookUp(LayM::Road); }
int wheel() { return lookUp(LayM::Wheel); }
int scene() { return lookUp(LayM::Scene); }

}  // namespace game_layers

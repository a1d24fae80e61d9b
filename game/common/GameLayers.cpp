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
// The close-call volumes that ride on every car: they only look for cars and walls.
constexpr const char* kCloseCall = "CloseCall";
// The land around the road: apart from the walls' "Scene", so the close-call volumes leave it out.
constexpr const char* kGround = "Ground";
constexpr Wanted kLayers[] = {{LayM::Car, 8},   {LayM::Road, 9},  {LayM::Wheel, 10},
                              {LayM::Scene, 11}, {kCloseCall, 12}, {kGround, 13}};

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
  // A volume on every car sits in the road all race long: leaving those pairs (and the ground, the
  // wheels and the track's triggers) out of the broadphase spares their mesh walks. Walls live on
  // "Scene".
  const int cc = tx::Layers::nameToLayer(kCloseCall);
  if (cc < 0) return;
  const int keep[] = {tx::Layers::nameToLayer(LayM::Car), tx::Layers::nameToLayer(LayM::Scene)};
  for (int l = 0; l < tx::Layers::kCount; ++l)
    tx::Layers::ignoreLayerCollision(cc, l, l != keep[0] && l != keep[1]);
}

int car() { return lookUp(LayM::Car); }
int road() { return lookUp(LayM::Road); }
int wheel() { return lookUp(LayM::Wheel); }
int scene() { return lookUp(LayM::Scene); }
int closeCall() { return lookUp(kCloseCall); }
int ground() { return lookUp(kGround); }

}  // namespace game_layers

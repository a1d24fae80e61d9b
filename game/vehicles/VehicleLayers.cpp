/*
 * Gives each layer name a number by looking it up, then claiming its preferred slot, then the
 * first free one from 8 up. Nothing is cached here, so each call repeats the lookup.
 */
#include "game/vehicles/VehicleLayers.h"

#include "engine/core/Log.h"
#include "engine/physics/Layers.h"
#include "game/shell/Tag.h"

namespace {

int ensure(const char* name, int preferred) {
  int layer = tx::Layers::nameToLayer(name);
  if (layer >= 0) return layer;
  if (tx::Layers::layerToName(preferred).empty() && tx::Layers::setName(preferred, name)) return preferred;
  // The preferred slot is taken by another name: the first free user layer.
  for (int i = 8; i < tx::Layers::kCount; ++i)
    if (tx::Layers::layerToName(i).empty() && tx::Layers::setName(i, name)) return i;
  tx::Log::error(std::string("no free object layer for \"") + name + "\"");
  // With no free slot the caller still gets a valid index, 0, and the error is logged again on
  // each call.
  return 0;
}

}  // namespace

namespace vehicle_layers {
int car() { return ensure(LayM::Car, 8); }
int road() { return ensure(LayM::Road, 9); }
int wheel() { return ensure(LayM::Wheel, 10); }
int scene() { return ensure(LayM::Scene, 11); }
void registerAll() {
  car();
  road();
  wheel();
  scene();
}
}  // namespace vehicle_layers

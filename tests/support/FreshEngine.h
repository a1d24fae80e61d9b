#pragma once
// A fresh engine for a test or benchmark that builds the game's objects: no scenes, the game's
// layers named, the pools empty, a cleared resource store that decodes sounds. The fixture adds
// what else it needs (the asset folder, sprites, the physics, its scenes).
#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/physics/Layers.h"
#include "game/common/GameLayers.h"
#include "game/shell/PoolManager.h"

inline void freshGameEngine() {
  tx::Engine::reset();
  tx::Layers::reset();
  game_layers::registerAll();
  PoolManager::Reset();
  tx::ResourceStore& store = tx::ResourceStore::get();
  store.reset();
  tx::registerAudioLoaders(store);
}

// The same, with the templates of the effects, the player cars and the opponents registered.
inline void freshEngineWithCars() {
  freshGameEngine();
  registerEffectTemplates();
  registerCarTemplates();
  registerOpponentTemplates();
}

#pragma once
#include <cstdint>

#include "engine/math/Vec.h"
#include "engine/physics/PhysicsSystem.h"

// The game's own content on a fresh engine, as the game boots it: the layers, the real assets with their
// sprite and audio loaders, silent sound, preferences in memory, the physics, the event system, a clear
// input, seeded random, the screen at `screen` and every scene builder registered. No scene is loaded.
// Destroying it leaves the engine and the game's statics as the next test expects to find them.
class ContentBoot {
 public:
  explicit ContentBoot(uint64_t seed, tx::Vec2 screen = {1280, 720});
  ~ContentBoot();
  ContentBoot(const ContentBoot&) = delete;
  ContentBoot& operator=(const ContentBoot&) = delete;

 private:
  tx::PhysicsSystem physics_;
};

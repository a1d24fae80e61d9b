/*
 * Builds and tears down the global engine state that content tests run on. The constructor starts
 * with freshGameEngine(), which resets the engine and the resource store, so the asset root,
 * sprite loaders and physics must be set after it.
 */
#include "tests/support/ContentBoot.h"

#include "content/Content.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Layers.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/PoolManager.h"
#include "tests/support/FreshEngine.h"

ContentBoot::ContentBoot(uint64_t seed, tx::Vec2 screen) {
  freshGameEngine();
  tx::ResourceStore& store = tx::ResourceStore::get();
  store.setRoot(TARVIX_ASSETS_DIR);
  tx::registerSpriteLoaders(store);
  tx::AudioSystem::get().useSilent();
  tx::PrefStore::openInMemory();
  tx::Random::seed(seed);
  tx::engine().addSubsystem(&physics_);
  tx::EventSystem::get().install();
  tx::Input::get().reset();
  tx::Screen::get().setSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
  registerContent(ContentOptions{});
}

ContentBoot::~ContentBoot() {
  tx::EventSystem::get().clear();
  tx::Input::get().reset();
  // The engine was given a pointer to physics_, so it is reset here in the body, while that member
  // is still alive; members are destroyed after the body ends.
  tx::Engine::reset();
  PoolManager::Reset();
  tx::PrefStore::close();
  TextLuangerManager::Clear();
  tx::Layers::reset();
  tx::Screen::get().setSize(1280, 720);
  tx::clock().timeScale = 1.0f;
}

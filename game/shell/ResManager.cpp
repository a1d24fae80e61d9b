/*
 * Caches assets by name in front of the resource store and publishes itself through Instance while
 * it lives.
 */
#include "game/shell/ResManager.h"

#include "engine/assets/ResourceStore.h"

ResManager::ResManager() { Instance = this; }

ResManager::~ResManager() {
  // A manager created later may have taken over Instance, which must then stay set.
  if (Instance == this) Instance = nullptr;
}

std::shared_ptr<tx::Asset> ResManager::LoadPrefab(const std::string& prefabName) {
  if (prefabName.empty()) return nullptr;
  auto it = cache_.find(prefabName);
  if (it == cache_.end()) {
    // A missing asset is cached as none too, so it is not looked up again.
    auto asset = tx::ResourceStore::get().load(prefabName);
    it = cache_.emplace(prefabName, PrefabToLoad{asset, prefabName}).first;
  }
  return it->second.Prefab;
}

void ResManager::UnLoadPrefab(const std::string& prefabName) {
  auto it = cache_.find(prefabName);
  if (it == cache_.end()) return;
  // The cache gives up its own reference before the store is asked to unload. Names that were
  // never cached do not reach the store.
  it->second.Prefab.reset();
  cache_.erase(it);
  tx::ResourceStore::get().unload(prefabName);
}

void ResManager::UnLoadAll() {
  cache_.clear();
  tx::ResourceStore::get().unloadUnused();
}

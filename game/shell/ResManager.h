#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

// Asset cache: each asset is fetched from the resource store once, then served from here.
class ResManager {
 public:
  struct PrefabToLoad {
    std::shared_ptr<tx::Asset> Prefab;
    std::string PrefabName;
  };

  static inline ResManager* Instance = nullptr;

  ResManager();
  ~ResManager();

  std::shared_ptr<tx::Asset> LoadPrefab(const std::string& prefabName);
  template <class T>
  std::shared_ptr<T> LoadPrefab(const std::string& prefabName) {
    return std::dynamic_pointer_cast<T>(LoadPrefab(prefabName));
  }
  void UnLoadPrefab(const std::string& prefabName);
  void UnLoadAll();
  bool IsCached(const std::string& prefabName) const { return cache_.count(prefabName) > 0; }

 private:
  std::map<std::string, PrefabToLoad> cache_;
};

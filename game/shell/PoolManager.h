#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class ObjectPool {
 public:
  std::string Name;
  tx::Ref<tx::SceneObject> Prefab;  // the template the pool copies
  int MaxCount = 0;
  std::vector<tx::Ref<tx::SceneObject>> PrefabList;  // instances so far, oldest first

  // A free (inactive) instance, activated; else a new copy, recycling the oldest when full.
  tx::SceneObject* GetObject();
  void HideObject(tx::SceneObject* go);
  bool Contains(tx::SceneObject* go) const;
  void HideAllObject();
};

// The data asset "pool": {"PoolList": [{"Name": ..., "Prefab": template name, "MaxCount": n}]}.
struct ObjectPoolList {
  std::vector<ObjectPool> PoolList;
};

class PoolManager {
 public:
  // Built from the data asset "pool" on first use.
  static PoolManager* Instance();
  // Forget the process-wide instance (tests, engine reset).
  static void Reset();

  bool HasObject(const std::string& poolName) const;
  tx::SceneObject* GetObject(const std::string& poolName);
  void HideObjet(tx::SceneObject* go);
  void HideAllObject(const std::string& poolName);
  void InitAllPool();

  // Builds the pool map from a list; false (logged) at a duplicate pool name.
  bool Build(const ObjectPoolList& list);
  const std::map<std::string, ObjectPool>& Pools() const { return pools_; }

 private:
  std::map<std::string, ObjectPool> pools_;
};

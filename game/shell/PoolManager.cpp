/*
 * Reuses scene objects through named pools, so that frequent spawns need not copy a template each
 * time. The first Instance call reads the "pool" asset into a list and builds the map from it;
 * requests then go by name to one ObjectPool. Callers give an object back by hiding it, since
 * inactive means free.
 */
#include "game/shell/PoolManager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/DataAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// Prefers an inactive instance and copies the template only when all are in use. The returned
// object is active either way, but a reused one keeps whatever state it had when it was hidden.
tx::SceneObject* ObjectPool::GetObject() {
  for (auto& r : PrefabList)
    if (r && !r->activeSelf()) {
      r->setActive(true);
      return r.get();
    }
  // Instances destroyed with their scene no longer count.
  std::erase_if(PrefabList, [](const tx::Ref<tx::SceneObject>& r) { return !r; });
  // With MaxCount 2 and both instances active, a third request destroys the oldest, copies the
  // template and leaves two again. The emptiness test protects front(), so a MaxCount of 0 still
  // yields one object and behaves like 1.
  if (static_cast<int>(PrefabList.size()) >= MaxCount && !PrefabList.empty()) {
    tx::engine().destroy(PrefabList.front().get());
    PrefabList.erase(PrefabList.begin());
  }
  if (!Prefab) {
    tx::Log::error("pool " + Name + " has no template");
    return nullptr;
  }
  tx::SceneObject* copy = tx::engine().instantiate(*Prefab);
  // A copy can start out inactive, and would then count as free although the caller holds it.
  if (!copy->activeSelf()) copy->setActive(true);
  PrefabList.push_back(copy);
  return copy;
}

void ObjectPool::HideObject(tx::SceneObject* go) {
  // Objects of other owners are left alone. Null never matches, because Contains skips empty
  // references.
  if (Contains(go)) go->setActive(false);
}

bool ObjectPool::Contains(tx::SceneObject* go) const {
  for (auto& r : PrefabList)
    if (r && r.get() == go) return true;
  return false;
}

void ObjectPool::HideAllObject() {
  for (auto& r : PrefabList)
    if (r && r->activeSelf()) r->setActive(false);
}

namespace {
std::unique_ptr<PoolManager>& instanceSlot() {
  static std::unique_ptr<PoolManager> slot;
  return slot;
}

ObjectPoolList readPoolAsset() {
  ObjectPoolList list;
  auto asset = tx::ResourceStore::get().load<tx::DataAsset>("pool");
  if (!asset) {
    tx::Log::error("data asset \"pool\" is missing");
    return list;
  }
  const auto& j = asset->json;
  if (!j.is_object() || !j.contains("PoolList") || !j["PoolList"].is_array()) {
    tx::Log::error("pool.json: expected an object with the array \"PoolList\"");
    return list;
  }
  int row = 0;
  for (const auto& item : j["PoolList"]) {
    ObjectPool pool;
    if (!item.is_object() || !item.contains("Name") || !item["Name"].is_string() || !item.contains("Prefab") ||
        !item["Prefab"].is_string() || !item.contains("MaxCount") || !item["MaxCount"].is_number_integer()) {
      // A malformed row is skipped and the rest still load. Rows are counted from 0 in the
      // messages, skipped ones included.
      tx::Log::error("pool.json: row " + std::to_string(row) + " needs \"Name\", \"Prefab\" and \"MaxCount\"");
      ++row;
      continue;
    }
    pool.Name = item["Name"].get<std::string>();
    pool.MaxCount = item["MaxCount"].get<int>();
    std::string prefabName = item["Prefab"].get<std::string>();
    if (auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(prefabName))
      pool.Prefab = tmpl->root();
    else
      tx::Log::error("pool.json: row " + std::to_string(row) + ", column \"Prefab\": no template named \"" +
                     prefabName + "\"");
    // A row whose template was not found is kept too: HasObject reports the pool, but GetObject
    // logs an error and returns null.
    list.PoolList.push_back(std::move(pool));
    ++row;
  }
  return list;
}
}  // namespace

PoolManager* PoolManager::Instance() {
  auto& slot = instanceSlot();
  if (!slot) {
    // The manager is kept even when the asset is missing or malformed, so the asset is not read
    // again until Reset.
    slot = std::make_unique<PoolManager>();
    slot->Build(readPoolAsset());
  }
  return slot.get();
}

void PoolManager::Reset() { instanceSlot().reset(); }

bool PoolManager::Build(const ObjectPoolList& list) {
  for (const auto& p : list.PoolList) {
    // Building stops at the duplicate and keeps what came before: rows A, B, A, C leave the pools
    // A and B.
    if (pools_.count(p.Name)) {
      tx::Log::error("pool \"" + p.Name + "\" is defined twice");
      return false;
    }
    pools_[p.Name] = p;
  }
  return true;
}

bool PoolManager::HasObject(const std::string& poolName) const { return pools_.count(poolName) > 0; }

tx::SceneObject* PoolManager::GetObject(const std::string& poolName) {
  auto it = pools_.find(poolName);
  if (it == pools_.end()) {
    tx::Log::error("没有这个 " + poolName + " 池子！");
    return nullptr;
  }
  return it->second.GetObject();
}

void PoolManager::HideObjet(tx::SceneObject* go) {
  for (auto& [name, pool] : pools_)
    if (pool.Contains(go)) {
      pool.HideObject(go);
      return;
    }
}

void PoolManager::HideAllObject(const std::string& poolName) {
  auto it = pools_.find(poolName);
  if (it == pools_.end()) {
    tx::Log::error("没有这个 " + poolName + " 池子！");
    return;
  }
  it->second.HideAllObject();
}

void PoolManager::InitAllPool() {
  // Only forgets the instances: they are neither hidden nor destroyed here, and templates and
  // limits stay.
  for (auto& [name, pool] : pools_) pool.PrefabList = {};
}

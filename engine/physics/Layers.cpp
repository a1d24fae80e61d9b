/*
 * Keeps the names of the object layers and the matrix of which layers collide, in one table for
 * the whole process. The matrix is one mask per layer and is kept symmetric, so a lookup reads a
 * single row. Out-of-range layers never index the table: lookups give neutral answers and changes
 * are logged and refused.
 */
#include "engine/physics/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace tx {

namespace {

struct LayerTable {
  std::array<std::string, Layers::kCount> names;
  std::array<LayerMask, Layers::kCount> collideWith;
  LayerTable() { reset(); }
  void reset() {
    for (auto& n : names) n.clear();
    names[0] = "Default";
    names[kIgnoreRaycastLayer] = "Ignore Raycast";
    collideWith.fill(kAllLayers);
  }
};

LayerTable& table() {
  // Built on first use, so code running during static initialisation can already use the layers.
  static LayerTable t;
  return t;
}

bool inRange(int layer) { return layer >= 0 && layer < Layers::kCount; }

}  // namespace

int Layers::nameToLayer(std::string_view name) {
  // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
  // of them.
  if (name.empty()) return -1;
  auto& t = table();
  for (int i = 0; i < kCount; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

const std::string& Layers::layerToName(int layer) {
  static const std::string none;
  return inRange(layer) ? table().names[layer] : none;
}

bool Layers::setName(int layer, std::string_view name) {
  if (!inRange(layer)) {
    Log::error("layer " + std::to_string(layer) + " is out of range 0..31");
    return false;
  }
  int existing = nameToLayer(name);
  // Giving a layer the name it already has is allowed. An empty name is never found as taken, so
  // it can clear any layer's name.
  if (existing >= 0 && existing != layer) {
    Log::error("layer name '" + std::string(name) + "' is already used by layer " + std::to_string(existing));
    return false;
  }
  table().names[layer] = std::string(name);
  return true;
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  for (auto n : names) {
    int l = nameToLayer(n);
    if (l < 0) {
      Log::warning("unknown layer '" + std::string(n) + "' left out of a layer mask");
      continue;
    }
    m |= maskOf(l);
  }
  return m;
}

void Layers::ignoreLayerCollision(int a, int b, bool ignore) {
  if (!inRange(a) || !inRange(b)) {
    Log::error("ignoreLayerCollision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) +
               ")");
    return;
  }
  auto& t = table();
  if (ignore) {
    // For layers 3 and 5 this clears bit 5 in row 3 and bit 3 in row 5.
    t.collideWith[a] &= ~maskOf(b);
    t.collideWith[b] &= ~maskOf(a);
  } else {
    t.collideWith[a] |= maskOf(b);
    t.collideWith[b] |= maskOf(a);
  }
}

// An out-of-range layer collides with nothing, so it reports as ignored.
bool Layers::getIgnoreLayerCollision(int a, int b) { return !collides(a, b); }

bool Layers::collides(int a, int b) {
  if (!inRange(a) || !inRange(b)) return false;
  return (table().collideWith[a] & maskOf(b)) != 0;
}

LayerMask Layers::collisionMask(int layer) { return inRange(layer) ? table().collideWith[layer] : 0; }

void Layers::reset() { table().reset(); }

}  // namespace tx

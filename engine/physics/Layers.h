#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tx {

// A set of object layers, one bit per layer.
using LayerMask = uint32_t;

inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kIgnoreRaycastLayer = 2;
// Queries default to every layer but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << kIgnoreRaycastLayer);

// The process-wide layer table: names of the 32 object layers and which layers collide.
// "Default" (0) and "Ignore Raycast" (2) are built in; the game registers the rest.
class Layers {
 public:
  static constexpr int kCount = 32;

  // -1 when the name is not registered.
  static int nameToLayer(std::string_view name);
  // Empty when the layer has no name or is out of range.
  static const std::string& layerToName(int layer);
  // Names a layer. False (and logged) for a layer out of range or a name already used elsewhere.
  static bool setName(int layer, std::string_view name);

  static LayerMask maskOf(int layer) { return layer >= 0 && layer < kCount ? LayerMask{1} << layer : 0; }
  // Mask of the named layers; unknown names are logged and left out.
  static LayerMask mask(std::initializer_list<std::string_view> names);

  // The collision matrix. Both directions change together.
  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  static bool getIgnoreLayerCollision(int a, int b);
  static bool collides(int a, int b);
  // Layers that collide with this one.
  static LayerMask collisionMask(int layer);

  // Back to the built-in names and a full matrix (tests start from here).
  static void reset();
};

}  // namespace tx

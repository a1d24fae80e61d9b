#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Image;
class Sprite;
}  // namespace tx
class MapMarker;

// The minimap: a picture of the track with a marker per car and one for the finish line, seen from above
// (world x to the right, world z up the picture). A marker sits at f × (its x, z − Centre's x, z) from
// the picture's middle, turned by the car's heading.
class MiniMap : public tx::Component {
  TX_COMPONENT(MiniMap)
 public:
  static inline tx::Ref<MiniMap> Instance;

  std::vector<std::shared_ptr<tx::Sprite>> smallIcon;  // 0 player, 2 finish line, others opponents
  tx::Ref<tx::SceneObject> Centre;                     // world point at the picture's centre
  std::vector<std::shared_ptr<tx::Sprite>> maps;       // track pictures by race scene number
  std::vector<float> fs;                               // world-to-minimap scale per race scene
  tx::Ref<tx::Image> map;                              // parent of the marker images
  int mapIndex = 0;
  float f = 1.0f;
  std::vector<tx::Ref<MapMarker>> markers;

  // Puts the marker on the list (add) or under the car markers (not add), then places it once.
  void AddMarker(MapMarker* mar, bool add);
  void RemoveMarker(MapMarker* mar);
  void UpdateMarker(MapMarker* mar);

  // Picks the picture and scale of the active scene (race scenes are named by their number).
  void onCreate() override;
  void onPhysicsStep() override;
};

// On each car and on the finish-line holder: the marker it puts on the minimap.
class MapMarker : public tx::Component {
  TX_COMPONENT(MapMarker)
 public:
  static constexpr int kKeptIcon = 3;  // markers with this icon stay on the map when their car leaves

  tx::Ref<tx::Image> markerImage;
  float markerSize = 10.0f;
  int iconID = 1;

  void onStart() override;
  // The car left the race (knocked out): its marker goes, unless its icon is kKeptIcon.
  void Disabled();
};

#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {
class Camera;
class Image;
class Sprite;
class Text;
}  // namespace tx
class Zelk_AICarController;

// A label that follows a car on screen: its racer name, rank and distance to the player, eased toward
// the car's screen position as the race camera sees it. Hidden while the car is out of the race or
// behind the camera.
class UIFollowTarget : public tx::Component {
  TX_COMPONENT(UIFollowTarget)
 public:
  tx::Ref<Zelk_AICarController> target;
  tx::Ref<Zelk_AICarController> player;
  float lerpSpeed = 2.0f;
  bool showDis = true, showName = true, showRank = true;
  tx::Ref<tx::Text> txtName, txtDis;
  tx::Ref<tx::Image> imgRank;
  std::vector<std::shared_ptr<tx::Sprite>> rankSprites;  // by rank - 1
  tx::Ref<tx::SceneObject> face;  // what is shown; the label's own object keeps following
  tx::Vec3 aim;                   // the point followed, in the car's own frame (metres)

  void onLateFrame() override;

  // The whole metres between the two cars, as the label writes them ("12 m").
  static std::string DistanceText(float metres);
  // Screen pixels (origin bottom-left) of a world point as `cam` draws it; false behind the camera.
  static bool WorldToScreen(const tx::Camera& cam, const tx::Vec3& world, tx::Vec2& screen);

 private:
  bool placed = false;  // eased from the last place; a label that has just appeared jumps there
  void Hide();
};

// The opponents' labels of the info overlay, and the cars' minimap markers: once the race controller
// has put the field on the grid, every car gets a MapMarker (the player's larger) and every opponent a
// copy of `labelTemplate` under this object.
class FieldLabels : public tx::Component {
  TX_COMPONENT(FieldLabels)
 public:
  tx::Ref<UIFollowTarget> labelTemplate;
  float playerMarkerSize = 14.0f;
  float opponentMarkerSize = 11.0f;

  void onLateFrame() override;

 private:
  bool done = false;
};

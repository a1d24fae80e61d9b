/*
 * Shows the track picture and keeps an icon on it for each marked object. MiniMap::onCreate
 * settles the picture and scale; each MapMarker then builds its own image in onStart and passes
 * itself to AddMarker. Listed markers are placed again on every physics step, the finish line just
 * once. The minimap has to exist before a marker starts, or that marker gets no icon.
 */
#include "game/race/MiniMap.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Tag.h"

namespace {

// A race scene's number from its name; -1 for any other name.
int sceneNumber(const std::string& name) {
  // The whole name has to be a number: "12" gives 12, while "12b" stops short of the end and gives
  // -1.
  int n = -1;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc() || end != name.data() + name.size() || n < 0) return -1;
  return n;
}

template <class T>
const T* at(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

void MiniMap::onCreate() {
  Instance = this;
  markers.clear();
  tx::Scene* scene = object().scene();
  const std::string name = scene ? scene->name() : std::string();
  auto* picture = getComponent<tx::Image>();
  // A race scene shows the picture of its number; a scene named otherwise that races a track (the
  // track demo) the one its layout gave. The tutorial keeps the picture index and scale it was given.
  if (name != "Guide") {
    if (const int number = sceneNumber(name); number >= 0) mapIndex = number;
    if (const float* scale = at(fs, mapIndex))
      f = *scale;
    else
      tx::Log::warning("MiniMap: no scale for scene '" + name + "'");
  }
  if (const auto* sprite = at(maps, mapIndex); sprite && picture)
    picture->setSprite(*sprite);
  else
    tx::Log::warning("MiniMap: no track picture for scene '" + name + "'");
}

void MiniMap::onPhysicsStep() {
  // Refs to destroyed markers test false and are dropped before the loop uses the rest.
  std::erase_if(markers, [](const tx::Ref<MapMarker>& m) { return !m; });
  for (const auto& m : markers) UpdateMarker(m.get());
}

void MiniMap::AddMarker(MapMarker* mar, bool add) {
  if (!mar) return;
  // A marker already listed is left alone, so adding it twice cannot make it update twice per
  // step.
  if (std::find(markers.begin(), markers.end(), tx::Ref<MapMarker>(mar)) != markers.end()) return;
  if (add)
    markers.emplace_back(mar);
  else if (mar->markerImage)
    mar->markerImage->transform().setAsFirstSibling();
  UpdateMarker(mar);
}

void MiniMap::RemoveMarker(MapMarker* mar) {
  std::erase_if(markers, [mar](const tx::Ref<MapMarker>& m) { return !m || m.get() == mar; });
}

void MiniMap::UpdateMarker(MapMarker* mar) {
  if (!mar || !mar->markerImage) return;
  const tx::Vec3 p = mar->transform().position();
  const tx::Vec3 c = Centre ? Centre->transform().position() : tx::Vec3{};
  tx::Transform& icon = mar->markerImage->transform();
  // With f at 0.5, Centre at x 100, z 40 and a car at x 160, z 20, the icon lands at (30, -10).
  icon.setLocalPosition({f * (p.x - c.x), f * (p.z - c.z), 0.0f});
  // The icon turns the opposite way to the heading: 90 becomes 270.
  icon.setLocalEulerAngles({0.0f, 0.0f, 360.0f - mar->transform().eulerAngles().y});
}

void MapMarker::onStart() {
  MiniMap* mini = MiniMap::Instance.get();
  if (!mini) return;
  if (!mini->map) {
    tx::Log::warning("MapMarker on '" + object().name + "': the minimap has no marker layer");
    return;
  }
  tx::SceneObject* obj = mini->map->object().createChild("Marker");
  auto* rt = obj->addComponent<tx::RectTransform>();
  rt->setSizeDelta({markerSize, markerSize});
  obj->transform().setLocalPosition({});
  obj->transform().setLocalScale({1, 1, 1});
  auto* img = obj->addComponent<tx::Image>();
  // Icons must not catch touches meant for the widgets around them.
  img->raycastTarget = false;
  markerImage = img;

  auto icon = [&](int i) {
    if (const auto* s = at(mini->smallIcon, i))
      img->setSprite(*s);
    else
      tx::Log::warning("MapMarker on '" + object().name + "': no minimap icon " + std::to_string(i));
  };
  const std::string& tag = object().tag;
  if (tag == Tag::Player) {
    icon(0);
    mini->AddMarker(this, true);
  } else if (tag == Tag::AI) {
    icon(iconID);
    mini->AddMarker(this, true);
  } else if (tag == Tag::StartPos) {
    // Drawn under the cars and placed once: the line does not move.
    icon(2);
    mini->AddMarker(this, false);
  } else {
    // Any other tag is tracked like a car, but its image gets no sprite here.
    mini->AddMarker(this, true);
  }
}

void MapMarker::Disabled() {
  if (iconID == kKeptIcon) return;
  if (MiniMap::Instance) MiniMap::Instance->RemoveMarker(this);
  if (markerImage) tx::engine().destroy(&markerImage->object());
}

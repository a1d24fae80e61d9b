#include "game/race/UIFollowTarget.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/MiniMap.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"

namespace {

// Every opponent's label sits in one area, and walking the area's interface chain up to the canvas
// cost more than the rest of a label's frame: the chain's screen mapping is worked out once a frame
// (and again when the area or the screen size is another) and shared by the labels.
struct AreaMapping {
  const tx::RectTransform* area = nullptr;
  uint64_t frame = 0;
  tx::Vec2 screen;
  tx::Affine2 toScreen;
};

const tx::Affine2& toScreenOf(const tx::RectTransform& area) {
  static AreaMapping m;
  const uint64_t frame = tx::clock().frameCount;
  const tx::Vec2 screen = tx::Screen::get().size();
  if (m.area != &area || m.frame != frame || !(m.screen == screen))
    m = {&area, frame, screen, area.localToScreen()};
  return m.toScreen;
}

}  // namespace

std::string UIFollowTarget::DistanceText(float metres) {
  const int whole = std::isfinite(metres) && metres > 0 ? static_cast<int>(metres) : 0;
  // The unit in the player's language ("m" when the tables lack it).
  return std::to_string(whole) + " " + TextLuangerManager::GetStringByTag(TextTag::Unit_m).value_or("m");
}

bool UIFollowTarget::WorldToScreen(const tx::Camera& cam, const tx::Vec3& world, tx::Vec2& screen) {
  const tx::Vec2 size = tx::Screen::get().size();
  const tx::Rect& vp = cam.viewport;
  const float w = size.x * vp.width, h = size.y * vp.height;
  if (!(w > 0) || !(h > 0)) return false;
  // The camera looks down its own +z (the world is left-handed), unscaled.
  const tx::Transform& t = cam.transform();
  const tx::Vec3 local = t.rotation().inverse() * (world - t.position());
  if (local.z <= 1e-4f) return false;
  const float aspect = w / h;
  const float tanHalf = std::tan(cam.verticalFieldOfView(aspect) * tx::kDeg2Rad * 0.5f);
  const float nx = local.x / (local.z * tanHalf * aspect), ny = local.y / (local.z * tanHalf);
  screen = {size.x * vp.x + (nx * 0.5f + 0.5f) * w, size.y * vp.y + (ny * 0.5f + 0.5f) * h};
  return true;
}

void UIFollowTarget::Hide() {
  placed = false;
  if (face) face->setActive(false);
}

void UIFollowTarget::onLateFrame() {
  Zelk_AICarController* car = target.get();
  const tx::Camera* cam = Zelk_Camera::Instance ? Zelk_Camera::Instance->cam.get() : nullptr;
  tx::Transform* parent = transform().parent();
  auto* area = parent ? parent->object().getComponent<tx::RectTransform>() : nullptr;
  tx::Vec2 screen, local;
  if (!car || !car->object().activeInHierarchy() || !cam || !cam->isActiveAndEnabled() || !area ||
      !WorldToScreen(*cam, car->transform().transformPoint(aim), screen) ||
      !toScreenOf(*area).invert(screen, local)) {
    Hide();
    return;
  }
  const tx::Vec3 goal{local.x, local.y, 0.0f};
  const tx::Vec3 now = transform().localPosition();
  transform().setLocalPosition(placed ? tx::Vec3::lerp(now, goal, tx::clock().deltaTime * lerpSpeed) : goal);
  placed = true;
  if (face) face->setActive(true);

  if (txtName) {
    txtName->object().setActive(showName);
    txtName->setText(car->racername);
  }
  if (txtDis) {
    Zelk_AICarController* me = player.get();
    txtDis->object().setActive(showDis && me);
    if (me)
      txtDis->setText(
          DistanceText(tx::Vec3::distance(car->transform().position(), me->transform().position())));
  }
  if (imgRank) {
    const int r = car->rank;
    const bool known = r >= 1 && r <= static_cast<int>(rankSprites.size());
    imgRank->object().setActive(showRank && known);
    if (known) imgRank->setSprite(rankSprites[static_cast<size_t>(r - 1)]);
  }
}

void FieldLabels::onLateFrame() {
  if (done || !GameMgr::Instance) return;
  GameControll* race = GameMgr::Instance->gameControll.get();
  // A controller left from an earlier scene holds only dead cars: wait for this scene's field.
  Zelk_AICarController* me = race ? race->playerAICarControll.get() : nullptr;
  if (!me || me->object().scene() != object().scene()) return;
  done = true;
  for (const auto& ref : race->cars) {
    Zelk_AICarController* car = ref.get();
    if (!car) continue;
    if (!car->getComponent<MapMarker>())
      car->object().addComponent<MapMarker>()->markerSize = car == me ? playerMarkerSize : opponentMarkerSize;
    if (car == me || !labelTemplate) continue;
    // The screen label carries the name and rank the floating one over the car would repeat; the floating
    // one stays on the car (its rank is still written) but is not shown in a race.
    if (car->info) car->info->setActive(false);
    tx::SceneObject* copy = tx::engine().instantiate(labelTemplate->object(), &transform());
    copy->name = "Label " + car->racername;
    if (auto* label = copy->getComponent<UIFollowTarget>()) {
      label->target = car;
      label->player = me;
    }
  }
}

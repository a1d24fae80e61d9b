#include "game/vehicles/TriggerStar.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LensFlare.h"
#include "game/common/GameLayers.h"
#include "game/common/Tag.h"

namespace {

// How far the volume reaches past the body on each side and at each end, and how high it starts:
// above the road, so it never rests on the track's surface.
constexpr float kReachSide = 1.2f;
constexpr float kReachEnd = 1.5f;
constexpr float kFloor = 0.45f;

// The tag of what a collider belongs to: its own, else that of its body's object.
const std::string& tagOf(tx::Collider& c) {
  if (c.object().tag == "Untagged")
    if (tx::RigidBody* body = c.attachedRigidbody()) return body->object().tag;
  return c.object().tag;
}

}  // namespace

TriggerStar* TriggerStar::AttachTo(tx::SceneObject& car, const tx::Vec3& size) {
  tx::SceneObject* volume = car.createChild("TriggerStar");
  // Its own layer meets only cars and walls; no ray of the game looks at it.
  volume->layer = game_layers::closeCall();
  auto* body = volume->addComponent<tx::RigidBody>();
  body->setIsKinematic(true);
  body->setUseGravity(false);
  auto* box = volume->addComponent<tx::BoxCollider>();
  const float height = std::max(0.4f, size.y - kFloor + 0.2f);
  box->setSize({size.x + 2 * kReachSide, height, size.z + 2 * kReachEnd});
  box->setCenter({0.0f, kFloor + height * 0.5f, 0.0f});
  box->setIsTrigger(true);

  tx::SceneObject* star = volume->createChild("Star");
  star->layer = car.layer;
  star->transform().setLocalPosition({0.0f, size.y + 0.45f, -0.1f * size.z});
  auto* flare = star->addComponent<tx::LensFlare>();
  flare->color = {1.0f, 0.72f, 0.15f, 1.0f};
  flare->brightness = 0.9f;
  flare->size = 0.07f;
  flare->ghosts = false;

  auto* marker = volume->addComponent<TriggerStar>();
  marker->go = star;
  return marker;
}

void TriggerStar::onCreate() {
  if (go) go->setActive(false);
  if (object().scene() && object().scene()->name() == "Garage") setEnabled(false);
}

bool TriggerStar::Counts(tx::Collider& other) const {
  // Trigger callbacks reach disabled components too: in the garage the marker stays dark.
  if (!enabled() || !go) return false;
  // The volume is a body of its own: the car it rides on is inside it all the time.
  if (other.object().transform().root() == object().transform().root()) return false;
  const std::string& tag = tagOf(other);
  return tag == Tag::AI || tag == Tag::Wall;
}

void TriggerStar::onTriggerEnter(tx::Collider& other) {
  if (Counts(other) && !go->activeSelf()) go->setActive(true);
}

void TriggerStar::onTriggerExit(tx::Collider& other) {
  if (Counts(other)) go->setActive(false);
}

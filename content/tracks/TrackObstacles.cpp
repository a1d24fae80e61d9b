#include "content/tracks/TrackObstacles.h"

#include <fmt/format.h>

#include <memory>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/Tag.h"
#include "game/vehicles/Exploder.h"
#include "game/vehicles/TriggerZhangAi.h"

namespace {

constexpr const char* kMutouPieces = "Obstacles/MutouPieces";

// Iron drums: 60 kg, thrown about 6 m/s up and away by the push 2 m below the point of impact.
constexpr float kDrumMass = 60.0f;
constexpr float kDrumPush = 25000.0f;
constexpr float kDrumPushRadius = 8.0f;
// Loose pieces: a push of debrisForce / 50 on 0.00001 kg throws a board about 5 m/s at a metre.
constexpr float kPiecePush = 0.2f;
constexpr float kPiecePushRadius = 3.0f;

tx::PhysicMaterial pieceMaterial() {
  tx::PhysicMaterial m;
  m.dynamicFriction = m.staticFriction = 0.7f;
  m.bounciness = 0.15f;
  return m;
}

tx::MaterialRef colour(const std::string& name, tx::Color c) {
  auto m = std::make_shared<tx::Material>("Obstacle/" + name);
  m->setColor("_Color", c);
  return m;
}

struct PieceLooks {
  tx::MaterialRef wood = colour("Crate board", {0.55f, 0.36f, 0.18f, 1});
  tx::MaterialRef slat = colour("Crate slat", {0.40f, 0.25f, 0.12f, 1});
  tx::MaterialRef red = colour("Barrier red", {0.85f, 0.12f, 0.10f, 1});
  tx::MaterialRef white = colour("Barrier white", {0.95f, 0.95f, 0.95f, 1});
  tx::MaterialRef leg = colour("Barrier leg", {0.2f, 0.2f, 0.22f, 1});
};

const PieceLooks& looks() {
  static const PieceLooks l;
  return l;
}

// One piece: a box with its look and its collider, centred at `at` in the obstacle's frame.
void piece(tx::SceneObject& parent, const std::string& name, const tx::Vec3& at, const tx::Quat& rot,
           const tx::Vec3& size, const tx::MaterialRef& mat) {
  tx::SceneObject* o = parent.createChild(name);
  o->tag = parent.tag;
  o->layer = parent.layer;
  o->transform().setLocalPosition(at);
  o->transform().setLocalRotation(rot);
  auto* r = o->addComponent<tx::MeshRenderer>();
  r->mesh = tx::Mesh::box(size);
  r->setSharedMaterial(mat);
  o->addComponent<tx::BoxCollider>()->setSize(size);
}

// The boards of one crate: four walls and a lid, round `centre`, turned by `rot`.
void crateBoards(tx::SceneObject& parent, const std::string& name, const tx::Vec3& centre, const tx::Vec3& size,
                 const tx::Quat& rot) {
  const float t = 0.08f;
  const tx::Vec3 h = size * 0.5f;
  struct Board {
    const char* which;
    tx::Vec3 offset, size;
    bool slat;
  };
  const Board boards[] = {
      {"Front", {0, 0, h.z - t / 2}, {size.x, size.y, t}, false},
      {"Back", {0, 0, -h.z + t / 2}, {size.x, size.y, t}, true},
      {"Left", {-h.x + t / 2, 0, 0}, {t, size.y, size.z - 2 * t}, false},
      {"Right", {h.x - t / 2, 0, 0}, {t, size.y, size.z - 2 * t}, true},
      {"Lid", {0, h.y - t / 2, 0}, {size.x - 2 * t, t, size.z - 2 * t}, false},
  };
  for (const Board& b : boards)
    piece(parent, name + " " + b.which, centre + rot * b.offset, rot, b.size, b.slat ? looks().slat : looks().wood);
}

void registerMutouPieces() {
  tx::registerTemplate(kMutouPieces, [](tx::SceneObject& root) {
    root.tag = Tag::Mutou;
    auto* box = root.addComponent<tx::BoxCollider>();
    box->setSize({1.6f, 2.2f, 1.6f});
    box->setIsTrigger(true);
    // The same two crates the layout shows standing, in the obstacle's frame (centre 1.1 m up).
    crateBoards(root, "Lower crate", {0, -0.5f, 0}, {1.5f, 1.2f, 1.5f}, {});
    crateBoards(root, "Upper crate", {0.1f, 0.5f, -0.05f}, {1.1f, 0.9f, 1.1f}, tx::Quat::euler(0, 17, 0));
    auto* e = root.addComponent<exploder>();
    e->collider = box;
    e->physicsMat = pieceMaterial();
    e->debrisForce = kPiecePush;
    e->debrisForceRadius = kPiecePushRadius;
    e->particleName = "WoodSplinters";
    e->particleEmitterOffset = {0, 0.2f, 0};
  });
}

void barrierPieces(tx::SceneObject& root) {
  for (int k = 0; k < 6; ++k)
    piece(root, fmt::format("Panel{}", k), {-1.3333f + k * 0.5333f, 0.2f, 0}, {}, {0.5333f, 0.45f, 0.2f},
          k % 2 ? looks().white : looks().red);
  for (float side : {-1.0f, 1.0f})
    piece(root, side < 0 ? "Leg L" : "Leg R", {side * 1.3f, -0.3f, 0}, {}, {0.15f, 0.5f, 0.5f}, looks().leg);
}

}  // namespace

tx::SceneObject* mutouPiecesTemplate() {
  tx::ResourceStore& store = tx::ResourceStore::get();
  if (!store.exists(kMutouPieces)) registerMutouPieces();
  auto tmpl = store.load<tx::ObjectTemplate>(kMutouPieces);
  return tmpl ? tmpl->root() : nullptr;
}

tx::SceneObject* buildTrackObstacle(tx::SceneObject& items, const ObstacleData& data, size_t index,
                                    const ObstacleLook& look) {
  tx::SceneObject* o = items.createChild(fmt::format("Obstacle{}", index));
  o->tag = data.tag;
  o->transform().setLocalPosition(data.pose.position);
  o->transform().setLocalRotation(data.pose.rotation);
  auto* box = o->addComponent<tx::BoxCollider>();
  box->setSize(data.size);
  box->setIsTrigger(true);

  auto showIntact = [&] {
    for (size_t k = 0; k < data.meshes.size(); ++k) {
      if (k == 0) {
        look(*o, data.meshes[k]);
      } else {
        tx::SceneObject* part = o->createChild(data.meshes[k].name);
        part->tag = o->tag;
        look(*part, data.meshes[k]);
      }
    }
  };

  if (data.tag == Tag::Tie) {
    // Standing it is a kinematic trigger, so it can turn into a dynamic body when hit.
    auto* body = o->addComponent<tx::RigidBody>();
    body->setMass(kDrumMass);
    body->setIsKinematic(true);
    showIntact();
    auto* z = o->addComponent<TriggerZhangAi>();
    z->debrisForce = kDrumPush;
    z->debrisForceRadius = kDrumPushRadius;
  } else if (data.tag == Tag::Mutou) {
    // A static trigger: only something moving can set it off, never the road it stands on.
    showIntact();
    o->addComponent<swapToExploder>()->exploderObj = mutouPiecesTemplate();
  } else {
    barrierPieces(*o);
    auto* e = o->addComponent<exploder>();
    e->collider = box;
    e->physicsMat = pieceMaterial();
    e->debrisForce = kPiecePush;
    e->debrisForceRadius = kPiecePushRadius;
    e->particleName = "ConeBurst";
    e->particleEmitterOffset = {0, 0.3f, 0};
  }
  return o;
}

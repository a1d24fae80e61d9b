#pragma once
// The pieces the car builders share: the suspension, materials, parts placed on a layer, meshed parts and
// the blob shadow's quad.
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/math/Vec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace car_parts {

// Suspension every car has, race car or traffic: travel, spring relaxed at half travel, about 2.5 Hz
// per corner.
inline constexpr float kSuspensionDistance = 0.22f;
inline constexpr float kSpringPerKg = 60.0f;  // N/m per kg of car
inline constexpr float kDamperPerKg = 3.0f;   // N·s/m per kg of car

// A material on `shader`, glowing in `emission` when that is not clear; see-through ones draw after the
// solid world.
inline tx::MaterialRef material(const std::string& name, tx::Color color, const char* shader = "Standard",
                                tx::Color emission = tx::Color::clear()) {
  auto m = std::make_shared<tx::Material>(name);
  m->shader = shader;
  m->setColor("_DiffuseColor", color);
  if (emission.a > 0) m->setColor("_EmissionColor", emission);
  if (color.a < 1.0f) m->renderQueue = 3000;
  return m;
}

// An empty child at `localPos` on `layer`.
inline tx::SceneObject* part(tx::SceneObject& parent, const std::string& name, const tx::Vec3& localPos,
                             int layer) {
  tx::SceneObject* o = parent.createChild(name);
  o->layer = layer;
  o->transform().setLocalPosition(localPos);
  return o;
}

// A part that draws `mesh` in `material`.
inline tx::SceneObject* meshPart(tx::SceneObject& parent, const std::string& name, const tx::Vec3& localPos,
                                 tx::MeshRef mesh, tx::MaterialRef material, int layer) {
  tx::SceneObject* o = part(parent, name, localPos, layer);
  auto* r = o->addComponent<tx::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->setSharedMaterial(std::move(material));
  return o;
}

// A flat quad in the local x/y plane facing -z, as the shadow follower expects.
inline tx::MeshRef shadowQuad(float halfWidth, float halfHeight) {
  auto m = std::make_shared<tx::Mesh>();
  m->vertices = {{-halfWidth, -halfHeight, 0},
                 {halfWidth, -halfHeight, 0},
                 {halfWidth, halfHeight, 0},
                 {-halfWidth, halfHeight, 0}};
  m->normals.assign(4, {0, 0, -1});
  m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}

}  // namespace car_parts

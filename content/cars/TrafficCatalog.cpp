/*
 * Builds the cars that are not racing, the civilian traffic and the police car, and registers a
 * template for each. A traffic car is assembled here from its catalogue line: physics on the root,
 * the visible parts under one "Model" object, four wheel colliders, and at the end the AI_Traffic
 * driver, which receives pointers to the parts. The police car instead goes through the race cars'
 * buildCarTemplate and then gets its light bar and doors hung on the "Model" found in the result.
 * Both use x for left and right, y up from the ground and positive z for the front.
 */
#include "content/cars/TrafficCatalog.h"

#include <algorithm>
#include <memory>

#include "content/cars/CarBuilder.h"
#include "content/cars/CarParts.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/GameLayers.h"
#include "game/common/Tag.h"
#include "game/vehicles/AI_Traffic.h"
#include "game/vehicles/Zelk_ShadowRotConst.h"

namespace {

using namespace car_parts;

// Height of the collision box's underside in metres; the body mesh and the bumpers take their
// height from it too, so changing it moves all three.
constexpr float kGroundClearance = 0.25f;

// Materials that do not depend on the look. Every traffic car draws with these same instances, so
// changing one at run time changes all the cars; the body and trim paints are made per build
// instead.
struct TrafficMaterials {
  tx::MaterialRef glass = material("Traffic windows", {0.10f, 0.13f, 0.17f, 0.85f}, "Transparent");
  tx::MaterialRef tyre = material("Traffic tyre", {0.07f, 0.07f, 0.075f});
  tx::MaterialRef rim = material("Traffic rim", {0.55f, 0.56f, 0.58f});
  tx::MaterialRef headlight = material("Traffic headlight", {1.0f, 0.97f, 0.86f}, "Unlit", {1.0f, 0.97f, 0.86f});
  tx::MaterialRef taillight = material("Traffic taillight", {0.85f, 0.05f, 0.04f}, "Unlit", {0.9f, 0.05f, 0.04f});
  tx::MaterialRef indicator = material("Traffic indicator", {1.0f, 0.6f, 0.1f}, "Unlit", {1.0f, 0.6f, 0.1f});
  tx::MaterialRef shadow = material("Traffic blob shadow", {0.0f, 0.0f, 0.0f, 0.45f}, "Transparent");
};

// The set is made at the first call and kept until the program ends, so no material is created
// during static initialisation.
const TrafficMaterials& mats() {
  static const TrafficMaterials m;
  return m;
}

tx::LensFlare* warningLight(tx::SceneObject& parent, const std::string& name, const tx::Vec3& at, int layer) {
  auto* flare = part(parent, name, at, layer)->addComponent<tx::LensFlare>();
  flare->color = {1.0f, 0.62f, 0.12f, 1.0f};
  flare->brightness = 0.0f;  // AI_Traffic blinks it
  flare->size = 0.09f;
  flare->ghosts = false;
  return flare;
}

}  // namespace

// The glass share also selects the body in buildTrafficCar: 1.00 or more, as for the Bus, gives
// the window band, and less than 0.3, as for the Van, allows a cargo box behind the cabin.
const std::vector<TrafficLook>& trafficCarCatalog() {
  // Name, body and trim colour, size (width, height, length), glass share of the length, mass, wheel
  // radius, wheel base share, top speed, rear torque per wheel, lock.
  // clang-format off
  static const std::vector<TrafficLook> catalog = {
    {"SmallCar", {0.20f, 0.55f, 0.62f}, {0.12f, 0.12f, 0.13f}, {1.70f, 1.45f, 3.90f}, 0.48f, 1100, 0.30f, 0.62f, 70, 450, 30},
    {"Van", {0.92f, 0.92f, 0.90f}, {0.25f, 0.26f, 0.28f}, {1.95f, 2.10f, 4.90f}, 0.24f, 1900, 0.33f, 0.62f, 62, 750, 28},
    {"Bus", {0.93f, 0.55f, 0.10f}, {0.15f, 0.15f, 0.16f}, {2.50f, 3.00f, 10.5f}, 1.00f, 6000, 0.48f, 0.58f, 52, 2300, 26},
  };
  // clang-format on
  return catalog;
}

std::string trafficTemplateName(const std::string& name) { return "Traffic/" + name; }

// Expects a fresh root, since it adds components and children without looking for existing ones.
// The wheel colliders, "COM" and the warning lights are children of the root and not of "Model",
// so they are not part of what is hidden with the visible car.
void buildTrafficCar(tx::SceneObject& root, const TrafficLook& look) {
  const int carLayer = game_layers::car(), wheelLayer = game_layers::wheel();
  const TrafficMaterials& m = mats();
  const float W = look.size.x, H = look.size.y, L = look.size.z, r = look.wheelRadius;
  root.name = "Traffic_" + look.name;
  root.layer = carLayer;

  auto* body = root.addComponent<tx::RigidBody>();
  body->setMass(look.mass);
  body->setDrag(0.05f);
  body->setAngularDrag(0.5f);
  body->setInterpolation(tx::RigidBody::Interpolation::Interpolate);
  auto* box = root.addComponent<tx::BoxCollider>();
  // The box runs from the clearance up to the full height. For the SmallCar (H 1.45) it is 1.20
  // high with its centre at 0.85, so it spans 0.25 to 1.45 and leaves contact with the road to the
  // wheels.
  box->setSize({W, H - kGroundClearance, L});
  box->setCenter({0.0f, kGroundClearance + (H - kGroundClearance) * 0.5f, 0.0f});
  tx::PhysicMaterial paint;
  paint.dynamicFriction = paint.staticFriction = 0.2f;
  box->setMaterial(paint);
  // The cap of 0.9 takes effect only for vehicles taller than about 3.2 m; the Bus, at 3.00 m,
  // gets 0.84.
  tx::SceneObject* com = part(root, "COM", {0.0f, std::min(0.9f, 0.28f * H), 0.0f}, carLayer);

  // The visible car: lower body, glass, roof, lights, wheels and shadow, all hidden together.
  tx::SceneObject* model = part(root, "Model", {}, carLayer);
  auto paintMat = material("Traffic " + look.name + " body", look.body);
  paintMat->setFloat("_Glossiness", 0.5f);
  auto trimMat = material("Traffic " + look.name + " trim", look.trim);
  const bool bus = look.cabinLength >= 1.0f;
  const float lowerH = bus ? H * 0.42f : H * 0.5f;
  // Puts the underside of the lower body at 0.175 m whatever its height. For the SmallCar lowerH
  // is 0.725 and lowerY 0.5375, so the body ends at 0.90, where the upper part begins.
  const float lowerY = kGroundClearance * 0.5f + lowerH * 0.5f + 0.05f;
  meshPart(*model, "Body", {0, lowerY, 0}, tx::Mesh::box({W, lowerH, L}), paintMat, carLayer);
  // What is left above the lower body, less 6 cm that keep the roof within H. For the SmallCar
  // that is 1.45 - 0.90 - 0.06 = 0.49.
  const float upperH = H - (lowerY + lowerH * 0.5f) - 0.06f;
  const float upperY = lowerY + lowerH * 0.5f + upperH * 0.5f;
  if (bus) {
    // A band of windows under a roof the body's colour.
    meshPart(*model, "Windows", {0, upperY - 0.05f, 0}, tx::Mesh::box({W * 0.98f, upperH * 0.7f, L * 0.97f}), m.glass,
             carLayer);
    meshPart(*model, "Upper Body", {0, upperY + upperH * 0.35f, 0}, tx::Mesh::box({W, upperH * 0.36f, L}), paintMat,
             carLayer);
    // One slab across the middle of the bus, a little wider than the glass (0.99 against 0.98 of
    // W), so its ends show outside the windows instead of coinciding with them.
    meshPart(*model, "Pillars", {0, upperY - 0.05f, 0}, tx::Mesh::box({W * 0.99f, upperH * 0.7f, 0.12f}), trimMat,
             carLayer);
  } else {
    // Cabin behind the bonnet: glass with a roof; a van's cargo box behind it.
    const float cabinL = L * look.cabinLength;
    // The cabin's front edge lies 22 % of the length behind the nose. For the Van (L 4.90) cabinL
    // is 1.176 and cabinZ 0.784, so the cabin reaches back to z = 0.196.
    const float cabinZ = L * 0.5f - L * 0.22f - cabinL * 0.5f;
    meshPart(*model, "Cabin", {0, upperY, cabinZ}, tx::Mesh::box({W * 0.88f, upperH, cabinL}), m.glass, carLayer);
    meshPart(*model, "Roof", {0, upperY + upperH * 0.5f, cabinZ}, tx::Mesh::box({W * 0.86f, 0.05f, cabinL * 0.9f}),
             paintMat, carLayer);
    const float cargoFrom = cabinZ - cabinL * 0.5f, cargoTo = -L * 0.5f;
    // Both conditions are needed: the SmallCar also has 1.17 m behind its cabin, but its glass
    // share of 0.48 keeps it a car. The Van, with 2.65 m and 0.24, gets the box.
    if (cargoFrom - cargoTo > 0.8f && look.cabinLength < 0.3f)
      meshPart(*model, "Cargo", {0, upperY, (cargoFrom + cargoTo) * 0.5f},
               tx::Mesh::box({W, upperH + 0.05f, cargoFrom - cargoTo}), paintMat, carLayer);
  }
  meshPart(*model, "Front Bumper", {0, kGroundClearance + 0.1f, L * 0.5f + 0.04f}, tx::Mesh::box({W * 0.96f, 0.2f, 0.1f}),
           trimMat, carLayer);
  meshPart(*model, "Rear Bumper", {0, kGroundClearance + 0.1f, -L * 0.5f - 0.04f}, tx::Mesh::box({W * 0.96f, 0.2f, 0.1f}),
           trimMat, carLayer);
  for (float side : {-1.0f, 1.0f}) {
    const char* s = side < 0 ? " L" : " R";
    meshPart(*model, std::string("Headlight") + s, {side * W * 0.36f, lowerY + lowerH * 0.15f, L * 0.5f + 0.01f},
             tx::Mesh::box({W * 0.18f, 0.12f, 0.04f}), m.headlight, carLayer);
    meshPart(*model, std::string("Taillight") + s, {side * W * 0.38f, lowerY + lowerH * 0.15f, -L * 0.5f - 0.01f},
             tx::Mesh::box({W * 0.16f, 0.12f, 0.04f}), m.taillight, carLayer);
    meshPart(*model, std::string("Indicator") + s, {side * (W * 0.5f + 0.01f), lowerY + lowerH * 0.2f, L * 0.42f},
             tx::Mesh::box({0.03f, 0.08f, 0.14f}), m.indicator, carLayer);
  }
  // The quad is made upright in x/y and turned 90 degrees about x below, so its second half extent
  // ends up along the car's length. The 3 cm of height keep it from flickering against the road
  // surface.
  tx::SceneObject* shadow =
      meshPart(*model, "Shadow", {0, 0.03f, 0}, shadowQuad(W * 0.5f + 0.1f, L * 0.5f + 0.12f), m.shadow, carLayer);
  shadow->getComponent<tx::MeshRenderer>()->castShadows = false;
  shadow->transform().setLocalRotation(tx::Quat::euler(90.0f, 0.0f, 0.0f));
  shadow->addComponent<Zelk_ShadowRotConst>();

  // Wheels: the suspension point where the wheel is fully compressed, the mesh where it rests.
  const float spring = kSpringPerKg * look.mass;
  // How far the suspension still extends at rest: half the travel less the sag under a quarter of
  // the weight. The spring grows with the mass, so the mass cancels out: the sag is 9.81 * 0.25 /
  // 60 = 0.041 m and the result 0.069 m for every look. The SmallCar's wheel colliders thus sit at
  // 0.30 + 0.069 = 0.369 m.
  const float restExtension = std::max(0.0f, kSuspensionDistance * 0.5f - look.mass * 9.81f * 0.25f / spring);
  const float halfTrack = W * 0.5f - 0.15f, halfBase = L * look.wheelBase * 0.5f;
  tx::SceneObject* wheelModels = part(*model, "Wheel Models", {}, carLayer);
  struct Corner {
    const char* name;
    float x, z;
  };
  // The order matters: the wheels array is filled by this index and handed to AI_Traffic by fixed
  // positions 0 to 3.
  const Corner corners[4] = {
      {"FL", -halfTrack, halfBase}, {"FR", halfTrack, halfBase}, {"RL", -halfTrack, -halfBase}, {"RR", halfTrack, -halfBase}};
  tx::WheelCollider* wheels[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    tx::SceneObject* w = part(root, c.name, {c.x, r + restExtension, c.z}, wheelLayer);
    auto* wc = w->addComponent<tx::WheelCollider>();
    wc->setRadius(r);
    wc->setSuspensionDistance(kSuspensionDistance);
    wc->setSuspensionSpring({spring, kDamperPerKg * look.mass, 0.5f});
    wc->setMass(look.mass / 20.0f);
    wc->setWheelDampingRate(1.0f);
    wc->setForceAppPointDistance(0.1f);
    // Traffic drives on the track only; its wheels never look for bodies underneath.
    wc->setStaticGroundOnly(true);
    // fwd is a local copy, so it has to be set back to take effect; starting from the current
    // curve leaves its other values as they were. The same goes for side.
    tx::WheelFrictionCurve fwd = wc->forwardFriction();
    fwd.stiffness = 2.5f;
    wc->setForwardFriction(fwd);
    tx::WheelFrictionCurve side = wc->sidewaysFriction();
    side.stiffness = 2.0f;
    wc->setSidewaysFriction(side);
    wheels[i] = wc;

    tx::SceneObject* mesh = part(*wheelModels, std::string(c.name) + " Mesh", {c.x, r, c.z}, carLayer);
    // Turns the cylinders, which stand upright, so that their axis lies along the axle.
    const tx::Quat across = tx::Quat::euler(0.0f, 0.0f, 90.0f);
    meshPart(*mesh, "Tyre", {}, tx::Mesh::cylinder(r, 0.24f, 16), m.tyre, carLayer)->transform().setLocalRotation(across);
    meshPart(*mesh, "Rim", {(c.x < 0 ? -1.0f : 1.0f) * 0.125f, 0, 0}, tx::Mesh::cylinder(r * 0.6f, 0.02f, 10), m.rim,
             carLayer)
        ->transform()
        .setLocalRotation(across);
  }

  // Warning lights on the rear corners, seen by cars coming up behind and, over the roof line, by
  // those coming the other way.
  tx::LensFlare* left = warningLight(root, "WarningLight L", {-W * 0.5f + 0.05f, H * 0.62f, -L * 0.5f + 0.05f}, carLayer);
  tx::LensFlare* right = warningLight(root, "WarningLight R", {W * 0.5f - 0.05f, H * 0.62f, -L * 0.5f + 0.05f}, carLayer);

  // Added last, when all the parts exist. The fields are filled after the component's
  // construction, so its constructor cannot rely on them.
  auto* car = root.addComponent<AI_Traffic>();
  car->renderer = model;
  car->collider = box;
  car->myRigidbody = body;
  car->lenflareLeft = left;
  car->lenflareRight = right;
  car->COM = com;
  car->FL_wheelcollider = wheels[0];
  car->FR_wheelcollider = wheels[1];
  car->RL_wheelcollider = wheels[2];
  car->RR_wheelcollider = wheels[3];
  car->maxSpeed = look.maxSpeed;
  car->enginTorque = look.enginTorque;
  car->steerAngle = look.steerAngle;
}

// Builds an AI race car first and decorates it afterwards; the order is needed because "Info" and
// "Model" are looked up in the finished car.
void buildPoliceCar(tx::SceneObject& root) {
  CarLook look;
  look.name = "Police";
  look.shape = CarShape::Coupe;
  look.body = {0.95f, 0.95f, 0.96f};
  look.spoiler = {0.06f, 0.06f, 0.08f};
  look.size = {1.92f, 1.36f, 4.75f};
  look.wing = false;
  look.mass = 1450.0f;
  look.gears = 6;
  look.wheelRadius = 0.34f;
  // The spawner gives it the player's top speed + 50 km/h and torque + 2000 N·m when it sends it.
  buildCarTemplate(root, carSpec(Tag::AI, look, 250.0f, 450.0f, 3000.0f), kPoliceTemplate);

  const int carLayer = game_layers::car();
  // The AI tag makes buildCar add the opponents' rank and name label, which is switched off here.
  if (tx::SceneObject* info = root.find("Info")) info->setActive(false);
  tx::SceneObject* model = root.find("Model");
  // Only the decoration below needs "Model"; without it the car stays as buildCarTemplate left it.
  if (!model) return;
  const float H = look.size.y, L = look.size.z, W = look.size.x;
  // A light bar across the roof: red on the left, blue on the right, and black doors.
  const float roofY = 0.2f + (H - 0.2f) * 0.98f;
  auto red = material("Police light red", {0.9f, 0.05f, 0.05f}, "Unlit", {1.0f, 0.1f, 0.1f});
  auto blue = material("Police light blue", {0.1f, 0.2f, 1.0f}, "Unlit", {0.2f, 0.3f, 1.0f});
  auto black = material("Police doors", {0.05f, 0.05f, 0.07f});
  // With H 1.36 roofY is 1.337, so the bar's centre is at 1.417 and its 12 cm high boxes start 2
  // cm above that roof line.
  tx::SceneObject* bar = part(*model, "LightBar", {0.0f, roofY + 0.08f, -0.06f * L}, carLayer);
  meshPart(*bar, "Red", {-W * 0.2f, 0, 0}, tx::Mesh::box({W * 0.38f, 0.12f, 0.26f}), red, carLayer);
  meshPart(*bar, "Blue", {W * 0.2f, 0, 0}, tx::Mesh::box({W * 0.38f, 0.12f, 0.26f}), blue, carLayer);
  for (float side : {-1.0f, 1.0f}) {
    auto* flare = part(*bar, side < 0 ? "Glow Red" : "Glow Blue", {side * W * 0.2f, 0.1f, 0}, carLayer)
                      ->addComponent<tx::LensFlare>();
    flare->color = side < 0 ? tx::Color{1.0f, 0.15f, 0.1f, 1.0f} : tx::Color{0.25f, 0.4f, 1.0f, 1.0f};
    flare->brightness = 0.8f;
    flare->size = 0.1f;
    flare->ghosts = false;
    // Half the panel's 1 cm thickness is added to W / 2, so its inner face lies at the car's half
    // width, 0.96 m, and its outer face at 0.97 m.
    meshPart(*model, side < 0 ? "Door L" : "Door R", {side * (W * 0.5f + 0.005f), 0.55f, -0.02f * L},
             tx::Mesh::box({0.01f, 0.42f, L * 0.36f}), black, carLayer);
  }
}

void registerTrafficTemplates() {
  for (const TrafficLook& look : trafficCarCatalog())
    tx::registerTemplate(trafficTemplateName(look.name), [look](tx::SceneObject& root) { buildTrafficCar(root, look); });
  tx::registerTemplate(kPoliceTemplate, [](tx::SceneObject& root) { buildPoliceCar(root); });
}

// registerTrafficTemplates registers the police template last, so finding it stands for the whole
// set.
bool trafficTemplatesRegistered() { return tx::ResourceStore::get().exists(kPoliceTemplate); }

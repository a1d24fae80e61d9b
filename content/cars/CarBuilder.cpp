/*
 * Builds a complete car in code from a CarSpec: box collider, visible parts, wheels, effects,
 * camera mounts and the vehicle controller, wired together under one root. carSpec merges a car's
 * look with its table figures, buildCar turns the spec into objects, and buildCarTemplate then has
 * checkCarTemplate inspect the result and logs each problem found. The check looks children up by
 * name, so a part renamed in buildCar must be renamed there too. buildCar also asks the store for
 * the wheel dust template, which has to be registered before a car is built, or the car is left
 * without ground particles.
 */
#include "content/cars/CarBuilder.h"

#include <cmath>
#include <memory>

#include "content/cars/CarParts.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "game/common/GameLayers.h"
#include "game/common/Tag.h"
#include "game/vehicles/AIDriverHook.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/TriggerStar.h"
#include "game/vehicles/VehicleTuning.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_ShadowRotConst.h"
#include "game/vehicles/Zelk_WheelCollider.h"

namespace {

using namespace car_parts;

// Height of the body's underside above the root's origin. The origin is at road level, since the
// wheel meshes are centred one radius above it.
constexpr float kGroundClearance = 0.2f;

// Materials common to the cars built here: a change to one shows on each car that uses it. Colours
// that differ from car to car get their own materials in buildCar.
struct SharedLooks {
  tx::MaterialRef tyre = material("Car tyre", {0.07f, 0.07f, 0.075f});
  tx::MaterialRef rim = material("Car rim", {0.72f, 0.73f, 0.76f});
  tx::MaterialRef trim = material("Car trim", {0.09f, 0.09f, 0.10f});
  tx::MaterialRef headlight = material("Car headlight", {1.0f, 0.97f, 0.86f}, "Unlit", {1.0f, 0.97f, 0.86f});
  tx::MaterialRef taillight = material("Car taillight", {0.85f, 0.05f, 0.04f}, "Unlit", {0.9f, 0.05f, 0.04f});
  tx::MaterialRef shadow = material("Car blob shadow", {0.0f, 0.0f, 0.0f, 0.45f}, "Transparent");
};

// Made on the first call rather than at program start, then kept, so later cars reuse the same
// material objects.
const SharedLooks& looks() {
  static const SharedLooks l;
  return l;
}

// Cabin shape by body style: length share, height share and how far forward its centre sits.
struct CabinShape {
  // Length and offset are shares of the car's length, height and bodyHeight of its height; a
  // positive offset moves the cabin towards the nose. cabinOf fills these by position, so the
  // order must not change.
  float length, height, offset, bodyHeight;
};
CabinShape cabinOf(CarShape shape) {
  switch (shape) {
    case CarShape::Hatch:
      return {0.55f, 0.42f, -0.12f, 0.46f};
    case CarShape::Coupe:
      return {0.42f, 0.36f, -0.06f, 0.50f};
    case CarShape::Wedge:
      return {0.36f, 0.32f, 0.04f, 0.52f};
  }
  // Any shape without a case above ends here, so a new body style still gets a usable cabin.
  return {0.45f, 0.38f, 0.0f, 0.5f};
}

// The plume's reach is about speed times lifetime: 4 * 0.18 = 0.72 for the first exhaust flame and
// 7 * 0.18 = 1.26 for the second.
tx::ParticleSystem* flame(tx::SceneObject& o, float size, tx::Color from, tx::Color to, float speed) {
  auto* ps = o.addComponent<tx::ParticleSystem>();
  ps->loop = true;
  ps->playOnAwake = true;
  ps->duration = 1.0f;
  ps->emissionRate = 70.0f;
  ps->startLifetime = 0.18f;
  ps->startSpeed = speed;
  ps->startSize = size;
  ps->endSizeFactor = 0.2f;
  ps->startColor = from;
  ps->endColor = to;
  ps->spreadDegrees = 8.0f;
  ps->gravity = 0.0f;
  ps->additive = true;
  return ps;
}

}  // namespace

void registerWheelDustTemplate() {
  tx::registerTemplate(kWheelDustTemplate, [](tx::SceneObject& root) {
    auto* ps = root.addComponent<tx::ParticleSystem>();
    ps->loop = true;
    ps->playOnAwake = false;  // the wheel switches it on while it slides
    ps->duration = 1.0f;
    ps->emissionRate = 28.0f;
    ps->startLifetime = 1.1f;
    ps->startSpeed = 1.1f;
    ps->startSize = 0.55f;
    ps->endSizeFactor = 2.2f;
    ps->startColor = {0.78f, 0.76f, 0.72f, 0.55f};
    ps->endColor = {0.85f, 0.84f, 0.82f, 0.0f};
    ps->spreadDegrees = 40.0f;
    ps->gravity = 0.4f;
    ps->additive = false;
    // At 28 puffs a second living 1.1 seconds, about 31 exist at once, so the cap leaves room for
    // a higher rate.
    ps->maxParticles = 80;
    // Puffs leave backwards and a little up.
    root.transform().setLocalRotation(tx::Quat::euler(-15.0f, 180.0f, 0.0f));
  });
}

// Fields not set here, such as behavior and the two tyre stiffnesses, keep the values CarSpec
// gives them, and buildCar reads those too. The acceleration is stored as the table has it and
// becomes engine torque only in buildCar.
CarSpec carSpec(const char* tag, const CarLook& look, float maxspeed, float acc, float brake) {
  CarSpec s;
  s.name = look.name;
  s.tag = tag;
  s.shape = look.shape;
  s.body = look.body;
  s.spoiler = look.spoiler;
  s.size = look.size;
  s.wing = look.wing;
  s.mass = look.mass;
  s.maxspeed = maxspeed;
  s.tableAcc = acc;
  s.brakeTorque = brake;
  s.totalGears = look.gears;
  s.wheelRadius = look.wheelRadius;
  return s;
}

// Expects a fresh root, as it adds components without looking for existing ones. The controller is
// filled in near the end because it refers to the centre of mass, wheel meshes and wheel colliders
// made before it.
void buildCar(tx::SceneObject& root, const CarSpec& spec) {
  const int carLayer = game_layers::car();
  const int wheelLayer = game_layers::wheel();
  const SharedLooks& shared = looks();
  // Width runs along x, height along y and length along z, with the nose at +z and the car's right
  // side at +x.
  const float L = spec.size.z, W = spec.size.x, H = spec.size.y;
  const float r = spec.wheelRadius;
  const float g = 9.81f;

  root.name = spec.name;
  root.tag = spec.tag;
  root.layer = carLayer;

  // Body.
  auto* body = root.addComponent<tx::RigidBody>();
  body->setMass(spec.mass);
  body->setInterpolation(tx::RigidBody::Interpolation::Interpolate);
  auto* box = root.addComponent<tx::BoxCollider>();
  const float boxBottom = kGroundClearance;
  // The box spans from the clearance up to the full height: with H = 1.3 it is 1.1 high and
  // centred at 0.75, so from 0.2 to 1.3. Starting it at 0 would let the body drag on the road
  // instead of riding on its wheels.
  box->setSize({W, H - boxBottom, L});
  box->setCenter({0.0f, boxBottom + (H - boxBottom) * 0.5f, 0.0f});
  // Nearly frictionless, so a car scraping a wall or a rival slides along it rather than catching.
  // Road grip comes from the wheel friction curves, not from this.
  tx::PhysicMaterial paint;
  paint.dynamicFriction = 0.05f;
  paint.staticFriction = 0.05f;
  paint.bounciness = 0.0f;
  box->setMaterial(paint);

  // Low centre of mass a little ahead of the middle: the car settles and turns in, it does not tip.
  tx::SceneObject* com = part(root, "COM", {0.0f, 0.38f, 0.06f * L}, carLayer);

  // Materials the garage paints and the race reflects in.
  auto bodyMat = std::make_shared<tx::Material>(spec.name + " body");
  bodyMat->setColor("_DiffuseColor", spec.body);
  bodyMat->setFloat("_Glossiness", 0.8f);
  auto spoilerMat = std::make_shared<tx::Material>(spec.name + " spoiler");
  spoilerMat->setColor("_DiffuseColor", spec.spoiler);
  auto windowMat = std::make_shared<tx::Material>(spec.name + " windows");
  windowMat->shader = "Transparent";
  windowMat->renderQueue = 3000;
  windowMat->setColor("_DiffuseColor", tx::Color(0.08f, 0.10f, 0.14f, 0.85f));

  // Visible body.
  tx::SceneObject* model = part(root, "Model", {}, carLayer);
  const CabinShape cab = cabinOf(spec.shape);
  // A coupe with H = 1.3 gets 1.3 * 0.5 - 0.1 = 0.55, so its lower body runs from 0.2 to 0.75, and
  // the cabin, wing and stripe are stacked on that top.
  const float lowerH = H * cab.bodyHeight - boxBottom * 0.5f;
  const float lowerY = boxBottom + lowerH * 0.5f;
  meshPart(*model, "Body", {0.0f, lowerY, 0.0f}, tx::Mesh::box({W, lowerH, L}), bodyMat, carLayer);
  const float cabinH = H * cab.height;
  const float cabinY = boxBottom + lowerH + cabinH * 0.5f;
  // The glass box reaches a little into the body: a see-through floor lying exactly on the body's top
  // would fight it for depth and show as a comb of streaks through the windows.
  const float cabinSink = 0.03f;
  // The box grows by cabinSink and its centre drops by half of that, so only the bottom moves down
  // and the top still meets the roof.
  meshPart(*model, "Cabin", {0.0f, cabinY - cabinSink * 0.5f, cab.offset * L},
           tx::Mesh::box({W * 0.86f, cabinH + cabinSink, L * cab.length}), windowMat, carLayer);
  meshPart(*model, "Roof", {0.0f, cabinY + cabinH * 0.5f, cab.offset * L},
           tx::Mesh::box({W * 0.84f, 0.05f, L * cab.length * 0.8f}), bodyMat, carLayer);
  meshPart(*model, "Front Bumper", {0.0f, boxBottom + 0.12f, L * 0.5f + 0.04f},
           tx::Mesh::box({W * 0.96f, 0.2f, 0.1f}), shared.trim, carLayer);
  meshPart(*model, "Rear Bumper", {0.0f, boxBottom + 0.12f, -L * 0.5f - 0.04f},
           tx::Mesh::box({W * 0.96f, 0.2f, 0.1f}), shared.trim, carLayer);
  // The bonnet stripe runs from just ahead of the windscreen to the nose, not under or against the glass.
  const float stripeFrom = (cab.offset + cab.length * 0.5f) * L + 0.03f, stripeTo = L * 0.475f;
  // The length must stay positive. The largest front edge cabinOf yields is 0.225 of the car's
  // length, well short of the 0.475 where the stripe ends; a longer or more forward cabin has to
  // respect that.
  meshPart(*model, "Stripe", {0.0f, boxBottom + lowerH + 0.005f, (stripeFrom + stripeTo) * 0.5f},
           tx::Mesh::box({W * 0.22f, 0.01f, stripeTo - stripeFrom}), spoilerMat, carLayer);
  for (float side : {-1.0f, 1.0f}) {
    meshPart(*model, side < 0 ? "Headlight L" : "Headlight R",
             {side * W * 0.34f, lowerY + lowerH * 0.2f, L * 0.5f + 0.01f},
             tx::Mesh::box({W * 0.2f, 0.1f, 0.04f}), shared.headlight, carLayer);
    meshPart(*model, side < 0 ? "Taillight L" : "Taillight R",
             {side * W * 0.36f, lowerY + lowerH * 0.2f, -L * 0.5f - 0.01f},
             tx::Mesh::box({W * 0.18f, 0.08f, 0.04f}), shared.taillight, carLayer);
  }
  // The posts are 0.28 high and centred 0.14 below the wing, so they reach exactly from the body's
  // top to the wing's middle. Change the two numbers together.
  if (spec.wing) {
    const float wingY = boxBottom + lowerH + 0.28f;
    meshPart(*model, "Wing", {0.0f, wingY, -L * 0.46f}, tx::Mesh::box({W * 0.9f, 0.05f, 0.34f}), spoilerMat,
             carLayer);
    for (float side : {-1.0f, 1.0f})
      meshPart(*model, side < 0 ? "Wing Post L" : "Wing Post R", {side * W * 0.3f, wingY - 0.14f, -L * 0.44f},
               tx::Mesh::box({0.05f, 0.28f, 0.12f}), spoilerMat, carLayer);
  } else {
    meshPart(*model, "Lip Spoiler", {0.0f, boxBottom + lowerH + 0.03f, -L * 0.48f},
             tx::Mesh::box({W * 0.8f, 0.06f, 0.16f}), spoilerMat, carLayer);
  }

  // Wheels: the suspension point at full compression, the mesh where the wheel rests.
  const float spring = kSpringPerKg * spec.mass;
  // Half the travel, matching the 0.5 passed to setSuspensionSpring below; the two must change
  // together or the rest height computed here is wrong.
  const float target = kSuspensionDistance * 0.5f;
  // A quarter of the weight compresses each spring from its target. The mass cancels out, because
  // the spring scales with it: if kSpringPerKg were 30, a 1200 kg car would sag 2943 / 36000 =
  // 0.082, and a 1500 kg car just as much. Springs too soft to hold the car give 0, not a negative
  // extension.
  const float restExtension = std::max(0.0f, target - spec.mass * g * 0.25f / spring);
  // Keeps the tyres inside the bodywork: for W = 1.8 the wheel centre is at 0.76 and the tyre 0.25
  // wide, so its outer face is at 0.885, short of the side at 0.9.
  const float halfTrack = W * 0.5f - 0.14f;
  const float halfBase = L * 0.31f;
  const float tyreWidth = 0.24f + 0.02f * (W - 1.7f) * 5.0f;
  tx::SceneObject* wheelModels = part(root, "Wheel Models", {}, carLayer);
  struct Corner {
    const char* name;
    float x, z;
  };
  // This order fixes the indices of meshes and wheels, which the controller's fields are filled
  // from further down. The names are also the child names checkCarTemplate looks for.
  const Corner corners[4] = {{"FL", -halfTrack, halfBase},
                             {"FR", halfTrack, halfBase},
                             {"RL", -halfTrack, -halfBase},
                             {"RR", halfTrack, -halfBase}};
  tx::Ref<tx::SceneObject> meshes[4];
  tx::Ref<Zelk_WheelCollider> wheels[4];
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    // Mounted restExtension above the resting wheel centre: once the suspension has extended that
    // far under load, the wheel is centred at height r, where its mesh is placed.
    tx::SceneObject* w = part(root, c.name, {c.x, r + restExtension, c.z}, wheelLayer);
    auto* wc = w->addComponent<tx::WheelCollider>();
    wc->setRadius(r);
    wc->setSuspensionDistance(kSuspensionDistance);
    wc->setSuspensionSpring({spring, kDamperPerKg * spec.mass, 0.5f});
    wc->setMass(spec.mass / 15.0f);
    wc->setForceAppPointDistance(0.1f);
    // The curve is a local copy, so the new stiffness takes effect only when it is set back; the
    // rest of the curve stays as the collider had it.
    tx::WheelFrictionCurve fwd = wc->forwardFriction();
    fwd.stiffness = spec.forwardStiffness;
    wc->setForwardFriction(fwd);
    tx::WheelFrictionCurve side = wc->sidewaysFriction();
    side.stiffness = spec.sidewaysStiffness;
    wc->setSidewaysFriction(side);
    wheels[i] = w->addComponent<Zelk_WheelCollider>();

    tx::SceneObject* m = part(*wheelModels, std::string(c.name) + " Mesh", {c.x, r, c.z}, carLayer);
    // The mesh node turns with the wheel; its parts lie across it.
    const tx::Quat across = tx::Quat::euler(0.0f, 0.0f, 90.0f);
    // Puts the rim on the side facing away from the car. For a tyre 0.25 wide the rim disc covers
    // 0.12 to 0.14 from the centre, so it stands just proud of the tyre's face at 0.125.
    const float outward = c.x < 0 ? -1.0f : 1.0f;
    tx::SceneObject* tyre =
        meshPart(*m, "Tyre", {}, tx::Mesh::cylinder(r, tyreWidth, 18), shared.tyre, carLayer);
    tyre->transform().setLocalRotation(across);
    tx::SceneObject* rim = meshPart(*m, "Rim", {outward * (tyreWidth * 0.5f + 0.005f), 0, 0},
                                    tx::Mesh::cylinder(r * 0.62f, 0.02f, 12), shared.rim, carLayer);
    rim->transform().setLocalRotation(across);
    // The parent node is stored, not the tyre, so that tyre and rim turn together.
    meshes[i] = m;
  }

  // Nose point for ranking, exhaust flames, headlight glow, blob shadow.
  part(root, "carHead", {0.0f, 0.5f, L * 0.5f}, carLayer);
  const tx::Quat backwards = tx::Quat::euler(0.0f, 180.0f, 0.0f);
  // Both flames share one spot at the right rear and are turned to shoot backwards; the second is
  // larger, faster and bluish.
  tx::SceneObject* flame1 = part(root, "Flame1", {W * 0.28f, boxBottom + 0.1f, -L * 0.5f - 0.08f}, carLayer);
  flame1->transform().setLocalRotation(backwards);
  flame(*flame1, 0.22f, {1.0f, 0.62f, 0.18f, 1.0f}, {0.9f, 0.2f, 0.05f, 0.0f}, 4.0f);
  tx::SceneObject* flame2 = part(root, "Flame2", {W * 0.28f, boxBottom + 0.1f, -L * 0.5f - 0.08f}, carLayer);
  flame2->transform().setLocalRotation(backwards);
  flame(*flame2, 0.42f, {0.45f, 0.7f, 1.0f, 1.0f}, {0.6f, 0.2f, 1.0f, 0.0f}, 7.0f);
  // Set slightly ahead of the headlight boxes, whose front face is at L * 0.5 + 0.03, so the glows
  // are not buried in them. Both glows hang under this one object and use the headlights' sideways
  // offset.
  tx::SceneObject* light = part(root, "Light", {0.0f, lowerY + lowerH * 0.2f, L * 0.5f + 0.05f}, carLayer);
  for (float side : {-1.0f, 1.0f}) {
    auto* lf = part(*light, side < 0 ? "Glow L" : "Glow R", {side * W * 0.34f, 0, 0}, carLayer)
                   ->addComponent<tx::LensFlare>();
    lf->color = {1.0f, 0.95f, 0.82f, 1.0f};
    lf->brightness = 0.6f;
    lf->size = 0.08f;
    lf->ghosts = false;
  }
  // Raised 0.03 above the road so that the two surfaces do not flicker through each other.
  tx::SceneObject* shadow = meshPart(root, "Shadow", {0.0f, 0.03f, 0.0f},
                                     shadowQuad(W * 0.5f + 0.12f, L * 0.5f + 0.15f), shared.shadow, carLayer);
  // The quad is itself a painted shadow and must not cast a second one.
  shadow->getComponent<tx::MeshRenderer>()->castShadows = false;
  shadow->transform().setLocalRotation(tx::Quat::euler(90.0f, 0.0f, 0.0f));
  shadow->addComponent<Zelk_ShadowRotConst>();
  TriggerStar::AttachTo(root, spec.size);  // the close-call marker

  // Only opponents carry the label, and checkCarTemplate demands "Info" for that tag alone.
  if (spec.tag == Tag::AI) {
    // The floating label: rank over name.
    tx::SceneObject* info = part(root, "Info", {0.0f, H + 0.9f, 0.0f}, carLayer);
    // Held at a readable size while the car is within racing distance, then shrinking with it.
    auto* floor = info->addComponent<tx::LabelSizeFloor>();
    floor->minEmPixels = kLabelMinEmPixels;
    floor->maxDistance = kLabelFloorDistance;
    auto* rank = part(*info, "Rank", {0.0f, 0.32f, 0.0f}, carLayer)->addComponent<tx::TextLabel3D>();
    rank->fontSize = 28;
    rank->characterSize = 0.12f;
    rank->bold = true;
    rank->color = {1.0f, 0.85f, 0.2f, 1.0f};
    rank->shadowColor = {0.0f, 0.0f, 0.0f, 0.8f};
    auto* label = part(*info, "Name", {0.0f, 0.0f, 0.0f}, carLayer)->addComponent<tx::TextLabel3D>();
    label->fontSize = 22;
    label->characterSize = 0.1f;
    label->color = tx::Color::white();
    label->shadowColor = {0.0f, 0.0f, 0.0f, 0.8f};
  }

  // Camera mounts: the bonnet view's point, and the chase distance measured from the car's size.
  Zelk_HoodCamera::EnsureOn(root);
  root.addComponent<Zelk_CameraConfig>();

  // These are the very materials the meshes use, so a colour set through PlayShare shows on the
  // car at once: the body material covers the roof too, and the spoiler material the stripe as
  // well as the wing or lip.
  auto* share = root.addComponent<PlayShare>();
  share->bodyMaterial = bodyMat;
  share->spoilerMaterial = spoilerMat;
  share->chechuangMaterial = windowMat;

  // Vehicle controller.
  auto* car = root.addComponent<Zelk_CarControllerV3>();
  // Anything not tagged as the player counts as AI here, even an unknown tag, which
  // checkCarTemplate then reports.
  car->AIController = spec.tag != Tag::Player;
  car->behaviorType = spec.behavior;
  car->engineRunning = true;
  car->COM = com;
  // Indices follow the corners table: 0 front left, 1 front right, 2 rear left, 3 rear right, for
  // meshes and colliders alike.
  car->FrontLeftWheelTransform = meshes[0];
  car->FrontRightWheelTransform = meshes[1];
  car->RearLeftWheelTransform = meshes[2];
  car->RearRightWheelTransform = meshes[3];
  car->FrontLeftWheelCollider = wheels[0];
  car->FrontRightWheelCollider = wheels[1];
  car->RearLeftWheelCollider = wheels[2];
  car->RearRightWheelCollider = wheels[3];
  car->maxspeed = spec.maxspeed;
  car->engineTorque = engineTorqueFromTable(spec.tableAcc);
  car->brakeTorque = spec.brakeTorque;
  car->totalGears = spec.totalGears;
  // From here to the engine speeds the values are the same for each car; handling differences come
  // from the spec, through mass, torque, gears and tyre stiffness.
  car->antiRollVertical = 1500.0f;
  car->steerHelperLinearVelStrength = 0.3f;
  car->steerHelperAngularVelStrength = 0.25f;
  car->tractionHelperStrength = 0.4f;
  car->maxEngineRPM = 7000.0f;
  car->minEngineRPM = 900.0f;

  tx::ResourceStore& store = tx::ResourceStore::get();
  car->engineClipOn = store.load<tx::AudioClip>("Sound/engine_loop");
  car->nosClip = store.load<tx::AudioClip>("Sound/nitro_loop");
  car->brakeAudio = store.load<tx::AudioClip>("Sound/skid");
  car->crashClip = store.load<tx::AudioClip>("Sound/crash");
  // The controller gets the template's own root; no dust object is created here. If the template
  // cannot be loaded, the field is left as it was.
  if (auto dust = store.load<tx::ObjectTemplate>(kWheelDustTemplate)) car->groundParticles = dust->root();

  // Called whatever the tag is, and last, when the controller and the wheels are already in place.
  attachAIDriver(root);
}

// Gathers the problems instead of stopping at the first, so one run shows what is wrong with a
// template. An empty result means the checks passed; the car itself is not changed.
std::vector<std::string> checkCarTemplate(const tx::SceneObject& root, const std::string& assetName) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& what) {
    problems.push_back("car template \"" + assetName + "\": " + what);
  };
  if (!root.compareTag(Tag::Player) && !root.compareTag(Tag::AI))
    problem("root is tagged \"" + root.tag + "\", not \"Player\" or \"AI\"");
  if (root.layer != game_layers::car()) problem("root is not on layer \"Car\"");
  if (!root.getComponent<tx::RigidBody>()) problem("no rigid body on the root");
  if (root.getComponentsInChildren<tx::Collider>(true).empty()) problem("no body collider");
  if (!root.getComponent<PlayShare>()) problem("no PlayShare on the root");
  auto* car = root.getComponent<Zelk_CarControllerV3>();
  if (!car) problem("no Zelk_CarControllerV3 on the root");
  for (const char* child : {"carHead", "COM", "Flame1", "Flame2", "Light"})
    if (!root.find(child)) problem(std::string("no child \"") + child + "\"");
  if (root.compareTag(Tag::AI) && !root.find("Info")) problem("no child \"Info\" (the opponent label)");
  for (const char* wheel : {"FL", "FR", "RL", "RR"}) {
    tx::SceneObject* w = root.find(wheel);
    if (!w) {
      problem(std::string("no wheel \"") + wheel + "\"");
      // The tests below read through w, so a missing wheel is reported once and skipped.
      continue;
    }
    if (w->layer != game_layers::wheel())
      problem(std::string("wheel \"") + wheel + "\" is not on layer \"Wheel\"");
    if (!w->getComponent<tx::WheelCollider>() || !w->getComponent<Zelk_WheelCollider>())
      problem(std::string("wheel \"") + wheel + "\" lacks its wheel collider");
  }
  // A missing controller has been reported above, so its fields are just passed over.
  if (car) {
    if (!car->COM) problem("the controller has no COM");
    if (!car->engineRunning) problem("the engine is not running: the car would never move");
    if (!car->FrontLeftWheelTransform || !car->FrontRightWheelTransform || !car->RearLeftWheelTransform ||
        !car->RearRightWheelTransform)
      problem("a wheel mesh is missing");
    if (car->totalGears < 1) problem("totalGears is " + std::to_string(car->totalGears));
  }
  return problems;
}

// A failed check is logged but does not throw or undo anything: the template stays as built. The
// asset name serves only to tell in the log which template is meant.
void buildCarTemplate(tx::SceneObject& root, const CarSpec& spec, const std::string& assetName) {
  buildCar(root, spec);
  for (const std::string& p : checkCarTemplate(root, assetName)) tx::Log::error(p);
}

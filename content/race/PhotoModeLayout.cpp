// The photo mode of test builds on the 854 x 480 reference canvas: the left of the screen flies the
// camera (a joystick appears under the thumb), the right turns it by dragging, the wheel in the bottom
// right corner rolls it, and continue in the top right goes back to the race.
#include "content/race/PhotoModeLayout.h"

#include <string>

#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/data/TextTag.h"
#include "game/race/FreeCamera.h"
#include "game/race/JieTu.h"
#include "game/vehicles/Zelk_Camera.h"

namespace {

using tx::Vec2;

constexpr const char* kTemplateName = "JieTu";
// Over the race interface, which the photo button hides anyway.
constexpr int kSortingOrder = 40;
// Flying speed and turning: metres per second at full stick are moveSpeed x 50; degrees per pixel.
constexpr float kMoveSpeed = 0.2f;
constexpr float kSensitivity = 0.2f;

const tx::Color kRing{1.0f, 1.0f, 1.0f, 0.35f};
const tx::Color kKnob{1.0f, 1.0f, 1.0f, 0.9f};
const tx::Color kWheel{0.16f, 0.17f, 0.2f, 0.85f};
const tx::Color kSpoke{0.82f, 0.84f, 0.88f, 1.0f};
const tx::Color kMark{1.0f, 0.55f, 0.1f, 1.0f};

// A touch area spanning the horizontal share [from, to] of the screen, full height; takes touches only.
tx::SceneObject* area(tx::SceneObject& parent, const std::string& name, float from, float to) {
  tx::SceneObject* obj = widgets::dock(parent, name, {from, 0.0f}, {to, 1.0f}, widgets::kCentre, {}, {});
  obj->addComponent<tx::Image>()->setColor(tx::Color::clear());
  return obj;
}

// The floating stick: a ring that jumps under the thumb with the knob in it; hidden until touched.
void buildJoystick(tx::SceneObject& ui, TouchMove& touch) {
  tx::Image* ring = widgets::picture(ui, "JoystickBase", "hud/round", {120, 120}, {}, kRing);
  tx::Image* knob = widgets::picture(ring->object(), "Knob", "hud/round", {56, 56}, {}, kKnob);
  auto* joy = knob->object().addComponent<Joystick>();
  joy->selfTransform = knob->object().getComponent<tx::RectTransform>();
  touch.moveJoys = joy;
  ring->object().setActive(false);
}

// The wheel: a dark rim with three spokes and a mark at the top, so its turn shows.
SteeringWheel* buildWheel(tx::SceneObject& root) {
  tx::SceneObject* holder = root.createChild("SteeringWheel");
  widgets::rect(*holder, {150, 150}, {-100, 100}, {1, 0});
  auto* wheel = holder->addComponent<SteeringWheel>();
  tx::Image* rim = widgets::picture(*holder, "Wheel", "hud/round", {140, 140}, {}, kWheel);
  rim->raycastTarget = true;  // the wheel turns under a drag
  widgets::stretched(rim->object(), "SpokeAcross", "", {118, 10}, {0, 4}, kSpoke);
  widgets::stretched(rim->object(), "SpokeDown", "", {10, 56}, {0, -30}, kSpoke);
  widgets::picture(rim->object(), "Hub", "hud/round", {30, 30}, {0, 2}, kSpoke);
  widgets::stretched(rim->object(), "Mark", "", {12, 16}, {0, 60}, kMark);
  wheel->UI_Element = &rim->object();
  return wheel;
}

// The free camera: a yaw rig and the camera below it, inactive until the panel places it.
Move* buildFreeCamera(tx::SceneObject& root) {
  tx::SceneObject* rig = root.createChild("FreeCameraRig");
  tx::SceneObject* lens = rig->createChild("FreeCamera");
  lens->tag = "MainCamera";
  auto* cam = lens->addComponent<tx::Camera>();
  cam->nearClip = Zelk_Camera::kNearClip;
  cam->farClip = Zelk_Camera::kFarClip;
  auto* move = lens->addComponent<Move>();
  move->moveSpeed = kMoveSpeed;
  move->sensitivityR = kSensitivity;
  rig->setActive(false);
  return move;
}

tx::SceneObject* build() {
  tx::Scene& store = tx::engine().templateScene();
  tx::SceneObject* root = widgets::canvas(store, kTemplateName, kSortingOrder);
  auto* panel = root->addComponent<JieTu>();

  auto* touch = area(*root, "TouchMove", 0.0f, 0.45f)->addComponent<TouchMove>();
  buildJoystick(touch->object(), *touch);
  auto* rotate = area(*root, "TouchRotate", 0.45f, 1.0f)->addComponent<TouchRotate>();
  SteeringWheel* wheel = buildWheel(*root);

  tx::Button* go = widgets::button(*root, "btnContinue", "Continue", {150, 48}, {-90, -36});
  widgets::rect(go->object(), {150, 48}, {-90, -36}, {1, 1});
  if (tx::SceneObject* label = go->object().find("Text"))
    label->addComponent<UIWjTextTag>()->textTag = TextTag::Continue;

  Move* move = buildFreeCamera(*root);
  move->steer = wheel;
  touch->cameraMove = move;
  rotate->cameraMove = move;

  panel->btnContinue = go;
  panel->parent = &move->transform().parent()->object();
  panel->move = move;
  return root;
}

}  // namespace

tx::SceneObject* photoModeTemplate() {
  tx::Scene& store = tx::engine().templateScene();
  if (tx::SceneObject* made = store.find(kTemplateName)) return made;
  return build();
}

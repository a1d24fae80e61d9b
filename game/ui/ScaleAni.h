#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vec.h"
#include "game/ui/PingPong.h"

namespace tx {
class RectTransform;
}

// Scales its object by a curve over time, (c, c, 0); the curve's wrap mode decides whether it loops.
class ChangeScale : public tx::Component {
  TX_COMPONENT(ChangeScale)
 public:
  tx::AnimationCurve anic = tx::AnimationCurve::easeInOut(0, 0, 0.4f, 1);

  void onFrame() override;

 private:
  tx::Vec3 temp{};
  float time = 0;
};

// Makes a coin icon hop: y = rest y + 20 × curve(time).
class CoinsJump : public tx::Component {
  TX_COMPONENT(CoinsJump)
 public:
  tx::AnimationCurve ac{{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.0f}, {1.5f, 0.0f}};

  CoinsJump() { ac.postWrapMode = tx::WrapMode::Loop; }

  void onCreate() override;
  void onFrame() override;

 private:
  tx::Ref<tx::RectTransform> rect;
  tx::Vec3 pos{};
  float timer = 0;
};

// Grows its object from nothing to its own scale in one second, then stays.
class FontAni : public tx::Component {
  TX_COMPONENT(FontAni)
 public:
  float speed = 1.0f;  // kept for the editor; the grow always takes a second

  void onStart() override;
  void onFrame() override;

 private:
  float f = 0;
  tx::Vec3 currentScale{1, 1, 1};
};

// Pulses its scale between two sizes in real time, so it keeps going while the game is paused.
class GiftAni : public tx::Component {
  TX_COMPONENT(GiftAni)
 public:
  tx::Vec3 min{0.9f, 0.9f, 1.0f};
  tx::Vec3 tomax{1.1f, 1.1f, 1.0f};
  float zq = 0.5f;

  void onFrame() override;

 private:
  PingPong pulse;
};

// Pops its object in along a curve over one second each time it is enabled.
class GiftScale : public tx::Component {
  TX_COMPONENT(GiftScale)
 public:
  tx::AnimationCurve ac{{0.0f, 0.0f}, {0.6f, 1.2f}, {1.0f, 1.0f}};

  void onEnable() override { timer = 0; }
  void onFrame() override;

 private:
  float timer = 0;
};

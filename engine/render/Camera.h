#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

class Camera : public Component {
  TX_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color clearColor{0.42f, 0.62f, 0.85f, 1.0f};
  bool clearDepthOnly = false;
  float depth = 0.0f;  // lower draws first
  int cullingMask = ~0;
  Rect viewport{0, 0, 1, 1};  // normalised

  // Every enabled camera of the live scenes, lowest depth first.
  static std::vector<Camera*> allCameras();
  // The enabled camera tagged "MainCamera", else the first enabled camera.
  static Camera* main();
};

class Light : public Component {
  TX_COMPONENT(Light)
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  Color ambient{0.45f, 0.47f, 0.52f, 1.0f};
  Color fogColor{0.72f, 0.78f, 0.86f, 1.0f};
  float fogStart = 150.0f;
  float fogEnd = 600.0f;
  bool fog = true;
};

}  // namespace tx

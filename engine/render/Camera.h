#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

class Camera : public Component {
  TX_COMPONENT(Camera)
 public:
  // Vertical field of view in degrees at the reference aspect and wider. A narrower view (a portrait
  // window) keeps the horizontal field of view of the reference aspect instead, so what a landscape
  // picture frames is not cropped at the sides; referenceAspect 0 keeps the vertical one always.
  float fieldOfView = 60.0f;
  float referenceAspect = kLandscapeAspect;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color clearColor{0.42f, 0.62f, 0.85f, 1.0f};
  bool clearDepthOnly = false;
  float depth = 0.0f;  // lower draws first
  int cullingMask = ~0;
  Rect viewport{0, 0, 1, 1};  // normalised

  static constexpr float kLandscapeAspect = 16.0f / 9.0f;

  // The vertical field of view the picture is drawn with at `aspect` (width / height), degrees.
  float verticalFieldOfView(float aspect) const;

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

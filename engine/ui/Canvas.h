#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

class Graphic;

// Root of an interface tree drawn over the screen. A canvas with no canvas above it is a root
// canvas: its rectangle is the whole screen, in canvas units (screen pixels / scale factor), centred
// on its pivot; its own transform is ignored. Root canvases draw in ascending sortingOrder (creation
// order for equal values), so a higher order is on top and is hit first.
class Canvas : public Component {
  TX_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;

  // The root canvas is the topmost canvas of the hierarchy.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Canvas units to screen pixels: the scaler's factor on a root canvas, 1 without a scaler.
  float scaleFactor() const;
  // The root canvas rectangle in canvas units, relative to its pivot (the screen centre).
  Rect rect() const;

  // Graphics of this canvas's tree in draw order: depth first, parents before children, later
  // siblings after (on top of) earlier ones. Inactive objects and disabled graphics are left out.
  std::vector<Graphic*> graphicsInDrawOrder() const;

  // Enabled root canvases of live scenes, bottom first.
  static std::vector<Canvas*> rootCanvasesInDrawOrder();

  void describe(nlohmann::json& out) const override;
};

// Scales a root canvas to the screen. With ScaleWithScreenSize the factor blends the width ratio
// and the height ratio on a log scale: 2^lerp(log2(w / refW), log2(h / refH), match), so match 0
// fits the reference width, 1 the reference height and 0.5 sits between them whatever the aspect.
class CanvasScaler : public Component {
  TX_COMPONENT(CanvasScaler)
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{854, 480};
  float matchWidthOrHeight = 0.0f;  // 0 width .. 1 height
  float scaleFactor = 1.0f;         // ConstantPixelSize only

  float computeScaleFactor() const;

  void describe(nlohmann::json& out) const override;
};

}  // namespace tx

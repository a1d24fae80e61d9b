#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "game/ui/PingPong.h"

namespace tx {
class Image;
class Text;
}  // namespace tx

// Pulses a text's and an image's colour between two colours.
class ColorAni : public tx::Component {
  TX_COMPONENT(ColorAni)
 public:
  tx::Color min{1, 1, 1, 0.35f};
  tx::Color tomax = tx::Color::white();
  float zq = 0.5f;  // seconds from one colour to the other
  tx::Ref<tx::Text> txt;
  tx::Ref<tx::Image> img;

  void onFrame() override;
  // true runs the pulse; false stops it and gives the text its plain white back (the image keeps its colour).
  void StartShow(bool show);

 private:
  PingPong pulse;
};

// Pulses an image's colour; shown and hidden as a whole (full-screen flashes, button glows).
class ColorAAni : public tx::Component {
  TX_COMPONENT(ColorAAni)
 public:
  tx::Color min{1, 1, 1, 0.35f};
  tx::Color tomax = tx::Color::white();
  float zq = 0.5f;
  tx::Ref<tx::Image> img;

  void onFrame() override;
  // true shows the object; false hides it and resets the image to white.
  void StartShow(bool show);

 private:
  PingPong pulse;
};

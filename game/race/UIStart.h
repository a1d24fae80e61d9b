#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Image;
class RectTransform;
class Text;
}  // namespace tx

// The start panel: owns the opening of every race in game time: the fly-over with the map card, the dip
// to black, the grid sweep with the countdown 3-2-1 and the green light, after which it removes itself.
class UIStart : public tx::Component {
  TX_COMPONENT(UIStart)
 public:
  // The timeline in seconds, and how far the card leaves.
  static constexpr float kSlideTime = 0.3f;     // each information panel in or out
  static constexpr float kSlideInStep = 0.3f;   // between the panels coming in
  static constexpr float kSlideOutStep = 0.1f;  // between the panels leaving
  static constexpr float kSlideOut = 500.0f;    // canvas units left of infoPos the panels leave to
  static constexpr float kDipWait = 0.5f;       // into the dip, until the picture is black
  static constexpr float kCountTime = 1.5f;     // each number of the countdown
  static constexpr float kAfterGo = 0.5f;       // from the green light until the panel goes
  static constexpr float kFadeTime = 0.5f;      // ImageAlpha, and each half of ImageAlphaa
  static constexpr float kUnfadeTime = 0.3f;    // ImageAlphaBlack

  tx::Ref<tx::RectTransform> infoPos;  // where the three information panels come to rest
  tx::Ref<tx::Image> image;            // dark overlay of the fades
  tx::Ref<tx::Text> txtName;
  tx::Ref<tx::Text> txtDesc;
  tx::Ref<tx::Text> txtPrice;
  tx::Ref<tx::RectTransform> img0, img1, img2;

  void onStart() override;

  tx::Routine StartGame();
  tx::Routine ImageAlpha();       // transparent to black in 0.5 s
  tx::Routine ImageAlphaBlack();  // black to transparent in 0.3 s
  tx::Routine ImageAlphaa();      // a 1 s dip to black and back

 private:
  // The three panels to `x` (keeping their heights) in kSlideTime each, after waits of 0, step, 2 step.
  void SlidePanels(float x, float step) const;
  // Countdown number `index` (0 is "3"): its beep, it alone of the first three shown.
  void ShowNumber(size_t index) const;
  tx::Routine Fade(float from, float to, float duration);

  std::vector<tx::Ref<tx::SceneObject>> fonts;  // the live grid camera's numbers, taken at the dip
};

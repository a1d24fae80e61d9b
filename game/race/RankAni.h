#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vec.h"
#include "game/ui/CustomAnimation.h"

namespace tx {
class Sprite;
}

// The rank pop-up: rises, grows and fades along its curves, showing the new rank's picture.
class RankAni : public CustomAnimation {
  TX_COMPONENT(RankAni)
 public:
  tx::Ref<tx::RectTransform> rct;
  tx::AnimationCurve positionAc, scaleAc, alphaAc;
  float posY = 20.0f;
  tx::Ref<tx::Image> img;
  tx::Color ctemp = tx::Color::white();
  std::vector<std::shared_ptr<tx::Sprite>> sps;  // by rank - 1

  void onFrame() override;
  void ShowAni() override;
  void HideAni() override;
  void SetImg(int rank);
  void SetText(const std::string&) {}
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Button;
class Image;
}  // namespace tx

// The double-reward offer on the results screen: after waitTime the background darkens and the offer
// box shows; get asks for the rewarded advertisement that pays the race's coins once more.
class RewardPanel : public tx::Component {
  TX_COMPONENT(RewardPanel)
 public:
  // The coins the race paid, which a confirmed double reward pays once more. The results screen sets
  // it when it pays; the reward dispatch spends it, so a second confirmation pays nothing.
  static inline int allRecond = 0;
  // The open offer, which the reward dispatch closes once it has paid.
  static inline tx::Ref<tx::Component> Current;

  tx::Ref<tx::Button> btnCanel, btnGet;
  tx::Ref<tx::Image> img;
  tx::Ref<tx::SceneObject> TanKuang;
  float waitTime = 2;

  void onCreate() override;
  void onFrame() override;

 private:
  float timer = 0;
};

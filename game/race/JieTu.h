#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Button;
}
class Move;

// The photo mode of test builds: a free camera over the paused race, and continue to go back. The HUD's
// photo button hides the race interface, stops the clock and makes this panel from its template.
class JieTu : public tx::Component {
  TX_COMPONENT(JieTu)
 public:
  tx::Ref<tx::Button> btnContinue;
  tx::Ref<tx::SceneObject> parent;  // the free camera rig
  tx::Ref<Move> move;

  void onCreate() override;
  void onStart() override;
  // Back to the race: the race camera, its labels, the interface and the clock as they were.
  void OnBtnContinue();

 private:
  void showRaceCamera(bool show);
};

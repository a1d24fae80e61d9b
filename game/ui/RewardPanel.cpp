/*
 * Holds the offer back for a while and then reveals it. Creation binds the two buttons, hides the
 * box and makes the background fully transparent; the frame hook counts the delay, shows both and
 * switches itself off.
 */
#include "game/ui/RewardPanel.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/GameMgr.h"
#include "game/shell/GameManager.h"
#include "game/ui/UiSound.h"

namespace {
const tx::Color kDimmed{0.0f, 0.0f, 0.0f, 0.6901961f};
}

void RewardPanel::onCreate() {
  tx::Ref<RewardPanel> self(this);
  if (btnCanel)
    btnCanel->onClick.addListener([self] {
      if (!self) return;
      tx::engine().destroy(&self->object());
      PlayUiSound("confirm");
    });
  else
    tx::Log::error("RewardPanel on '" + object().name + "' has no cancel button");
  if (btnGet)
    btnGet->onClick.addListener([] {
      // The reward kind is set before the request, so it is already in place when GetFreeCoint
      // runs.
      GameMgr::gt = AdGetType::DoubleReward;
      GameManager::GetFreeCoint();
    });
  else
    tx::Log::error("RewardPanel on '" + object().name + "' has no get button");
  if (TanKuang) TanKuang->setActive(false);
  if (img) {
    tx::Color clear = img->color();
    clear.a = 0;
    img->setColor(clear);
  }
}

void RewardPanel::onFrame() {
  timer += tx::clock().deltaTime;
  // The wait must be exceeded, not just reached: with waitTime 2, a timer at exactly 2.0 waits one
  // more frame.
  if (timer <= waitTime) return;
  if (img) img->setColor(kDimmed);
  if (TanKuang) TanKuang->setActive(true);
  setEnabled(false);  // shown: nothing more to count
}

#include "content/scenes/Scenes.h"

#include "content/Content.h"
#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/common/AdGetType.h"
#include "game/shell/GameManager.h"

namespace {

// Counts taps on its button into its label; for checking input paths by hand and by script.
class TapCounter : public tx::Component {
  TX_COMPONENT(TapCounter)
 public:
  tx::Ref<tx::Button> button;
  tx::Ref<tx::Text> label;
  int taps = 0;

  void onCreate() override {
    if (button)
      button->onClick.addListener([this] {
        ++taps;
        if (label) label->setText(tx::text::composite("Taps: {0}", {taps}));
      });
  }
};

// Asks for the free-coins reward when its button is tapped.
class RewardButton : public tx::Component {
  TX_COMPONENT(RewardButton)
 public:
  tx::Ref<tx::Button> button;

  void onCreate() override {
    if (button)
      button->onClick.addListener([] {
        GameMgr::gt = AdGetType::FreeCoins;
        GameManager::GetFreeCoint();
      });
  }
};

}  // namespace

void buildUiProbeScene(tx::Scene& scene, const ContentOptions& options) {
  buildRootObject(scene, options);
  tx::SceneObject* canvas = widgets::canvas(scene);
  tx::SceneObject* panel = widgets::panel(*canvas, "Panel", {0.1f, 0.12f, 0.16f, 1});
  auto* counter = panel->addComponent<TapCounter>();
  counter->button = widgets::button(*panel, "btnTap", "Tap", {220, 70}, {0, -40});
  counter->label = widgets::text(*panel, "lblTaps", "Taps: 0", 30, {400, 60}, {0, 60});
  widgets::text(*panel, "lblTitle", "Tarvix input probe", 20, {400, 40}, {0, 180});
}

// A button that asks the Android side for the free-coins reward, as the garage's offer does.
void buildRewardProbeScene(tx::Scene& scene, const ContentOptions& options) {
  buildRootObject(scene, options);
  buildPlatformObjects(scene);
  tx::SceneObject* canvas = widgets::canvas(scene);
  tx::SceneObject* panel = widgets::panel(*canvas, "Panel", {0.1f, 0.12f, 0.16f, 1});
  tx::Button* b = widgets::button(*panel, "btnFreeCoins", "Watch an ad: free coins", {320, 70}, {0, 0});
  panel->addComponent<RewardButton>()->button = b;
  buildMessageLayer(scene);
}

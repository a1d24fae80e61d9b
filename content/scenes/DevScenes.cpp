#include "content/scenes/Scenes.h"

#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/ui/Ui.h"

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

}  // namespace

void buildUiProbeScene(tx::Scene& scene) {
  buildRootObject(scene);
  tx::SceneObject* canvas = widgets::canvas(scene);
  tx::SceneObject* panel = widgets::panel(*canvas, "Panel", {0.1f, 0.12f, 0.16f, 1});
  auto* counter = panel->addComponent<TapCounter>();
  counter->button = widgets::button(*panel, "btnTap", "Tap", {220, 70}, {0, -40});
  counter->label = widgets::text(*panel, "lblTaps", "Taps: 0", 30, {400, 60}, {0, 60});
  widgets::text(*panel, "lblTitle", "Tarvix input probe", 20, {400, 40}, {0, 180});
}

/*
 * Creates the shared bar's widgets in code, returning the amount text or the strip and handing
 * each button back through a Ref argument; topBar needs the strip first, as the counters become
 * its children.
 */
#include "content/menu/TopBarCounter.h"

#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"

tx::Text* topBarCounter(tx::SceneObject& bar, const std::string& name, const std::string& icon, float x,
                        const std::string& textName, tx::Ref<tx::Button>& buy, const std::string& buyName) {
  const tx::Color strip{0.04f, 0.05f, 0.08f, 0.72f}, gold{1.0f, 0.84f, 0.3f, 1.0f};
  // At 150 wide, counters centred 180 apart keep a gap of 30.
  tx::SceneObject* g = widgets::group(bar, name, {150, 40}, {x, 0});
  widgets::stretched(*g, "Back", "", {150, 36}, {}, strip);
  widgets::picture(*g, "Icon", "icons/" + icon, {34, 34}, {-58, 0});
  tx::Text* t = widgets::label(*g, textName, "0", 20, {86, 32}, {-2, 0}, gold);
  buy = widgets::iconButton(*g, buyName, "buttons/green", "garage/plus", {32, 32}, {58, 0});
  return t;
}

tx::SceneObject* topBarStrip(tx::SceneObject& ui, tx::Ref<tx::Button>& back) {
  // Anchored to both top corners, so width 0 means the parent's full width.
  tx::SceneObject* top = widgets::dock(ui, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 56}, {});
  top->addComponent<tx::Image>()->setColor({0.03f, 0.04f, 0.07f, 0.55f});
  back = widgets::iconButton(*top, "btnBack", "buttons/grey", "icons/arrow_left", {64, 44}, {42, 0}, {0, 0.5f});
  return top;
}

#pragma once
#include <string>

#include "engine/core/Object.h"

namespace tx {
class Button;
class SceneObject;
class Text;
}  // namespace tx

// One counter of the top bar the garage and the level map share: a dark strip, the icon "icons/<icon>",
// the amount (text `textName`, returned) and the green plus button `buyName` that buys more, centred
// `x` from the bar's middle.
tx::Text* topBarCounter(tx::SceneObject& bar, const std::string& name, const std::string& icon, float x,
                        const std::string& textName, tx::Ref<tx::Button>& buy, const std::string& buyName);

// The dark strip along the top of the screen with the back button `back` on its left.
tx::SceneObject* topBarStrip(tx::SceneObject& ui, tx::Ref<tx::Button>& back);

// The bar as the garage and the level map show it: the strip, the back button and the coins,
// diamonds and nitro counters, bound to the view's fields of those names. Each screen adds its own
// buttons on the right of the returned bar.
template <class View>
tx::SceneObject* topBar(tx::SceneObject& ui, View& view) {
  tx::SceneObject* top = topBarStrip(ui, view.btnBack);
  view.txtPlayerCoins = topBarCounter(*top, "Coins", "coin", -180, "txtPlayerCoins", view.btnGetCoins, "btnGetCoins");
  view.txtPlayerTickets =
      topBarCounter(*top, "Diamonds", "diamond", 0, "txtPlayerTickets", view.btnGetDiamond, "btnGetDiamond");
  view.txtPlayerNos = topBarCounter(*top, "Nos", "nitro", 180, "txtPlayerNos", view.btnGetNos, "btnGetNos");
  return top;
}

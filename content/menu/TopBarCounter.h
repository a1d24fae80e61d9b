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

// The built message window and loading screen lie on screen at every common phone aspect, and each
// widget sits inside the box that holds it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/ui/LoadingView.h"
#include "content/ui/MessageWindowView.h"
#include "content/ui/Widgets.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

bool inside(const tx::Rect& inner, const tx::Rect& outer) {
  constexpr float e = 0.5f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.xMax() <= outer.xMax() + e &&
         inner.yMax() <= outer.yMax() + e;
}

// Every widget under `root` inside its nearest sized parent, and all of it on the screen.
void expectLaidOut(tx::SceneObject& root, tx::Vec2 screen) {
  tx::Rect screenRect{0, 0, screen.x, screen.y};
  std::function<void(tx::SceneObject&, const tx::Rect&)> walk = [&](tx::SceneObject& o, const tx::Rect& box) {
    tx::Rect mine = box;
    if (auto* rt = o.getComponent<tx::RectTransform>()) {
      mine = rt->worldRect();
      EXPECT_TRUE(inside(mine, screenRect)) << rt->transform().path() << " leaves the screen";
      EXPECT_TRUE(inside(mine, box)) << rt->transform().path() << " leaves its box";
    }
    for (int i = 0; i < o.transform().childCount(); ++i) walk(o.transform().child(i)->object(), mine);
  };
  walk(root, screenRect);
}

class LayoutTest : public uitest::UiGameTest {};

TEST_F(LayoutTest, ViewsFitTheScreenAtCommonAspects) {
  for (tx::Vec2 screen : {tx::Vec2{854, 480}, tx::Vec2{1280, 720}, tx::Vec2{2340, 1080}, tx::Vec2{1024, 768}}) {
    tx::Screen::get().setSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    tx::SceneObject* c = widgets::canvas(scene());
    tx::SceneObject* window = buildMessageWindow(*c);
    tx::SceneObject* loading = buildLoadingScreen(*c);
    for (const char* face : {"TanKuang", "Props"}) window->find(face)->setActive(true);
    expectLaidOut(*window, screen);
    expectLaidOut(*loading, screen);
    tx::engine().destroy(c);
    step();
  }
}

}  // namespace

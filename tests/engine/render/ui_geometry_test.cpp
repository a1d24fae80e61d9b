#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/Engine.h"
#include "engine/render/ImmediateGui.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/UiGeometry.h"
#include "engine/ui/Ui.h"

namespace tx::gl {
namespace {

class UiGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    EventSystem::get().install();
    tx::Screen::get().setSize(1280, 720);
    engine().registerScene("ui", [](Scene&) {});
    engine().loadScene("ui");
    engine().frame(1.0f / 60);
  }
  void TearDown() override {
    EventSystem::get().clear();
    ImmediateGui::clear();
    tx::Screen::get().setSize(1280, 720);
  }

  // A root canvas scaled from the 854 x 480 reference, as the game's screens are.
  Canvas* canvas(float match = 0.5f, int order = 0) {
    SceneObject* o = engine().activeScene()->createObject("Canvas");
    o->addComponent<RectTransform>();
    auto* c = o->addComponent<Canvas>();
    c->sortingOrder = order;
    auto* s = o->addComponent<CanvasScaler>();
    s->referenceResolution = {854, 480};
    s->matchWidthOrHeight = match;
    return c;
  }
  // A widget placed from its parent's bottom-left corner, in canvas units.
  static RectTransform* place(SceneObject& parent, const std::string& name, Rect r) {
    SceneObject* o = parent.createChild(name);
    auto* rt = o->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({r.width, r.height});
    rt->setAnchoredPosition({r.x, r.y});
    return rt;
  }
  UiDrawList build() {
    UiDrawList list;
    builder.build(list, tx::Screen::get().size());
    return list;
  }
  static const UiDrawnItem* itemOf(const UiDrawList& l, const Graphic* g) {
    for (const auto& i : l.items)
      if (i.graphic == g) return &i;
    return nullptr;
  }

  GlyphAtlas atlas;
  UiBuilder builder{atlas};
};

// The scaler's factor places every drawn rectangle where the canvas says it is, on every screen.
TEST_F(UiGeometry, DrawnRectanglesFollowTheCanvasScaler) {
  struct Case {
    Vec2 screen;
    float match;
    float factor;
  } cases[] = {{{854, 480}, 0.5f, 1.0f},
               {{1280, 720}, 0.5f, std::sqrt(1280.0f / 854 * 1.5f)},
               {{1708, 480}, 1.0f, 1.0f},
               {{1708, 480}, 0.0f, 2.0f}};
  for (auto c : cases) {
    tx::Screen::get().setSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    Canvas* cv = canvas(c.match);
    // A 100 x 50 image 10 units right of and 20 units above the screen's bottom-left corner.
    RectTransform* rt = place(cv->object(), "img", {0, 0, 100, 50});
    rt->setAnchors({0, 0}, {0, 0});
    rt->setAnchoredPosition({10, 20});
    auto* img = rt->object().addComponent<Image>();
    EXPECT_NEAR(cv->scaleFactor(), c.factor, 1e-4f);
    UiDrawList l = build();
    const UiDrawnItem* it = itemOf(l, img);
    ASSERT_NE(it, nullptr);
    EXPECT_NEAR(it->bounds.x, 10 * c.factor, 0.01f);
    EXPECT_NEAR(it->bounds.y, 20 * c.factor, 0.01f);
    EXPECT_NEAR(it->bounds.width, 100 * c.factor, 0.01f);
    EXPECT_NEAR(it->bounds.height, 50 * c.factor, 0.01f);
    engine().destroy(&cv->object());
    engine().frame(0);
  }
}

// What is drawn is what takes touches: the drawn corners are the hit rectangle's corners, also
// under rotated and scaled parents, and a tap just inside lands on the widget, just outside not.
TEST_F(UiGeometry, HitRectanglesMatchDrawnRectangles) {
  Canvas* cv = canvas();
  RectTransform* panel = place(cv->object(), "panel", {200, 100, 300, 200});
  panel->transform().setLocalEulerAngles({0, 0, 30});
  panel->transform().setLocalScale({1.2f, 0.8f, 1});
  RectTransform* brt = place(panel->object(), "button", {40, 30, 120, 60});
  auto* button = brt->object().addComponent<Image>();
  auto* plain = place(cv->object(), "plain", {600, 300, 80, 40})->object().addComponent<Image>();
  UiDrawList l = build();
  for (Image* img : {button, plain}) {
    const UiDrawnItem* it = itemOf(l, img);
    ASSERT_NE(it, nullptr);
    auto hit = img->rectTransform()->worldCorners();
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(it->corners[k].x, hit[static_cast<size_t>(k)].x, 0.01f) << img->object().name << k;
      EXPECT_NEAR(it->corners[k].y, hit[static_cast<size_t>(k)].y, 0.01f) << img->object().name << k;
    }
    // Points a little inside and outside each edge's middle.
    Vec2 centre = (it->corners[0] + it->corners[2]) * 0.5f;
    for (int k = 0; k < 4; ++k) {
      Vec2 mid = (it->corners[k] + it->corners[(k + 1) % 4]) * 0.5f;
      Vec2 out = (mid - centre).normalized();
      EXPECT_EQ(EventSystem::get().raycast(mid - out * 2.0f), &img->object()) << img->object().name << k;
      EXPECT_NE(EventSystem::get().raycast(mid + out * 2.0f), &img->object()) << img->object().name << k;
    }
  }
}

TEST_F(UiGeometry, DrawOrderColourFillAndVisibility) {
  Canvas* top = canvas(0.5f, 5);
  Canvas* bottom = canvas(0.5f, 0);
  auto* a = place(bottom->object(), "a", {0, 0, 100, 100})->object().addComponent<Image>();
  auto* b = place(bottom->object(), "b", {0, 0, 100, 100})->object().addComponent<Image>();
  auto* c = place(top->object(), "c", {0, 0, 100, 100})->object().addComponent<Image>();
  auto* hidden = place(bottom->object(), "hidden", {0, 0, 10, 10})->object().addComponent<Image>();
  hidden->object().setActive(false);
  auto* clear = place(bottom->object(), "clear", {0, 0, 10, 10})->object().addComponent<Image>();
  clear->setColor({1, 1, 1, 0});
  a->setColor({1, 0, 0, 1});
  b->setColor({0, 1, 0, 0.5f});
  b->setTint({0.5f, 1, 1, 1});
  c->type = Image::Type::Filled;
  c->fillMethod = Image::FillMethod::Horizontal;
  c->setFillAmount(0.25f);
  UiDrawList l = build();
  ASSERT_EQ(l.items.size(), 3u);  // the inactive and the fully transparent image draw nothing
  EXPECT_EQ(l.items[0].graphic, a);
  EXPECT_EQ(l.items[1].graphic, b);
  EXPECT_EQ(l.items[2].graphic, c);  // the higher canvas is drawn last, on top
  const UiVertex& vb = l.vertices[l.items[1].firstVertex];
  EXPECT_FLOAT_EQ(vb.r, 0);
  EXPECT_FLOAT_EQ(vb.g, 1);
  EXPECT_FLOAT_EQ(vb.a, 0.5f);
  EXPECT_NEAR(l.items[2].bounds.width, 0.25f * 100 * top->scaleFactor(), 0.01f);
  // Plain colours share one batch.
  EXPECT_EQ(l.batches.size(), 1u);
}

TEST_F(UiGeometry, SpriteAreaAndAspect) {
  Canvas* cv = canvas();
  std::vector<uint8_t> px(64 * 32 * 4, 255);
  auto sprite = Sprite::fromPixels("wide", 64, 32, px);
  ASSERT_TRUE(sprite);
  auto* img = place(cv->object(), "img", {0, 0, 100, 100})->object().addComponent<Image>();
  img->setSprite(sprite);
  img->preserveAspect = true;
  UiDrawList l = build();
  ASSERT_EQ(l.batches.size(), 1u);
  EXPECT_EQ(l.batches[0].kind, UiTexture::Sprite);
  const UiDrawnItem* it = itemOf(l, img);
  float s = cv->scaleFactor();
  EXPECT_NEAR(it->bounds.width, 100 * s, 0.01f);
  EXPECT_NEAR(it->bounds.height, 50 * s, 0.01f);  // 2:1 picture kept 2:1, centred
  EXPECT_NEAR(it->bounds.y, 25 * s, 0.01f);
  // The whole picture is mapped: u from 0 to 1, v from 1 (bottom) to 0 (top row).
  float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
  for (size_t i = it->firstVertex; i < it->firstVertex + it->vertexCount; ++i) {
    u0 = std::min(u0, l.vertices[i].u), u1 = std::max(u1, l.vertices[i].u);
    v0 = std::min(v0, l.vertices[i].v), v1 = std::max(v1, l.vertices[i].v);
  }
  EXPECT_FLOAT_EQ(u0, 0);
  EXPECT_FLOAT_EQ(u1, 1);
  EXPECT_FLOAT_EQ(v0, 0);
  EXPECT_FLOAT_EQ(v1, 1);
}

// Colour tags colour their own letters; the rest keeps the text's colour, and the text sits in
// its rectangle as its alignment says.
TEST_F(UiGeometry, TextsDrawTheirColourTagsInsideTheirRectangle) {
  Canvas* cv = canvas();
  RectTransform* rt = place(cv->object(), "label", {100, 100, 400, 60});
  auto* t = rt->object().addComponent<Text>();
  t->setText("<color=#ff0000>AB</color>C<color=lime>D</color>");
  t->setColor({0, 0, 1, 1});
  t->setFontSize(30);
  t->alignment = TextAnchor::MiddleCenter;
  UiDrawList l = build();
  const UiDrawnItem* it = itemOf(l, t);
  ASSERT_NE(it, nullptr);
  ASSERT_EQ(it->vertexCount, 4u * 6u);
  Color expect[4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
  for (int g = 0; g < 4; ++g) {
    const UiVertex& v = l.vertices[it->firstVertex + static_cast<size_t>(g) * 6];
    EXPECT_FLOAT_EQ(v.r, expect[g].r) << g;
    EXPECT_FLOAT_EQ(v.g, expect[g].g) << g;
    EXPECT_FLOAT_EQ(v.b, expect[g].b) << g;
  }
  Rect hit = rt->worldRect();
  EXPECT_GE(it->bounds.x, hit.x);
  EXPECT_LE(it->bounds.xMax(), hit.xMax());
  EXPECT_GE(it->bounds.y, hit.y);
  EXPECT_LE(it->bounds.yMax(), hit.yMax());
  // Centred: as much room left as right, and above as below (within a pixel of rounding).
  EXPECT_NEAR(it->bounds.x - hit.x, hit.xMax() - it->bounds.xMax(), 2.0f);
  EXPECT_NEAR(it->bounds.center().y, hit.center().y, 0.2f * hit.height);
  // Glyphs are drawn at the canvas scale: 30 units at 1.5 pixels a unit.
  EXPECT_NEAR(it->bounds.height, 30 * cv->scaleFactor() * 0.72f, 30 * cv->scaleFactor() * 0.2f);
  // The same text again is laid out once; a new colour (a pulsing label) is no new layout.
  size_t cached = builder.cachedLayouts();
  t->setColor({1, 1, 0, 1});
  UiDrawList again = build();
  EXPECT_EQ(builder.cachedLayouts(), cached);
  const UiVertex& c = again.vertices[itemOf(again, t)->firstVertex + 2 * 6];
  EXPECT_FLOAT_EQ(c.g, 1);
  EXPECT_FLOAT_EQ(c.b, 0);
}

TEST_F(UiGeometry, ImmediateLabelsCountFromTheTopLeft) {
  ImmediateGui::label({10, 20, 300, 40}, "60", 20, {1, 1, 0, 1});
  UiDrawList l = build();
  ASSERT_FALSE(l.vertices.empty());
  float top = 0;
  for (const auto& v : l.vertices) top = std::max(top, v.y);
  EXPECT_LE(top, 720 - 20 + 0.5f);
  EXPECT_GT(top, 720 - 20 - 10);
  EXPECT_FLOAT_EQ(l.vertices[0].g, 1);
  EXPECT_FLOAT_EQ(l.vertices[0].b, 0);
}

}  // namespace
}  // namespace tx::gl

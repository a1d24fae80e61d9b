/*
 * Checks how anchors, pivots, sizes and canvas scale turn into screen rectangles. The tests set up
 * RectTransforms below a canvas and read worldRect(), whose results are in screen pixels with the
 * origin at the bottom left. Geometry is read right after a change, without stepping a frame, so
 * it has to be up to date at once. Most expected numbers come from the 854 x 480 screen, whose
 * centre is (427, 240).
 */
#include <cmath>

#include "UiFixture.h"

namespace tx::test {
namespace {

// The tolerance of a thousandth of a pixel absorbs float rounding from the scaling and rotation on
// the way to the screen.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

struct ScaleCase {
  float w, h, match, scale;
};

// With match 0 the scale is the width ratio to 854, with 1 the height ratio to 480, and between
// them the ratios are blended as powers. For 1024 x 768 at 0.5 they are about 1.1991 and 1.6,
// whose product is 1.9185 with the square root 1.3851.
TEST_F(UiTest, CanvasScaleBlendsWidthAndHeightOnALogScale) {
  const ScaleCase cases[] = {
      {1280, 720, 0.0f, 1.4988290f},
      {1280, 720, 0.5f, 1.4994144f},
      {1280, 720, 1.0f, 1.5f},
      {1920, 1080, 0.0f, 2.2482436f},
      {1920, 1080, 0.5f, 2.2491216f},
      {1920, 1080, 1.0f, 2.25f},
      {854, 480, 0.0f, 1.0f},
      {854, 480, 0.5f, 1.0f},
      {854, 480, 1.0f, 1.0f},
      // 4:3 shows the blend is geometric, not arithmetic (which would give 1.3995).
      {1024, 768, 0.5f, 1.3850997f},
  };
  Canvas* canvas = makeCanvas();
  auto* scaler = canvas->object().addComponent<CanvasScaler>();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    tx::Screen::get().setSize(c.w, c.h);
    scaler->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
    // The canvas always covers the screen exactly.
    Rect screen = canvas->getComponent<RectTransform>()->worldRect();
    expectRect(screen, 0, 0, c.w, c.h);
  }
}

TEST_F(UiTest, ScalerGuardsAgainstBadInput) {
  Canvas* canvas = makeCanvas();
  auto* scaler = canvas->object().addComponent<CanvasScaler>();
  tx::Screen::get().setSize(1280, 720);
  {
    // The capture lives in its own block, so the count covers only the refused size. The check
    // after it shows that the earlier size stays in force.
    LogCapture log;
    tx::Screen::get().setSize(0, 720);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
  }
  EXPECT_EQ(tx::Screen::get().size(), (Vec2{1280, 720}));
  scaler->matchWidthOrHeight = 7.0f;  // clamped to height
  EXPECT_NEAR(canvas->scaleFactor(), 1.5f, 1e-5f);
  // A reference width of 0 would mean dividing by zero, so the scale falls back to 1.
  scaler->referenceResolution = {0, 480};
  EXPECT_EQ(canvas->scaleFactor(), 1.0f);
  scaler->setEnabled(false);
  // The reference is valid again and would give 1.5, so a scale of 1 shows that the disabled
  // scaler is ignored.
  scaler->referenceResolution = {854, 480};
  EXPECT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(UiTest, AnchorsAndPivotsPlaceRectangles) {
  Canvas* canvas = makeCanvas();
  SceneObject& root = canvas->object();

  // Top-right corner badge, 10 px in from both edges.
  auto* badge = root.createChild("Badge")->addComponent<RectTransform>();
  badge->setAnchors({1, 1}, {1, 1});
  badge->setPivot({1, 1});
  badge->setSizeDelta({100, 50});
  badge->setAnchoredPosition({-10, -10});
  // The pivot is the top-right corner, placed at (854 - 10, 480 - 10) = (844, 470). Taking off the
  // size gives (744, 420).
  expectRect(badge->worldRect(), 744, 420, 100, 50);

  // Left-middle, pivot on its left edge.
  auto* side = root.createChild("Side")->addComponent<RectTransform>();
  side->setAnchors({0, 0.5f}, {0, 0.5f});
  side->setPivot({0, 0.5f});
  side->setSizeDelta({40, 20});
  side->setAnchoredPosition({5, 0});
  // The anchor is at half height, 240. The pivot is half way up the 20 px box, so the box starts
  // at 230.
  expectRect(side->worldRect(), 5, 230, 40, 20);

  // A centred panel with a child stretched inside it with a 10 px margin.
  auto* panel = root.createChild("Panel")->addComponent<RectTransform>();
  // A new RectTransform has centred anchors and pivot, so the panel covers x 327 to 527 and y 190
  // to 290.
  panel->setSizeDelta({200, 100});
  auto* inner = panel->object().createChild("Inner")->addComponent<RectTransform>();
  inner->stretchToParent();
  // On a stretched axis the size delta is added to the parent's size: 200 - 20 = 180 and 100 - 20
  // = 80.
  inner->setSizeDelta({-20, -20});
  // rect() is measured from the widget's own pivot, here its centre, hence the negative corner.
  expectRect(inner->rect(), -90, -40, 180, 80);
  expectRect(inner->worldRect(), 337, 200, 180, 80);

  // Bottom strip: stretched across, 30 high, pivot at its bottom.
  auto* strip = root.createChild("Strip")->addComponent<RectTransform>();
  strip->setAnchors({0, 0}, {1, 0});
  strip->setPivot({0.5f, 0});
  // A zero delta on the stretched axis means exactly the parent's width, while on the other axis
  // 30 is the height itself.
  strip->setSizeDelta({0, 30});
  expectRect(strip->worldRect(), 0, 0, 854, 30);

  EXPECT_EQ(screenCenter(*badge), (Vec2{794, 445}));
}

TEST_F(UiTest, CanvasScaleMultipliesIntoScreenRectangles) {
  tx::Screen::get().setSize(1708, 960);  // twice the reference
  Canvas* canvas = makeCanvas();
  canvas->object().addComponent<CanvasScaler>();
  auto* badge = canvas->object().createChild("Badge")->addComponent<RectTransform>();
  badge->setAnchors({1, 1}, {1, 1});
  badge->setPivot({1, 1});
  badge->setSizeDelta({100, 50});
  badge->setAnchoredPosition({-10, -10});
  // Both ratios are 2, so the canvas measures 854 x 480 units. The badge corner at (844, 470)
  // units lands on pixel (1688, 940), and the size doubles to 200 x 100.
  expectRect(badge->worldRect(), 1488, 840, 200, 100);
}

TEST_F(UiTest, AnchoredWidgetsKeepTheirCornerWhenTheCanvasMatchChanges) {
  // A 4:3 screen: matching width or height changes the canvas size in canvas units.
  tx::Screen::get().setSize(1024, 768);
  Canvas* canvas = makeCanvas();
  auto* scaler = canvas->object().addComponent<CanvasScaler>();
  auto* coins = canvas->object().createChild("Coins")->addComponent<RectTransform>();
  coins->setAnchors({1, 1}, {1, 1});
  coins->setPivot({1, 1});
  coins->setSizeDelta({100, 40});
  coins->setAnchoredPosition({-8, -8});
  for (float match : {0.0f, 1.0f, 0.5f}) {
    scaler->matchWidthOrHeight = match;
    float s = canvas->scaleFactor();
    Rect r = coins->worldRect();
    // The 8 unit margin is scaled too. With match 0 the scale is about 1.199 and the margin about
    // 9.6 px, with match 1 it is 1.6 and 12.8 px.
    EXPECT_NEAR(r.xMax(), 1024 - 8 * s, 1e-3f) << match;
    EXPECT_NEAR(r.yMax(), 768 - 8 * s, 1e-3f) << match;
    EXPECT_NEAR(r.width, 100 * s, 1e-3f);
    EXPECT_EQ(coins->anchoredPosition(), (Vec2{-8, -8}));
  }
}

TEST_F(UiTest, LocalPositionWrittenOnTheTransformMovesTheAnchoredPosition) {
  Canvas* canvas = makeCanvas();
  RectTransform* rt = place(canvas->object(), "Slide", {100, 100, 50, 50});
  Vec3 lp = rt->transform().localPosition();
  // Moving by a difference keeps the test independent of the origin local positions are measured
  // from. The anchored position must move by the same amount, from (100, 100) to (130, 80).
  rt->transform().setLocalPosition(lp + Vec3{30, -20, 0});  // what a tween does
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{130, 80}));
  expectRect(rt->worldRect(), 130, 80, 50, 50);

  // And a parent that grows carries an edge-anchored child along.
  auto* panel = canvas->object().createChild("Panel")->addComponent<RectTransform>();
  panel->setSizeDelta({200, 100});
  auto* close = panel->object().createChild("Close")->addComponent<RectTransform>();
  close->setAnchors({1, 1}, {1, 1});
  close->setPivot({1, 1});
  close->setSizeDelta({20, 20});
  expectRect(close->worldRect(), 507, 270, 20, 20);
  panel->setSizeDelta({400, 100});
  // The panel grows from its centre, so its right edge moves from 527 to 627 and the child follows
  // by 100 px.
  expectRect(close->worldRect(), 607, 270, 20, 20);
  EXPECT_EQ(close->anchoredPosition(), (Vec2{0, 0}));
}

TEST_F(UiTest, ScaleAndRotationOfParentsApplyToScreenGeometry) {
  Canvas* canvas = makeCanvas();
  auto* wheel = canvas->object().createChild("Wheel")->addComponent<RectTransform>();
  wheel->setSizeDelta({100, 40});
  wheel->transform().setLocalScale({2, 2, 1});
  wheel->transform().setLocalEulerAngles({0, 0, 90});
  // 100 x 40 scaled to 200 x 80 and turned a quarter: 80 wide, 200 high round the screen centre.
  expectRect(wheel->worldRect(), 387, 140, 80, 200);
  // The point is 90 px above the centre. The turned box reaches 100 px up, the unturned one would
  // reach only 40.
  EXPECT_TRUE(wheel->containsScreenPoint({427, 330}));
  EXPECT_FALSE(wheel->containsScreenPoint({500, 240}));  // inside the unturned box only
  Vec2 local;
  // The point is 100 px above the centre. Undoing the quarter turn makes that 100 along x, and
  // undoing the scale of 2 makes it 50.
  ASSERT_TRUE(screenPointToLocalPointInRectangle(*wheel, {427, 340}, local));
  EXPECT_NEAR(local.x, 50, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  Vec2 c = screenCenter(*wheel);
  EXPECT_NEAR(c.x, 427, 1e-3f);
  EXPECT_NEAR(c.y, 240, 1e-3f);

  // A zero scale cannot be inverted, so the conversion has to report failure and no point counts
  // as inside.
  wheel->transform().setLocalScale({0, 0, 1});  // a pop-in tween's first frame
  EXPECT_FALSE(wheel->containsScreenPoint({427, 240}));
  EXPECT_FALSE(wheel->screenToLocal({427, 240}, local));
}

TEST_F(UiTest, InstantiatedWidgetKeepsItsAnchoredPositionUnderANewParent) {
  Canvas* canvas = makeCanvas();
  auto* list = canvas->object().createChild("List")->addComponent<RectTransform>();
  list->setSizeDelta({300, 300});
  RectTransform* row = place(canvas->object(), "Row", {0, 0, 300, 40});
  row->setAnchors({0, 1}, {0, 1});
  row->setPivot({0, 1});
  row->setAnchoredPosition({0, -10});
  SceneObject* copy = engine().instantiate(row->object(), &list->transform());
  auto* crt = copy->getComponent<RectTransform>();
  EXPECT_EQ(crt->anchoredPosition(), (Vec2{0, -10}));
  // The list covers x 277 to 577 and y 90 to 390. The copy hangs 10 px below its top left corner,
  // so it spans y 340 to 380. It keeps the offset from its anchor and not the place the original
  // had on screen.
  expectRect(crt->worldRect(), 277, 340, 300, 40);
}

}  // namespace
}  // namespace tx::test

/*
 * Tests sliders, toggles, filled images, sprite loading and the listener list behind widget
 * events. Slider and toggle tests send real pointer input through a live scene, while the fill and
 * listener tests work on bare objects without a scene. Sprite tests write small PNG files to a
 * temporary folder and point the resource store at it, so that folder has to exist before loading
 * and may go only after the store is reset.
 */
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "UiFixture.h"
#include "engine/assets/ResourceStore.h"

namespace tx::test {
namespace {

// A slider 200 px long from x 100 to 300 at y 100..120, with a 20 px handle in a slide area.
struct SliderRig {
  Slider* slider;
  RectTransform* handle;
  RectTransform* fill;
  // Values passed to onValueChanged, in order. The listener added in SliderTest::SetUp fills it.
  std::vector<float> heard;
};

SliderRig makeSlider(SceneObject& root) {
  SliderRig rig{};
  RectTransform* body = UiTest::place(root, "Volume", {100, 100, 200, 20});
  auto* area = body->object().createChild("HandleArea")->addComponent<RectTransform>();
  // The handle area and the fill area both stretch over the whole body, so a value maps to x = 100
  // + 200 * value on screen.
  area->stretchToParent();
  rig.handle = area->object().createChild("Handle")->addComponent<RectTransform>();
  rig.handle->setSizeDelta({20, 0});
  rig.handle->object().addComponent<Image>();
  auto* fillArea = body->object().createChild("FillArea")->addComponent<RectTransform>();
  fillArea->stretchToParent();
  rig.fill = fillArea->object().createChild("Fill")->addComponent<RectTransform>();
  // The fill must not catch the ray, or it would lie over the body's own image.
  rig.fill->object().addComponent<Image>()->raycastTarget = false;
  // The slider needs a graphic of its own so that a press beside the handle hits something.
  body->object().addComponent<Image>();
  rig.slider = body->object().addComponent<Slider>();
  rig.slider->handleRect = rig.handle;
  rig.slider->fillRect = rig.fill;
  return rig;
}

class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The base SetUp has to run first, because creating the canvas needs the active scene it
    // loads.
    rig = makeSlider(makeCanvas()->object());
    // The listener writes into the rig held by the test object, so it is added after makeSlider's
    // result has been stored there.
    rig.slider->onValueChanged.addListener([this](float v) { rig.heard.push_back(v); });
  }
  SliderRig rig;
};

// Position maps to value by (x - 100) / 200: 150 gives 0.25, 151 gives 0.255 and 250 gives 0.75.
// At 900 the result is clamped to 1.
TEST_F(SliderTest, PressJumpsAndDragFollowsWithoutAThreshold) {
  es().pointerDown(0, {150, 110});
  step();
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.25f);
  es().pointerMove(0, {151, 110});  // a single pixel already moves it
  step();
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.255f);
  es().pointerMove(0, {250, 140});  // off the track vertically still slides
  step();
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.75f);
  es().pointerMove(0, {900, 110});
  es().pointerUp(0);
  step();
  EXPECT_FLOAT_EQ(rig.slider->value(), 1.0f);
  // There is one call for each change of value, and the release adds none.
  EXPECT_EQ(rig.heard, (std::vector<float>{0.25f, 0.255f, 0.75f, 1.0f}));
  // The fill and the handle follow the value.
  EXPECT_EQ(rig.fill->anchorMax(), (Vec2{1, 1}));
  EXPECT_NEAR(screenCenter(*rig.handle).x, 300, 1e-3f);
}

TEST_F(SliderTest, PressOnTheHandleKeepsTheGrip) {
  rig.slider->setValue(0.5f);
  // Setting the value by code also notifies, so that entry is dropped before the press.
  rig.heard.clear();
  EXPECT_NEAR(screenCenter(*rig.handle).x, 200, 1e-3f);
  // Without the grip offset the press would jump to (205 - 100) / 200 = 0.525. The offset of 5 px
  // is kept during the drag, so moving 50 px adds exactly 0.25.
  es().pointerDown(0, {205, 110});  // 5 px right of the handle's centre
  step();
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.5f);
  EXPECT_TRUE(rig.heard.empty());
  es().pointerMove(0, {255, 110});
  step();
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.75f);
}

TEST_F(SliderTest, RangeDirectionAndInteractable) {
  rig.slider->setMaxValue(10);
  rig.slider->setWholeNumbers(true);
  rig.slider->direction = Slider::Direction::RightToLeft;
  rig.heard.clear();
  tap({150, 110});                             // a quarter from the left is three quarters from the right
  EXPECT_FLOAT_EQ(rig.slider->value(), 8.0f);  // 7.5 rounded
  rig.slider->setValue(8.0f);                  // no change, no call
  // The silent change moves the value without reaching the listener. The next call asks for -4, is
  // clamped to 0 and is heard, so 3 is missing from the log.
  rig.slider->setValueWithoutNotify(3.0f);
  rig.slider->setValue(-4.0f);
  EXPECT_EQ(rig.heard, (std::vector<float>{8.0f, 0.0f}));
  // Filling from the right at value 0 leaves the fill's left edge on the right edge.
  EXPECT_NEAR(rig.fill->anchorMin().x, 1.0f, 1e-6f);

  rig.slider->setInteractable(false);
  tap({150, 110});
  EXPECT_FLOAT_EQ(rig.slider->value(), 0.0f);
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsCheckMark) {
  Canvas* canvas = makeCanvas();
  Image* box = image(canvas->object(), "Sound", {0, 0, 40, 40});
  Image* check = image(box->object(), "Check", {5, 5, 30, 30});
  auto* toggle = box->object().addComponent<Toggle>();
  toggle->graphic = check;
  std::vector<bool> heard;
  toggle->onValueChanged.addListener([&](bool on) { heard.push_back(on); });
  // The toggle starts switched on, so the first tap turns it off. That tap hits the check mark,
  // which lies on the box, and the click passes up to the toggle. The second tap hits the box
  // itself, since the mark is disabled by then.
  tap({20, 20});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  tap({20, 20});
  EXPECT_TRUE(check->enabled());
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// Adds up half the cross product of two sides for each group of three points. The absolute value
// makes the winding irrelevant, and overlapping triangles would be counted twice.
float area(const std::vector<Vec2>& tris) {
  float a = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
    a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

struct FillCase {
  Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  // Expected share of the unit square, which differs from the amount when a radial fill stops
  // between an edge's middle and a corner.
  float area;
  Vec2 inside;  // a point that must be covered
};

// The radial fill sweeps an angle. An amount of 0.1 is 36 degrees, which cuts a triangle of 0.5 *
// 0.5 * 0.5 * tan(36) = 0.0908 from the square. At 0.125 the ray reaches the corner, and the area
// equals the amount.
TEST(ImageFill, TrianglesCoverTheFilledPart) {
  using M = Image::FillMethod;
  const FillCase cases[] = {
      {M::Horizontal, Image::Left, true, 0.3f, 0.3f, {0.1f, 0.5f}},
      {M::Horizontal, Image::Right, true, 0.3f, 0.3f, {0.9f, 0.5f}},
      {M::Vertical, Image::Top, true, 0.4f, 0.4f, {0.5f, 0.9f}},
      {M::Radial360, Image::RadialBottom, true, 0.25f, 0.25f, {0.2f, 0.2f}},  // clockwise from the bottom:
                                                                              // lower left
      {M::Radial360, Image::RadialBottom, false, 0.25f, 0.25f, {0.8f, 0.2f}},
      {M::Radial360, Image::RadialTop, true, 0.5f, 0.5f, {0.8f, 0.5f}},
      {M::Radial360, Image::RadialBottom, true, 0.125f, 0.125f, {0.2f, 0.05f}},     // exactly to a corner
      {M::Radial360, Image::RadialBottom, true, 0.1f, 0.0908178f, {0.45f, 0.05f}},  // by angle, not by area
      {M::Radial360, Image::RadialLeft, true, 1.0f, 1.0f, {0.9f, 0.1f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin
                                    << " amount " << c.amount);
    Image img;
    img.type = Image::Type::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.setFillAmount(c.amount);
    auto tris = img.fillTriangles();
    EXPECT_NEAR(area(tris), c.area, 1e-4f);
    bool covered = false;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      // The sign tells on which side of the line from a to b the point lies, and zero means on the
      // line.
      auto side = [](Vec2 a, Vec2 b, Vec2 p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      };
      float s1 = side(tris[i], tris[i + 1], c.inside), s2 = side(tris[i + 1], tris[i + 2], c.inside),
            s3 = side(tris[i + 2], tris[i], c.inside);
      // Equal signs on all three sides mean the point is inside. Both signs are accepted because
      // the winding may go either way, and a point on an edge counts as covered.
      covered |= (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    }
    EXPECT_TRUE(covered);
    for (Vec2 p : tris) {
      EXPECT_GE(p.x, -1e-5f);
      EXPECT_LE(p.x, 1 + 1e-5f);
      EXPECT_GE(p.y, -1e-5f);
      EXPECT_LE(p.y, 1 + 1e-5f);
    }
  }
  Image img;
  img.type = Image::Type::Filled;
  // NaN is tried as well because comparisons with it are false, so a plain pair of limit checks
  // can let it through.
  for (float bad : {-0.5f, NAN}) {
    img.setFillAmount(bad);
    EXPECT_EQ(img.fillAmount(), 0.0f);
    EXPECT_TRUE(img.fillTriangles().empty());
  }
  img.setFillAmount(3.0f);
  EXPECT_EQ(img.fillAmount(), 1.0f);
}

void writePng(const std::filesystem::path& file, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  for (int i = 0; i < w * h; ++i) {
    // Red carries the pixel's index, so a test can tell which pixel it is reading. It wraps after
    // 255.
    px[i * 4 + 0] = static_cast<uint8_t>(i);
    px[i * 4 + 1] = 0x80;
    px[i * 4 + 2] = 0xff;
    px[i * 4 + 3] = 0xff;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows are packed without gaps. On failure the assertion
  // only leaves this helper, and the calling test goes on.
  ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, px.data(), 0, nullptr)) << image.message;
}

class SpriteTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("tarvix_ui_sprites_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Sprites");
    // The store is shared by the whole process, so it is emptied before it gets the new root and
    // the sprite loaders.
    ResourceStore::get().reset();
    ResourceStore::get().setRoot(dir);
    registerSpriteLoaders();
  }
  void TearDown() override {
    ResourceStore::get().reset();
    std::filesystem::remove_all(dir);
    UiTest::TearDown();
  }
  std::filesystem::path dir;
};

TEST_F(SpriteTest, PngLoadsByNameAndGivesImagesTheirNativeSize) {
  writePng(dir / "Sprites" / "coin.png", 24, 16);
  auto sprite = ResourceStore::get().load<Sprite>("Sprites/coin");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->textureWidth, 24);
  EXPECT_EQ(sprite->textureHeight, 16);
  EXPECT_EQ(sprite->size(), (Vec2{24, 16}));
  ASSERT_EQ(sprite->pixels.size(), 24u * 16u * 4u);
  // The sixth pixel of the first row has red 5, which shows that rows and channels keep their
  // order.
  EXPECT_EQ(sprite->pixels[5 * 4], 5);
  EXPECT_EQ(sprite->pixels[5 * 4 + 1], 0x80);

  Canvas* canvas = makeCanvas();
  RectTransform* rt = place(canvas->object(), "Icon", {0, 0, 100, 100});
  // The anchors are stretched on purpose: there a size delta of 24 would mean 24 more than the
  // parent. The native size must still come out as 24 x 16.
  rt->setAnchors({0, 0}, {1, 1});
  auto* img = rt->object().addComponent<Image>();
  img->setSprite(sprite);
  img->setNativeSize();
  EXPECT_EQ(rt->rect().width, 24);
  EXPECT_EQ(rt->rect().height, 16);
}

TEST_F(SpriteTest, BrokenPngIsAnErrorNamingTheFile) {
  { std::ofstream(dir / "Sprites" / "torn.png") << "not a picture at all"; }
  writePng(dir / "Sprites" / "cut.png", 8, 8);
  // The first 60 bytes keep the PNG signature and header but lose the end of the file, so the
  // failure shows up later than with the torn file.
  std::filesystem::resize_file(dir / "Sprites" / "cut.png", 60);
  for (const char* name : {"Sprites/torn", "Sprites/cut"}) {
    LogCapture log;
    std::string error;
    EXPECT_FALSE(ResourceStore::get().load<Sprite>(name, error));
    // The name is requested without an extension, while the error has to name the real file, such
    // as torn.png.
    EXPECT_NE(error.find(std::filesystem::path(name).filename().string() + ".png"), std::string::npos)
        << error;
    EXPECT_EQ(log.count(LogLevel::Error), 1);
  }
  // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 are refused.
  EXPECT_FALSE(Sprite::fromPixels("odd", 2, 2, std::vector<uint8_t>(15)));
  EXPECT_TRUE(Sprite::fromPixels("ok", 2, 2, std::vector<uint8_t>(16)));
}

TEST(UiEvent, ListenersRunInOrderSurviveAThrowAndAreNotCopied) {
  Event<int> ev;
  std::vector<int> got;
  ev.addListener([&](int v) { got.push_back(v); });
  // The throwing listener sits between two good ones, so the value 20 shows that the call goes on
  // after the exception, which ends up in the log.
  int id = ev.addListener([&](int) { throw std::runtime_error("boom"); });
  ev.addListener([&](int v) { got.push_back(v * 10); });
  {
    LogCapture log;
    ev.invoke(2);
    EXPECT_TRUE(log.contains(LogLevel::Error, "boom"));
  }
  EXPECT_EQ(got, (std::vector<int>{2, 20}));
  // Removal goes by the id that addListener returned, and the other two stay.
  ev.removeListener(id);
  EXPECT_EQ(ev.listenerCount(), 2);
  Event<int> copy(ev);  // a widget copied from a template starts without listeners
  EXPECT_EQ(copy.listenerCount(), 0);
  ev.removeAllListeners();
  // Invoking without listeners does nothing, so the list keeps its two entries.
  ev.invoke(1);
  EXPECT_EQ(got.size(), 2u);
}

}  // namespace
}  // namespace tx::test

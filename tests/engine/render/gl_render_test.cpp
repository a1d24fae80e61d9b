#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraEffects.h"
#include "engine/render/LensFlare.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarkStrip.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/gl/Png.h"
#include "engine/ui/Ui.h"
#include "tests/engine/render/GlFixture.h"

namespace tx::gl::test {
namespace {

struct Rgb {
  int r, g, b;
};

class GlRender : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Engine::reset();
    window->drawableSize(w, h);
    tx::Screen::get().setSize(w, h);
    engine().registerScene("s", [](Scene&) {});
    engine().loadScene("s");
    engine().frame(0);
  }
  void TearDown() override { tx::Screen::get().setSize(1280, 720); }

  Scene& scene() { return *engine().activeScene(); }
  Camera* camera(Color clear) {
    auto* c = scene().createObject("Main Camera")->addComponent<Camera>();
    c->object().tag = "MainCamera";
    c->clearColor = clear;
    return c;
  }
  MeshRenderer* box(Vec3 at, Vec3 size, Color colour, const std::string& shader = "Unlit/Color") {
    SceneObject* o = scene().createObject("box");
    o->transform().setPosition(at);
    auto* mr = o->addComponent<MeshRenderer>();
    mr->mesh = Mesh::box(size);
    auto m = std::make_shared<Material>("m");
    m->shader = shader;
    m->setColor("_DiffuseColor", colour);
    mr->setSharedMaterial(m);
    return mr;
  }
  // One frame drawn and read back.
  void draw(float dt = 1.0f / 60) {
    engine().frame(dt);
    renderer->render(w, h, dt);
    ASSERT_TRUE(renderer->readPixels(w, h, pixels));
  }
  // Pixel at x, y counted from the bottom-left, as the interface counts.
  Rgb at(int x, int y) const {
    size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  static bool near(Rgb a, Rgb b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
};

#define EXPECT_RGB(pixel, expected)                                                                     \
  do {                                                                                                  \
    Rgb p_ = (pixel), e_ = (expected);                                                                  \
    EXPECT_TRUE(near(p_, e_)) << "pixel " << p_.r << "," << p_.g << "," << p_.b << " expected " << e_.r \
                              << "," << e_.g << "," << e_.b;                                            \
  } while (0)

// The camera clears to its colour, an unlit red box straight ahead fills the middle, and an
// interface image covers exactly its rectangle on top.
TEST_F(GlRender, CameraMeshAndInterfaceLandWhereTheyShould) {
  camera({0.2f, 0.4f, 0.6f, 1});
  box({0, 0, 5}, {2, 2, 2}, {1, 0, 0, 1});
  SceneObject* cv = scene().createObject("Canvas");
  cv->addComponent<RectTransform>();
  cv->addComponent<Canvas>();
  SceneObject* io = cv->createChild("green");
  auto* rt = io->addComponent<RectTransform>();
  rt->setAnchors({0, 0}, {0, 0});
  rt->setPivot({0, 0});
  rt->setSizeDelta({40, 30});
  rt->setAnchoredPosition({10, 12});
  io->addComponent<Image>()->setColor({0, 1, 0, 1});
  // A picture whose top rows are red and bottom rows blue stands the right way up.
  std::vector<uint8_t> px(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &px[static_cast<size_t>(y * 8 + x) * 4];
      p[0] = y < 4 ? 255 : 0, p[1] = 0, p[2] = y < 4 ? 0 : 255;
    }
  SceneObject* so = cv->createChild("sprite");
  auto* srt = so->addComponent<RectTransform>();
  srt->setAnchors({1, 0}, {1, 0});
  srt->setPivot({1, 0});
  srt->setSizeDelta({40, 40});
  srt->setAnchoredPosition({-10, 10});
  so->addComponent<Image>()->setSprite(Sprite::fromPixels("halves", 8, 8, px));
  draw();
  EXPECT_RGB(at(w - 30, 45), (Rgb{255, 0, 0}));
  EXPECT_RGB(at(w - 30, 15), (Rgb{0, 0, 255}));
  EXPECT_RGB(at(w / 2, h / 2), (Rgb{255, 0, 0}));
  EXPECT_RGB(at(w - 3, h - 3), (Rgb{51, 102, 153}));
  EXPECT_RGB(at(11, 13), (Rgb{0, 255, 0}));
  EXPECT_RGB(at(48, 40), (Rgb{0, 255, 0}));
  EXPECT_RGB(at(52, 25), (Rgb{51, 102, 153}));  // just right of the image
  EXPECT_RGB(at(25, 44), (Rgb{51, 102, 153}));  // just above it
  EXPECT_GE(renderer->stats().drawCalls, 2);
  // The camera's culling mask leaves out the box's layer.
  Camera::main()->cullingMask = ~(1 << 5);
  for (auto& r : scene().roots())
    if (r->name == "box") r->layer = 5;
  draw();
  EXPECT_RGB(at(w / 2, h / 2), (Rgb{51, 102, 153}));
}

// Lit surfaces take the light's side; fog pulls far things to the fog colour.
TEST_F(GlRender, LightAndFog) {
  camera({0, 0, 0, 1});
  SceneObject* l = scene().createObject("light");
  auto* light = l->addComponent<Light>();
  light->transform().setEulerAngles({0, 0, 0});  // shining along +z, onto the faces turned to us
  light->ambient = {0.1f, 0.1f, 0.1f, 1};
  light->fog = true;
  light->fogColor = {0, 0, 1, 1};
  light->fogStart = 20;
  light->fogEnd = 30;
  box({-1.2f, 0, 5}, {2, 2, 0.2f}, {1, 1, 1, 1}, "Standard");
  box({60, 0, 100}, {40, 40, 1}, {1, 1, 1, 1}, "Standard");  // far, to the right: all fog
  draw();
  Rgb lit = at(w / 2 - 40, h / 2);
  EXPECT_GT(lit.r, 200);
  Rgb far = at(static_cast<int>(static_cast<float>(w) * 0.79f), h / 2);
  EXPECT_RGB(far, (Rgb{0, 0, 255}));
  light->transform().setEulerAngles({0, 180, 0});  // from behind the box: only ambient
  draw();
  Rgb dark = at(w / 2 - 40, h / 2);
  EXPECT_LT(dark.r, 60);
  EXPECT_GT(dark.r, 10);
}

TEST_F(GlRender, TextsParticlesLabelsFlaresSkidMarksAndEffectsDraw) {
  LogCapture log;
  Camera* cam = camera({0, 0, 0, 1});
  // A white word in the left half of the screen.
  SceneObject* cv = scene().createObject("Canvas");
  cv->addComponent<RectTransform>();
  cv->addComponent<Canvas>();
  SceneObject* to = cv->createChild("text");
  auto* rt = to->addComponent<RectTransform>();
  rt->setAnchors({0, 0}, {0, 0});
  rt->setPivot({0, 0});
  rt->setSizeDelta({150, 40});
  rt->setAnchoredPosition({5, 5});
  auto* text = to->addComponent<Text>();
  text->setText("<color=#00ff00>Tarvix</color> 赛车 سباق");
  text->setFontSize(18);
  // A 3D label straight ahead, particles to the right, a flare up left, marks on the ground.
  auto* label = scene().createObject("label")->addComponent<TextLabel3D>();
  label->transform().setPosition({0, 0.5f, 4});
  label->text = "1st";
  label->color = {1, 1, 0, 1};
  SceneObject* so = scene().createObject("sparks");
  so->transform().setPosition({1.5f, 0, 5});
  so->setActive(false);
  auto* ps = so->addComponent<ParticleSystem>();
  ps->burstCount = 50;
  ps->loop = true;
  ps->startSpeed = 0.2f;
  ps->startSize = 0.5f;
  so->setActive(true);  // plays on enable, where it stands
  auto* flare = scene().createObject("flare")->addComponent<LensFlare>();
  flare->transform().setPosition({-2, 1, 6});
  flare->fadeSpeed = 0;  // at once
  auto* strip = scene().createObject("marks")->addComponent<SkidMarkStrip>();
  strip->setSection(0, {-1, -1, 3}, {1, -1, 3}, {-1, -1, 6}, {1, -1, 6}, 1, 1);
  strip->color = {1, 1, 1, 1};
  draw();

  auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  };
  int green = count(5, 5, 155, 45, [](Rgb p) { return p.g > 150 && p.r < 100; });
  int white = count(5, 5, 155, 45, [](Rgb p) { return p.r > 150 && p.g > 150 && p.b > 150; });
  EXPECT_GT(green, 20);  // the tagged word
  EXPECT_GT(white, 20);  // the Chinese and Arabic words in the text's own colour
  int yellow = count(w / 2 - 30, h / 2, w / 2 + 30, h / 2 + 40,
                     [](Rgb p) { return p.r > 150 && p.g > 150 && p.b < 80; });
  EXPECT_GT(yellow, 10);
  int sparks = count(w / 2 + 20, h / 2 - 15, w - 1, h / 2 + 30, [](Rgb p) { return p.r > 100; });
  EXPECT_GT(sparks, 10);
  int flareLight = count(0, h / 2, w / 2, h - 1, [](Rgb p) { return p.r > 100 && p.b > 100; });
  EXPECT_GT(flareLight, 10);
  int marks = count(w / 4, 0, 3 * w / 4, h / 4, [](Rgb p) { return p.r > 150; });
  EXPECT_GT(marks, 50);

  // Radial blur leaves the middle sharp and smears the edges; focus blur too.
  auto* blur = cam->object().addComponent<RadialBlurEffect>();
  blur->blurFactor = 3;
  cam->object().addComponent<FocusBlurEffect>();
  std::vector<uint8_t> before = pixels;
  draw();
  EXPECT_NE(pixels, before);
  EXPECT_EQ(renderer->stats().cameras, 1);
  EXPECT_FALSE(log.contains(LogLevel::Warning, "OpenGL reported error"));
  EXPECT_FALSE(log.contains(LogLevel::Error, "render"));
}

// Labels under a size floor, far away: drawn at the floor's size, rank still above name; without the
// floor the same labels are a few pixels at most.
TEST_F(GlRender, LabelsUnderASizeFloorHoldTheirSizeAndLayoutFarAway) {
  camera({0, 0, 0, 1});
  SceneObject* info = scene().createObject("Info");
  info->transform().setPosition({0, 0, 60});
  auto* floor = info->addComponent<LabelSizeFloor>();
  floor->minEmPixels = 80;  // the window is 180 high: an em of 20 pixels
  auto* rank = info->createChild("Rank")->addComponent<TextLabel3D>();
  rank->transform().setLocalPosition({0, 0.32f, 0});
  rank->text = "8";
  rank->fontSize = 28;
  rank->characterSize = 0.12f;
  rank->color = {1, 1, 0, 1};
  auto* name = info->createChild("Name")->addComponent<TextLabel3D>();
  name->text = "WW";
  name->fontSize = 22;
  name->characterSize = 0.1f;
  name->color = {1, 1, 1, 1};
  struct Rows {
    int yellowLow = 1 << 30, yellowHigh = -1, whiteLow = 1 << 30, whiteHigh = -1;
  };
  auto rows = [&]() {
    Rows r;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb p = at(x, y);
        if (p.r > 150 && p.g > 150 && p.b < 80) {
          r.yellowLow = std::min(r.yellowLow, y);
          r.yellowHigh = std::max(r.yellowHigh, y);
        }
        if (p.r > 150 && p.g > 150 && p.b > 150) {
          r.whiteLow = std::min(r.whiteLow, y);
          r.whiteHigh = std::max(r.whiteHigh, y);
        }
      }
    return r;
  };
  const float em = 80.0f * static_cast<float>(std::min(w, h)) / 720.0f;
  draw();
  Rows held = rows();
  ASSERT_GE(held.yellowHigh, 0);
  ASSERT_GE(held.whiteHigh, 0);
  // The name's em is the smaller one and sits at the floor; the rank grows with it.
  EXPECT_GE(held.whiteHigh - held.whiteLow + 1, static_cast<int>(0.6f * em));
  EXPECT_GE(held.yellowHigh - held.yellowLow + 1, static_cast<int>(0.6f * em));
  EXPECT_GT(held.yellowLow, held.whiteHigh) << "the rank stays above the name";

  floor->setEnabled(false);
  draw();
  Rows bare = rows();
  EXPECT_LT(bare.yellowHigh - bare.yellowLow + 1, 6);
}

TEST_F(GlRender, BrokenMeshesAreLoggedAndSkipped) {
  camera({0, 0, 0, 1});
  MeshRenderer* mr = box({0, 0, 5}, {2, 2, 2}, {1, 0, 0, 1});
  mr->mesh->indices.push_back(999);
  mr->mesh->indices.push_back(0);
  mr->mesh->indices.push_back(1);
  mr->mesh->name = "broken";
  MeshRenderer* empty = box({0, 0, 5}, {1, 1, 1}, {0, 1, 0, 1});
  empty->mesh->clear();
  LogCapture log;
  draw();
  draw();
  EXPECT_RGB(at(w / 2, h / 2), (Rgb{0, 0, 0}));
  EXPECT_EQ(log.count(LogLevel::Error), 1);  // once, not every frame
  EXPECT_TRUE(log.contains(LogLevel::Error, "'broken'"));
  // Fixed, it draws.
  mr->mesh->indices.resize(36);
  mr->mesh->touch();
  draw();
  EXPECT_RGB(at(w / 2, h / 2), (Rgb{255, 0, 0}));
}

TEST_F(GlRender, ScreenshotsRoundTripThroughPng) {
  camera({1, 0.5f, 0, 1});
  draw();
  std::string dir = tempDir("png");
  std::string error;
  ASSERT_TRUE(writePng(dir + "/a.png", w, h, pixels, error)) << error;
  int rw = 0, rh = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(readPng(dir + "/a.png", rw, rh, back, error)) << error;
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_EQ(back, pixels);
  EXPECT_FALSE(writePng(dir + "/missing/a.png", w, h, pixels, error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tx::gl::test

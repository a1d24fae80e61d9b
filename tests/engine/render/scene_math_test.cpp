#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SkidMarkStrip.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/gl/Matrix.h"

namespace tx::gl {
namespace {

class CameraMath : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    engine().registerScene("s", [](Scene&) {});
    engine().loadScene("s");
    engine().frame(0);
    cam = engine().activeScene()->createObject("cam")->addComponent<Camera>();
  }
  Camera* cam = nullptr;
};

// The world is laid out x right, y up, z forward: what is right of and above the camera's view
// line is drawn right of and above the picture's centre.
TEST_F(CameraMath, WorldPointsLandWhereTheCameraSeesThem) {
  struct Case {
    Vec3 camPos, euler, point;
    int side, up;  // expected: -1 left/below, 0 centre, +1 right/above
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0, 0},
      {{0, 0, 0}, {0, 0, 0}, {3, 2, 10}, 1, 1},
      {{0, 0, 0}, {0, 90, 0}, {10, 0, -2}, 1, 0},  // turned to look along +x: -z is on the right
      {{0, 5, 0}, {90, 0, 0}, {0, 0, 1}, 0, 1},    // looking down: +z is the top of the picture
  };
  for (const auto& c : cases) {
    cam->transform().setPosition(c.camPos);
    cam->transform().setEulerAngles(c.euler);
    CameraView v = CameraView::of(*cam, 16.0f / 9);
    Vec2 p;
    ASSERT_TRUE(v.worldToViewport(c.point, 1280, 720, p));
    auto sgn = [](float d) { return d > 1 ? 1 : (d < -1 ? -1 : 0); };
    EXPECT_EQ(sgn(p.x - 640), c.side) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_EQ(sgn(p.y - 360), c.up) << c.point.x << "," << c.point.y << "," << c.point.z;
  }
  cam->transform().setPosition({});
  cam->transform().setEulerAngles({});
  CameraView v = CameraView::of(*cam, 1);
  Vec2 p;
  EXPECT_FALSE(v.worldToViewport({0, 0, -5}, 100, 100, p));  // behind
}

TEST_F(CameraMath, FrustumCullsWhatTheCameraCannotSee) {
  cam->farClip = 100;
  CameraView v = CameraView::of(*cam, 16.0f / 9);
  EXPECT_TRUE(v.sphereVisible({0, 0, 50}, 1));
  EXPECT_FALSE(v.sphereVisible({0, 0, -50}, 1));   // behind
  EXPECT_FALSE(v.sphereVisible({0, 0, 150}, 1));   // beyond the far plane
  EXPECT_FALSE(v.sphereVisible({200, 0, 50}, 1));  // far to the side
  EXPECT_TRUE(v.sphereVisible({0, 0, -2}, 3));     // straddles the near plane
}

// Horizontal half-angle of a view, from its projection: tan(h/2) = 1 / m00.
float horizontalFov(const CameraView& v) { return 2.0f * std::atan(1.0f / v.projection.at(0, 0)) * kRad2Deg; }
float verticalFov(const CameraView& v) { return 2.0f * std::atan(1.0f / v.projection.at(1, 1)) * kRad2Deg; }

// A window narrower than landscape keeps the landscape picture's width of view: a portrait window
// shows more above and below instead of cutting the sides.
TEST_F(CameraMath, NarrowWindowsKeepTheLandscapeHorizontalFieldOfView) {
  cam->fieldOfView = 42;
  const float landscapeH = horizontalFov(CameraView::of(*cam, 16.0f / 9));
  struct Case {
    float aspect;
    bool widened;
  } cases[] = {
      {16.0f / 9, false}, {21.0f / 9, false},    {4.0f / 3, true},
      {1.0f, true},       {720.0f / 1280, true}, {0.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    CameraView v = CameraView::of(*cam, c.aspect);
    if (c.widened) {
      EXPECT_NEAR(horizontalFov(v), landscapeH, 0.01f);
      EXPECT_GT(verticalFov(v), 42.0f);
    } else {
      EXPECT_NEAR(verticalFov(v), 42.0f, 0.01f);  // wider windows see more at the sides
    }
  }
  // Portrait 720 x 1280: 42 degrees high at 16:9 is about 68.6 wide, so about 101.0 high.
  EXPECT_NEAR(cam->verticalFieldOfView(720.0f / 1280), 101.0f, 0.1f);
  // Even a sliver of a window stays a valid projection.
  EXPECT_LT(cam->verticalFieldOfView(0.01f), 179.01f);
  cam->referenceAspect = 0;  // opted out: the vertical field of view whatever the window
  EXPECT_NEAR(verticalFov(CameraView::of(*cam, 720.0f / 1280)), 42.0f, 0.01f);
}

// What a landscape window shows at its left and right edges is still on screen in portrait.
TEST_F(CameraMath, APortraitWindowFramesWhatLandscapeShowsAtTheSides) {
  cam->fieldOfView = 42;
  cam->transform().setPosition({0, 0, -6});
  CameraView landscape = CameraView::of(*cam, 16.0f / 9), portrait = CameraView::of(*cam, 720.0f / 1280);
  for (float x : {-2.0f, 2.0f}) {
    Vec2 l, p;
    ASSERT_TRUE(landscape.worldToViewport({x, 0, 0}, 1280, 720, l));
    ASSERT_TRUE(portrait.worldToViewport({x, 0, 0}, 720, 1280, p));
    EXPECT_GT(l.x, 0);
    EXPECT_LT(l.x, 1280);
    EXPECT_NEAR(p.x / 720, l.x / 1280, 1e-3f) << "the same share of the width";
  }
}

// The label floor: world size near, held at the floor further out, shrinking again past its distance.
TEST(LabelSizes, TheFloorHoldsTheEmWithinItsDistanceAndScalesWithTheWindow) {
  LabelSizeFloor f;
  f.minEmPixels = 20;
  f.maxDistance = 40;
  const float ppu = 623.5f;  // 60 degrees high, 720 pixels: 360 / tan(30 degrees)
  const float em = 0.22f;
  auto pixels = [&](float d, float shortSide, float height) {
    return em * f.scaleAt(d, em, ppu * height / 720, shortSide) * ppu * height / 720 / d;
  };
  struct Case {
    float distance, shortSide, height, expected;
  } cases[] = {
      {2.0f, 720, 720, em * ppu / 2.0f},  // near: its own size, larger than the floor
      {10.0f, 720, 720, 20.0f},           // held at the floor
      {40.0f, 720, 720, 20.0f},           // out to the floor distance
      {80.0f, 720, 720, 10.0f},           // twice the floor distance: half the size
      {20.0f, 1080, 1080, 30.0f},         // a bigger window: a bigger floor
      {20.0f, 720, 1280, 20.0f},          // portrait: the short side counts
  };
  for (const Case& c : cases)
    EXPECT_NEAR(pixels(c.distance, c.shortSide, c.height), c.expected, 0.01f) << c.distance;
  EXPECT_EQ(f.scaleAt(0, em, ppu, 720), 1.0f);
  EXPECT_EQ(f.scaleAt(10, 0, ppu, 720), 1.0f);
  f.maxDistance = 0;  // no limit
  EXPECT_NEAR(pixels(400, 720, 720), 20.0f, 0.01f);
}

TEST(Matrices, WorldMatrixMatchesTheTransform) {
  Engine::reset();
  engine().registerScene("s", [](Scene&) {});
  engine().loadScene("s");
  engine().frame(0);
  SceneObject* parent = engine().activeScene()->createObject("p");
  parent->transform().setLocalPosition({1, 2, 3});
  parent->transform().setLocalEulerAngles({10, 40, 0});
  parent->transform().setLocalScale({2, 2, 2});
  SceneObject* child = parent->createChild("c");
  child->transform().setLocalPosition({0.5f, 0, -1});
  child->transform().setLocalEulerAngles({0, 0, 25});
  Mat4 m = worldMatrix(child->transform());
  for (Vec3 local : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.3f, -2, 5}}) {
    Vec3 a = m.transformPoint(local), b = child->transform().transformPoint(local);
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
  Mat4 inv = m.inverseAffine();
  Vec3 back = inv.transformPoint(m.transformPoint({3, 4, 5}));
  EXPECT_NEAR(back.x, 3, 1e-4f);
  EXPECT_NEAR(back.z, 5, 1e-4f);
}

TEST(SkidMarks, SectionsBecomeQuadsFadedByIntensity) {
  SkidMarkStrip strip;
  strip.setCapacity(4);
  strip.setSection(2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, 0.0f, 1.0f);
  strip.setSection(3, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}, 1.0f, 2.0f);  // capped at 1
  const MeshRef& m = strip.mesh();
  ASSERT_EQ(m->vertices.size(), 8u);
  ASSERT_EQ(m->indices.size(), 12u);
  EXPECT_FLOAT_EQ(m->colors[0].a, 0.0f);
  EXPECT_FLOAT_EQ(m->colors[2].a, strip.color.a);
  EXPECT_FLOAT_EQ(m->colors[6].a, strip.color.a);
  uint64_t v = m->version;
  strip.mesh();
  EXPECT_EQ(m->version, v);  // nothing changed, nothing rebuilt
  strip.clearSection(2);
  EXPECT_EQ(strip.mesh()->vertices.size(), 4u);
  LogCapture log;
  strip.setSection(4, {}, {}, {}, {}, 1, 1);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "section 4"));
  EXPECT_EQ(strip.activeSections(), 1);
  // A copy (an instantiated template) keeps its own mesh.
  SkidMarkStrip copy(strip);
  copy.clear();
  EXPECT_EQ(strip.mesh()->vertices.size(), 4u);
  EXPECT_TRUE(copy.mesh()->vertices.empty());
}

}  // namespace
}  // namespace tx::gl

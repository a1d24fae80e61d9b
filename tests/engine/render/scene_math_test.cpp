#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SkidMarkStrip.h"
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

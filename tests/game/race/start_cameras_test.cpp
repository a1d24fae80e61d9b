// The two cameras of a race's opening: the fly-over along one of its paths, spherically, and the grid
// camera's three linear moves, after which it shows the finish holder and removes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/race/CameraLookScene.h"
#include "game/race/CameraStartAni.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

using tx::Quat;
using tx::Vec3;
using uitest::kDt;

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

void expectSameTurn(const Quat& a, const Quat& b) { EXPECT_NEAR(std::fabs(a.dot(b)), 1.0f, 1e-4f); }

class StartCameras : public uitest::UiGameTest {
 protected:
  tx::SceneObject* pose(tx::SceneObject& parent, const char* name, Vec3 at, float yaw) {
    tx::SceneObject* o = parent.createChild(name);
    o->transform().setLocalPosition(at);
    o->transform().setLocalRotation(Quat::angleAxis(yaw, Vec3::up()));
    return o;
  }
  // A fly-over with `count` paths; path i runs from (100 + i, 10, 0) to (0, 10, 100 + i) in 1 + i s.
  CameraLookScene* flyOver(int count) {
    tx::SceneObject* root = scene().createObject("CameraLookScene");
    auto* cls = root->addComponent<CameraLookScene>();
    cls->cameraTran = root->createChild("Camera")->addComponent<tx::Camera>();
    for (int i = 0; i < count; ++i) {
      tx::SceneObject* path = root->createChild("Path" + std::to_string(i));
      CameraLookSceneAniTran t;
      const float r = 100.0f + static_cast<float>(i);
      t.startpos = pose(*path, "Start", {r, 10, 0}, 0);
      t.endpos = pose(*path, "End", {0, 10, r}, 90);
      t.timer = 1.0f + static_cast<float>(i);
      cls->clsat.push_back(t);
    }
    return cls;
  }
  // A grid camera whose moves go 0 -> 10 -> 20 -> 30 m up its local z, turning 0, 30, 60, 90 degrees.
  CameraStartAni* grid() {
    tx::SceneObject* root = scene().createObject("CameraStartAni");
    auto* csa = root->addComponent<CameraStartAni>();
    csa->camera = root->createChild("Camera");
    csa->camera->addComponent<tx::Camera>();
    csa->pos0start = pose(*root, "Pos0Start", {0, 1, 0}, 0);
    csa->pos0end = pose(*root, "Pos0End", {0, 1, 10}, 30);
    csa->pos1start = pose(*root, "Pos1Start", {0, 2, 10}, 30);
    csa->pos1end = pose(*root, "Pos1End", {0, 2, 20}, 60);
    csa->pos2start = pose(*root, "Pos2Start", {0, 3, 20}, 60);
    csa->pos2end = pose(*root, "Pos2End", {0, 3, 30}, 90);
    return csa;
  }
};

// ---- spherical interpolation of positions ----

TEST(StartCameraSlerp, TurnsAlongTheGreatCircleAndScalesTheLengthLinearly) {
  struct Case {
    Vec3 a, b;
    float t;
    Vec3 expected;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {{10, 0, 0}, {0, 0, 10}, 0.0f, {10, 0, 0}},
      {{10, 0, 0}, {0, 0, 10}, 1.0f, {0, 0, 10}},
      {{10, 0, 0}, {0, 0, 10}, 0.5f, {10 * h, 0, 10 * h}},  // on the arc, not the chord
      {{10, 0, 0}, {0, 0, 30}, 0.5f, {20 * h, 0, 20 * h}},  // the length halfway between
      {{10, 0, 0}, {0, 0, 10}, 2.0f, {0, 0, 10}},           // progress clamped
      {{10, 0, 0}, {0, 0, 10}, -1.0f, {10, 0, 0}},
      {{0, 0, 0}, {0, 0, 10}, 0.25f, {0, 0, 2.5f}},         // from the origin: a straight line
      {{5, 5, 5}, {10, 10, 10}, 0.5f, {7.5f, 7.5f, 7.5f}},  // one direction: lengths only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    expectNear(CameraLookScene::Slerp(c.a, c.b, c.t), c.expected);
  }
  // Opposite points swing round at their length and still arrive.
  const Vec3 mid = CameraLookScene::Slerp({0, 0, 10}, {0, 0, -10}, 0.5f);
  EXPECT_NEAR(mid.length(), 10.0f, 1e-3f);
  EXPECT_NEAR(mid.z, 0.0f, 1e-3f);
  expectNear(CameraLookScene::Slerp({0, 0, 10}, {0, 0, -10}, 1.0f), {0, 0, -10});
}

// ---- the fly-over ----

TEST_F(StartCameras, TheFlyOverStartsAtThePathsStartAndArrivesAtItsEndWhenItsTimeIsUp) {
  tx::Random::seed(1);
  CameraLookScene* cls = flyOver(1);
  cls->startRoutine(cls->LookScene(), "LookScene");
  tx::Transform& cam = cls->cameraTran->transform();
  expectNear(cam.position(), {100, 10, 0});
  // One second in 64 frames: each frame's place is the progress of the frames so far.
  step(32);
  expectNear(cam.position(), CameraLookScene::Slerp({100, 10, 0}, {0, 10, 100}, 0.5f));
  EXPECT_NEAR(cam.position().length(), std::sqrt(100.0f * 100 + 10 * 10), 1e-2f) << "round the origin";
  expectSameTurn(cam.rotation(), Quat::slerp(Quat::identity(), Quat::angleAxis(90, Vec3::up()), 0.5f));
  step(31);
  EXPECT_GT(tx::engine().routineCount(), 0u);
  step();
  expectNear(cam.position(), {0, 10, 100});
  expectSameTurn(cam.rotation(), Quat::angleAxis(90, Vec3::up()));
  EXPECT_EQ(tx::engine().routineCount(), 0u) << "the routine ends at the end of the path";
}

TEST_F(StartCameras, TheFlyOverPathIsChosenWithTheSeededRandom) {
  std::set<float> chosen;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    tx::Random::seed(seed);
    CameraLookScene* a = flyOver(3);
    a->startRoutine(a->LookScene());
    tx::Random::seed(seed);
    CameraLookScene* b = flyOver(3);
    b->startRoutine(b->LookScene());
    EXPECT_EQ(a->current.timer, b->current.timer) << "seed " << seed;
    chosen.insert(a->current.timer);
    tx::engine().destroy(&a->object());
    tx::engine().destroy(&b->object());
    step();
  }
  EXPECT_EQ(chosen, (std::set<float>{1.0f, 2.0f, 3.0f})) << "every path gets its turn";
}

TEST_F(StartCameras, AFlyOverWithoutPathsSaysSoAndLeavesTheCameraAlone) {
  tx::LogCapture log;
  CameraLookScene* cls = flyOver(0);
  cls->cameraTran->transform().setPosition({1, 2, 3});
  cls->startRoutine(cls->LookScene());
  step(10);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "no fly-over path"));
  expectNear(cls->cameraTran->transform().position(), {1, 2, 3});
  EXPECT_FLOAT_EQ(cls->current.timer, 2.0f) << "the default length counts for the opening";
}

// ---- the grid camera ----

TEST_F(StartCameras, TheGridSweepMakesThreeLinearMovesOfTwoSeconds) {
  CameraStartAni* csa = grid();
  tx::SceneObject* go = scene().createObject("Go");
  go->setActive(false);
  csa->Go = go;
  tx::Ref<CameraStartAni> alive = csa;
  tx::Transform& cam = csa->camera->transform();
  csa->CameraAnimation();
  // Each frame writes the progress of the time before it: 2 s is 128 frames.
  expectNear(cam.position(), {0, 1, 0});
  step(64);
  expectNear(cam.position(), {0, 1, 5});
  expectSameTurn(cam.rotation(), CameraStartAni::MoveRotation(*csa->pos0start, *csa->pos0end, 0.5f));
  step(64);
  expectNear(cam.position(), {0, 2, 10});
  step(64);
  expectNear(cam.position(), {0, 2, 15});
  step(64 + 127);
  expectNear(cam.position(), {0, 3, 20 + 10 * 127.0f / 128});
  EXPECT_FALSE(go->activeSelf());
  EXPECT_TRUE(alive);
  step();
  EXPECT_TRUE(go->activeSelf()) << "the finish holder shows when the sweep ends";
  EXPECT_FALSE(alive) << "and the grid camera is gone";
}

TEST_F(StartCameras, ThePosesFollowTheGridCameraToThePlayersSlot) {
  CameraStartAni* csa = grid();
  csa->transform().setPosition({50, 0, -20});
  csa->transform().setRotation(Quat::angleAxis(90, Vec3::up()));  // local z along world x
  csa->camera->setActive(false);                                  // as the race set-up leaves the copy
  csa->CameraAnimation();
  EXPECT_TRUE(csa->camera->activeSelf()) << "the sweep films through its camera";
  step(64);
  expectNear(csa->camera->transform().position(), {55, 1, -20});
}

TEST_F(StartCameras, ASweepWithoutAHolderStillEndsAndRemovesItself) {
  tx::LogCapture log;
  tx::Ref<CameraStartAni> csa = grid();
  csa->CameraAnimation();
  step(3 * 128 + 1);
  EXPECT_FALSE(csa);
  EXPECT_EQ(log.count(tx::LogLevel::Error), 0);
}

}  // namespace

#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;
using tx::Quat;
using tx::SceneObject;
using tx::Vec3;

namespace {

void expectNear(const Vec3& got, const Vec3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class TransformTest : public CoreTest {
 protected:
  tx::Scene* scene = nullptr;
  SceneObject* parent = nullptr;
  SceneObject* child = nullptr;
  void SetUp() override {
    CoreTest::SetUp();
    scene = &loadNow("S", [this](tx::Scene& s) {
      parent = s.createObject("Parent");
      child = parent->createChild("Child");
    });
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setRotation(Quat::euler(0, 90, 0));
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({0, 0, 1});
  }
};

TEST_F(TransformTest, LocalAndWorldValues) {
  // One unit forward of a parent turned right and scaled by 2 is two units to the right.
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), Vec3::right());
  expectNear(child->transform().lossyScale(), {2, 2, 2});
  expectNear(parent->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  expectNear(parent->transform().transformDirection(Vec3::forward()), Vec3::right());
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});

  child->transform().setPosition({10, 4, 0});
  expectNear(child->transform().localPosition(), {0, 2, 0});
  child->transform().setRotation(Quat::identity());
  EXPECT_NEAR(child->transform().localEulerAngles().y, 270.0f, 1e-3f);
  child->transform().translate({0, 0, 1}, tx::Space::World);
  expectNear(child->transform().position(), {10, 4, 1});
  child->transform().lookAt({10, 4, 5});
  expectNear(child->transform().forward(), Vec3::forward());
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
  Vec3 world = child->transform().position();
  Quat worldRot = child->transform().rotation();
  child->transform().setParent(nullptr);
  EXPECT_EQ(child->transform().parent(), nullptr);
  EXPECT_EQ(scene->find("Child"), child);
  expectNear(child->transform().position(), world);
  EXPECT_LT(Quat::angle(child->transform().rotation(), worldRot), 1e-3f);
  expectNear(child->transform().localScale(), {2, 2, 2});

  child->transform().setParent(&parent->transform(), false);
  expectNear(child->transform().localPosition(), world);
  EXPECT_EQ(scene->find("Parent/Child"), child);
}

TEST_F(TransformTest, HierarchyMovesRefuseCyclesAndOrphans) {
  tx::LogCapture log;
  child->transform().setParent(nullptr);
  parent->transform().setParent(&child->transform());
  parent->transform().setParent(&parent->transform());
  child->transform().setParent(&parent->transform());
  EXPECT_EQ(parent->transform().parent(), &child->transform());
  EXPECT_EQ(child->transform().parent(), nullptr) << "a cycle is refused";
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "descendant"));

  SceneObject loose("Loose");  // owned by no scene
  loose.transform().setParent(&child->transform());
  EXPECT_EQ(loose.transform().parent(), nullptr);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "'Loose' is not in a scene"));
  EXPECT_EQ(loose.transform().siblingIndex(), -1);
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDeactivates) {
  SceneObject* other = scene->createObject("Other");
  other->addComponent<Probe>("o");
  parent->setActive(false);
  other->transform().setParent(&parent->transform());
  EXPECT_FALSE(other->activeInHierarchy());
  EXPECT_TRUE(other->activeSelf());
  EXPECT_TRUE(saw("o.onDisable"));
  other->transform().setParent(nullptr);
  EXPECT_TRUE(other->activeInHierarchy());
  EXPECT_EQ(linesOf("o.onEnable").size(), 2u);
}

TEST_F(TransformTest, SiblingOrderAndLookups) {
  SceneObject* b = parent->createChild("B");
  SceneObject* c = parent->createChild("C");
  EXPECT_EQ(b->transform().siblingIndex(), 1);
  c->transform().setAsFirstSibling();
  EXPECT_EQ(parent->transform().child(0), &c->transform());
  child->transform().setAsLastSibling();
  EXPECT_EQ(parent->transform().child(2), &child->transform());
  EXPECT_EQ(parent->transform().child(3), nullptr);
  EXPECT_TRUE(child->transform().isChildOf(parent->transform()));
  EXPECT_FALSE(parent->transform().isChildOf(child->transform()));
  EXPECT_EQ(parent->transform().find("B"), &b->transform());
  EXPECT_EQ(parent->transform().find(""), &parent->transform());
  EXPECT_EQ(child->transform().root(), &parent->transform());
  b->tag = "Player";
  b->layer = 8;
  EXPECT_TRUE(b->compareTag("Player"));
  EXPECT_EQ(parent->getComponentInChildren<Probe>(), nullptr);
  b->addComponent<Probe>("b");
  EXPECT_EQ(parent->getComponentInChildren<Probe>(), b->getComponent<Probe>());
  b->setActive(false);
  EXPECT_EQ(parent->getComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(parent->getComponentInChildren<Probe>(true), b->getComponent<Probe>());
  EXPECT_EQ(b->getComponentInParent<Probe>(), b->getComponent<Probe>());
}

TEST_F(TransformTest, TemplateTreeMovedIntoTheSceneComesAlive) {
  SceneObject* t = eng().templateScene().createObject("Loose");
  t->addComponent<Probe>("t");
  t->transform().setParent(&parent->transform());
  EXPECT_EQ(t->scene(), scene);
  EXPECT_TRUE(saw("t.onCreate"));
  frame();
  EXPECT_TRUE(saw("t.onFrame"));

  tx::LogCapture log;
  SceneObject* store = eng().templateScene().createObject("Store");
  child->transform().setParent(&store->transform());
  EXPECT_EQ(child->transform().parent(), &parent->transform()) << "live objects stay out of the template store";
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "template store"));
}

}  // namespace

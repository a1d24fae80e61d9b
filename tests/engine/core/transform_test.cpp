/*
 * Checks that transforms turn local values into world poses correctly and keep them right while
 * the hierarchy changes. The fixture loads one scene with a moved, turned and scaled Parent and a
 * Child one local unit ahead of it, and most tests start from that pair. Later tests compare each
 * world pose with one computed afresh from the local values up the parent chain, after every kind
 * of change in a list, and check that the pose version tells readers when a pose may have changed.
 * Reparenting also covers activation, refused moves and the template store.
 */
#include <functional>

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
  // A vector is turned and scaled but not moved; a direction, above, is only turned and keeps its
  // length.
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});

  child->transform().setPosition({10, 4, 0});
  // The point is (0, 4, 0) from the parent, halved by its scale; the turn about y leaves it alone.
  expectNear(child->transform().localPosition(), {0, 2, 0});
  child->transform().setRotation(Quat::identity());
  // A world yaw of 0 under a parent at 90 needs a local -90, which reads back as 270.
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
  // Nothing above it scales it any more, so it takes over the parent's factor of 2 itself.
  expectNear(child->transform().localScale(), {2, 2, 2});

  child->transform().setParent(&parent->transform(), false);
  // With false the local values stay. As a root they equalled the world ones, so (12, 0, 0) is now
  // an offset from the parent.
  expectNear(child->transform().localPosition(), world);
  EXPECT_EQ(scene->find("Parent/Child"), child);
}

TEST_F(TransformTest, HierarchyMovesRefuseCyclesAndOrphans) {
  tx::LogCapture log;
  child->transform().setParent(nullptr);
  parent->transform().setParent(&child->transform());
  // Refused like the next call: an object may not become its own parent, nor go under one of its
  // descendants, or a walk up the parent chain would never end.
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
  // The order goes from Child, B, C to C, Child, B and, after the next move, to C, B, Child.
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
  // The search upwards begins with the object itself, and finds its component here although the
  // object is inactive.
  EXPECT_EQ(b->getComponentInParent<Probe>(), b->getComponent<Probe>());
}

TEST_F(TransformTest, TemplateTreeMovedIntoTheSceneComesAlive) {
  SceneObject* t = eng().templateScene().createObject("Loose");
  t->addComponent<Probe>("t");
  t->transform().setParent(&parent->transform());
  EXPECT_EQ(t->scene(), scene);
  // No frame has run since the move, so onCreate cannot have waited for one.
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

namespace {

// The world pose worked out from scratch, one parent at a time, from the local values alone.
Vec3 referencePoint(const tx::Transform& t, Vec3 p) {
  // Each level scales, then turns, then moves the point, starting with the object itself. For the
  // fixture's Child and p = 0 this gives (0, 0, 1) first, then at the parent (0, 0, 2) scaled, (2,
  // 0, 0) turned and (12, 0, 0) moved.
  for (const tx::Transform* n = &t; n; n = n->parent())
    p = n->localPosition() + n->localRotation() * n->localScale().scaled(p);
  return p;
}
// The parent's rotation stands on the left, so the local one applies first. Normalizing at each
// level keeps rounding errors from growing with depth.
Quat referenceRotation(const tx::Transform& t) {
  return t.parent() ? (referenceRotation(*t.parent()) * t.localRotation()).normalized() : t.localRotation();
}
// Factors are multiplied axis by axis and rotations are left out, so below a turned object with an
// unevenly scaled parent this is not the true stretch along the axes.
Vec3 referenceScale(const tx::Transform& t) {
  return t.parent() ? referenceScale(*t.parent()).scaled(t.localScale()) : t.localScale();
}

void expectPoseMatchesItsChain(const tx::Transform& t) {
  expectNear(t.position(), referencePoint(t, {}), 1e-3f);
  expectNear(t.transformPoint({1, 2, 3}), referencePoint(t, {1, 2, 3}), 1e-3f);
  expectNear(t.transformVector({0, 0, 1}), referencePoint(t, {0, 0, 1}) - referencePoint(t, {}), 1e-3f);
  EXPECT_LT(Quat::angle(t.rotation(), referenceRotation(t)), 1e-2f);
  expectNear(t.lossyScale(), referenceScale(t), 1e-4f);
}

}  // namespace

TEST_F(TransformTest, AWorldPoseReadOnceFollowsEveryLaterChangeAboveIt) {
  SceneObject* grand = scene->createObject("Grand");
  SceneObject* other = scene->createObject("Other");
  other->transform().setPosition({-5, 1, 7});
  other->transform().setRotation(Quat::euler(10, 20, 30));
  // Makes the chain Grand, Parent, Child, Leaf, so a change at the top has to pass two levels
  // before it reaches Leaf.
  parent->transform().setParent(&grand->transform(), false);
  SceneObject* leaf = child->createChild("Leaf");
  leaf->transform().setLocalPosition({1, 0, 0});
  leaf->transform().setLocalRotation(Quat::euler(0, 0, 45));
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases build on each other and their order counts: Child is made a root in one and put back
  // under Parent in the next.
  const Case cases[] = {
      {"the root moves", [&] { grand->transform().setPosition({3, 4, 5}); }},
      {"the root turns", [&] { grand->transform().setLocalRotation(Quat::euler(0, 30, 0)); }},
      {"the root scales unevenly", [&] { grand->transform().setLocalScale({1, 3, 0.5f}); }},
      {"the root is moved again at once", [&] {
         grand->transform().translate({1, 0, 0});
         grand->transform().translate({0, 0, 1});
       }},
      {"a middle object turns in world space", [&] { parent->transform().rotate({0, 1, 0}, 15, tx::Space::World); }},
      {"a middle object's world position is set", [&] { child->transform().setPosition({9, 9, 9}); }},
      {"a middle object moves under another root, keeping its pose",
       [&] { parent->transform().setParent(&other->transform()); }},
      {"a middle object moves under another root, keeping its local values",
       [&] { parent->transform().setParent(&grand->transform(), false); }},
      {"a middle object becomes a root", [&] { child->transform().setParent(nullptr, false); }},
      {"it goes back under its parent", [&] { child->transform().setParent(&parent->transform(), false); }},
      {"siblings are reordered", [&] { child->transform().setAsFirstSibling(); }},
      {"the object itself moves", [&] { leaf->transform().setLocalPosition({0, 2, 0}); }},
      {"the object looks somewhere", [&] { leaf->transform().lookAt({100, 0, 0}); }},
  };
  // This first read matters: a transform that keeps a computed pose has one from here on, and
  // would show it stale after a change that fails to reach it.
  expectPoseMatchesItsChain(leaf->transform());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each change runs twice per case, so relative ones add up while absolute ones set the same
    // values again. Both work because the reference is computed from the local values of the
    // moment.
    c.change();
    expectPoseMatchesItsChain(leaf->transform());
    expectPoseMatchesItsChain(child->transform());
    // Read in the other order too: the middle one first, then the leaf.
    c.change();
    expectPoseMatchesItsChain(child->transform());
    expectPoseMatchesItsChain(leaf->transform());
  }
}

TEST_F(TransformTest, AChildsPositionIsItsParentsTransformOfItsLocalPosition) {
  // To the bit, however the pose was reached.
  Vec3 local{0.3f, -1.7f, 2.9f};
  // These decimals have no exact float form, so doing the same sum in another order could round
  // differently and fail the exact comparison.
  child->transform().setLocalPosition(local);
  Vec3 expected = parent->transform().transformPoint(local);
  EXPECT_EQ(child->transform().position(), expected);
  parent->transform().setPosition({1.1f, 2.2f, 3.3f});
  EXPECT_EQ(child->transform().position(), parent->transform().transformPoint(local));
  SceneObject* leaf = child->createChild("Leaf");
  leaf->transform().setLocalPosition(local);
  EXPECT_EQ(leaf->transform().position(), child->transform().transformPoint(local));
}

TEST_F(TransformTest, ThePoseVersionChangesExactlyWhenTheWorldPoseMay) {
  SceneObject* sibling = parent->createChild("Sibling");
  SceneObject* leaf = child->createChild("Leaf");
  struct Case {
    const char* what;
    std::function<void()> act;
    bool rootChanges, leafChanges;
  };
  // The cases run on the same objects in turn: once Leaf has moved under Sibling it stays there
  // for the last case.
  const Case cases[] = {
      {"reading every pose", [&] {
         (void)leaf->transform().position();
         (void)parent->transform().rotation();
         (void)child->transform().lossyScale();
       }, false, false},
      {"a sibling moves", [&] { sibling->transform().setLocalPosition({4, 4, 4}); }, false, false},
      {"the root moves", [&] { parent->transform().setPosition({1, 2, 3}); }, true, true},
      {"the root moves twice unread", [&] {
         parent->transform().translate({1, 0, 0});
         parent->transform().translate({1, 0, 0});
       }, true, true},
      {"the middle one turns", [&] { child->transform().setLocalRotation(Quat::euler(0, 10, 0)); }, false, true},
      {"the middle one scales", [&] { child->transform().setLocalScale({1, 2, 1}); }, false, true},
      {"the leaf moves under the sibling", [&] { leaf->transform().setParent(&sibling->transform()); }, false, true},
      {"the leaf itself moves", [&] { leaf->transform().setLocalPosition({0, 1, 0}); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t root = parent->transform().poseVersion(), mine = leaf->transform().poseVersion();
    EXPECT_NE(root, 0u);
    c.act();
    // Only a difference counts, not by how much the version moves.
    EXPECT_EQ(parent->transform().poseVersion() != root, c.rootChanges);
    // Moving Leaf under Sibling counts as a change although setParent keeps the world pose by
    // default: the version may change while the pose stays, but not the other way round.
    EXPECT_EQ(leaf->transform().poseVersion() != mine, c.leafChanges);
  }
}

/*
 * Checks that copying an object tree redirects the Refs inside it to the copied parts, leaves Refs
 * to outside objects alone and wakes the copy but not the template. Templates are built in the
 * engine's template scene, apart from the active scene that receives the copies. The test
 * components hold Refs in different ways, as fields, in vectors, through a base type and to an
 * incomplete type.
 */
#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;
using tx::Ref;
using tx::SceneObject;

namespace {

// Holds references into its own tree and one out of it, the way car templates do.
class Holder : public tx::Component {
  TX_COMPONENT(Holder)
 public:
  Ref<SceneObject> self;
  Ref<SceneObject> wheel;
  Ref<Probe> sibling;
  Ref<tx::Component> wheelProbe;  // held as a base
  Ref<SceneObject> outside;
  std::vector<Ref<Probe>> all;
};

// Copies its Refs by hand through temporaries and a growing vector.
class HandCopied : public tx::Component {
  TX_COMPONENT(HandCopied)
 public:
  HandCopied() = default;
  HandCopied(const HandCopied& o) : tx::Component(o) {
    // This temporary dies with the constructor, so redirecting must not depend on its address
    // still being valid.
    Ref<SceneObject> tmp = o.target;
    target = tmp;
    // Growing from empty moves the Refs already stored to new memory, so addresses noted during
    // the copy go stale. The source's own list is not copied, which keeps the count at 20.
    for (int i = 0; i < 20; ++i) many.push_back(o.target);
  }
  Ref<SceneObject> target;
  std::vector<Ref<SceneObject>> many;
};

class Unseen;  // only ever declared
class HoldsDeclaredOnly : public tx::Component {
  TX_COMPONENT(HoldsDeclaredOnly)
 public:
  // Copying and destroying these must compile without the full type.
  Ref<Unseen> target;
  std::vector<Ref<Unseen>> targets;
};

class InstantiateTest : public CoreTest {
 protected:
  // "Car" with a Holder and a Probe, a child "Wheel" with a Probe, and an inactive child "Spare".
  SceneObject* makeTemplate(SceneObject* outsider) {
    SceneObject* car = eng().templateScene().createObject("Car");
    Holder* h = car->addComponent<Holder>();
    Probe* body = car->addComponent<Probe>("body");
    SceneObject* wheel = car->createChild("Wheel");
    Probe* wp = wheel->addComponent<Probe>("wheel");
    SceneObject* spare = car->createChild("Spare");
    spare->setActive(false);
    spare->addComponent<Probe>("spare");
    // Set once all the parts exist. The Refs cover the object itself, a child, a component beside
    // the holder, one on the child and an object outside the tree.
    h->self = car;
    h->wheel = wheel;
    h->sibling = body;
    h->wheelProbe = wp;
    h->outside = outsider;
    h->all = {body, wp};
    return car;
  }
};

TEST_F(InstantiateTest, RefsIntoTheTreePointAtTheCopy) {
  SceneObject* outsider = nullptr;
  loadNow("S", [&](tx::Scene& s) { outsider = s.createObject("Track"); });
  SceneObject* tmpl = makeTemplate(outsider);

  SceneObject* copy = eng().instantiate(*tmpl);
  ASSERT_NE(copy, tmpl);
  Holder* h = copy->getComponent<Holder>();
  ASSERT_NE(h, nullptr);
  SceneObject* copyWheel = copy->find("Wheel");
  ASSERT_NE(copyWheel, nullptr);
  EXPECT_EQ(h->self.get(), copy);
  EXPECT_EQ(h->wheel.get(), copyWheel);
  EXPECT_EQ(h->sibling.get(), copy->getComponent<Probe>());
  EXPECT_EQ(h->wheelProbe.get(), copyWheel->getComponent<Probe>());
  EXPECT_EQ(h->outside.get(), outsider) << "a Ref out of the tree stays as it was";
  ASSERT_EQ(h->all.size(), 2u);
  // Elements of a vector are redirected like plain fields, one to the root's component and one to
  // the child's.
  EXPECT_EQ(h->all[0].get(), copy->getComponent<Probe>());
  EXPECT_EQ(h->all[1].get(), copyWheel->getComponent<Probe>());

  Holder* orig = tmpl->getComponent<Holder>();
  EXPECT_EQ(orig->wheel.get(), tmpl->find("Wheel")) << "the template keeps its own Refs";

  // Copies are independent: destroying one leaves the other's Refs alone.
  SceneObject* second = eng().instantiate(*tmpl);
  // The raw pointer h dangles once the object is destroyed, so a Ref is kept to ask whether it is
  // gone.
  Ref<Holder> first = h;
  eng().destroy(copy);
  // Destroying is deferred; this frame carries it out.
  frame();
  EXPECT_FALSE(first);
  Holder* h2 = second->getComponent<Holder>();
  EXPECT_EQ(h2->wheel.get(), second->find("Wheel"));
  EXPECT_TRUE(h2->sibling);
}

TEST_F(InstantiateTest, CopyWakesAtOnceButTheTemplateNever) {
  loadNow("S", [](tx::Scene&) {});
  SceneObject* tmpl = makeTemplate(nullptr);
  EXPECT_TRUE(journal().empty()) << "templates get no lifecycle";

  SceneObject* copy = eng().instantiate(*tmpl, tx::Vec3(5, 0, 2), tx::Quat::euler(0, 90, 0));
  // Checked before another frame runs, so the hooks came from instantiate() itself. The root's
  // component wakes before the child's, and the inactive Spare adds nothing.
  EXPECT_EQ(journal(), (std::vector<std::string>{"body.onCreate", "body.onEnable", "wheel.onCreate",
                                                 "wheel.onEnable"}));
  EXPECT_EQ(copy->scene(), eng().activeScene());
  EXPECT_NEAR(copy->transform().position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(copy->transform().eulerAngles().y, 90.0f, 1e-3f);

  SceneObject* spare = copy->find("Spare");
  ASSERT_NE(spare, nullptr);
  EXPECT_FALSE(spare->activeSelf()) << "inactive parts stay inactive";
  spare->setActive(true);
  EXPECT_TRUE(saw("spare.onCreate"));
  // onCreate came with the activation, but onStart waits for a frame.
  frame();
  EXPECT_TRUE(saw("wheel.onStart"));
  // The copy has the same label as the template, so a running template would add a second line
  // here.
  EXPECT_EQ(linesOf("body.onFrame").size(), 1u) << "only the copy runs";
}

TEST_F(InstantiateTest, InstantiatingWhileBuildingWaitsForTheWholeScene) {
  SceneObject* tmpl = makeTemplate(nullptr);
  Probe* body = tmpl->getComponent<Probe>();
  bool sawLater = false;
  // The action is set on the template and copied along with the component, so it runs when the
  // copy wakes. "Later" is created after the instantiate call, so finding it proves the wake
  // waited for the builder to end.
  body->atCreate = [&](Probe&) { sawLater = tx::engine().find("Later") != nullptr; };
  loadNow("S", [&](tx::Scene& s) {
    eng().instantiate(*tmpl, tx::Vec3(1, 2, 3), tx::Quat::identity());
    EXPECT_TRUE(journal().empty());
    s.createObject("Later");
  });
  EXPECT_TRUE(sawLater);
  EXPECT_EQ(linesOf("body.onCreate").size(), 1u);
}

TEST_F(InstantiateTest, UnderAParentAndFromALiveObject) {
  SceneObject* parent = nullptr;
  loadNow("S", [&](tx::Scene& s) {
    parent = s.createObject("Parent");
    parent->transform().setPosition({10, 0, 0});
    SceneObject* live = s.createObject("Live");
    live->addComponent<Probe>("live");
  });
  SceneObject* copy = eng().instantiate(*eng().find("Live"), &parent->transform());
  EXPECT_EQ(copy->transform().parent(), &parent->transform());
  EXPECT_EQ(eng().find("Parent/Live"), copy);
  // The template sits at the origin and keeps that as its local position, so under a parent at x =
  // 10 it lands at 10.
  EXPECT_NEAR(copy->transform().position().x, 10.0f, 1e-5f);
  // One line from the original waking with the scene, one from the copy.
  EXPECT_EQ(linesOf("live.onCreate").size(), 2u);
}

TEST_F(InstantiateTest, RefsCopiedByHandAndThroughTemporariesArePointedAtTheCopy) {
  loadNow("S", [](tx::Scene&) {});
  SceneObject* tmpl = eng().templateScene().createObject("T");
  SceneObject* part = tmpl->createChild("Part");
  // Only target is set here; the 20 entries exist just in the copy, made by its constructor.
  tmpl->addComponent<HandCopied>()->target = part;
  SceneObject* copy = eng().instantiate(*tmpl);
  auto* h = copy->getComponent<HandCopied>();
  EXPECT_EQ(h->target.get(), copy->find("Part"));
  ASSERT_EQ(h->many.size(), 20u);
  for (auto& r : h->many) EXPECT_EQ(r.get(), copy->find("Part"));
}

TEST_F(InstantiateTest, RefsToDeclaredOnlyTypesCopy) {
  HoldsDeclaredOnly h;
  // Calls clone() directly, with no engine or owning object involved.
  auto copy = h.clone();
  EXPECT_FALSE(static_cast<HoldsDeclaredOnly&>(*copy).target);
  EXPECT_TRUE(static_cast<HoldsDeclaredOnly&>(*copy).targets.empty());
}

}  // namespace

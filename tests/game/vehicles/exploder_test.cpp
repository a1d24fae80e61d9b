// The breakable roadside obstacles as the tracks place them: who sets them off, the pieces coming
// loose once, settling on the road and going 3 s after the burst.
#include <string>
#include <vector>

#include "content/tracks/TrackObstacles.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicles/Exploder.h"
#include "tests/game/vehicles/ai_fixture.h"

namespace {

constexpr tx::Vec3 kAt{0.0f, 0.0f, 60.0f};  // the obstacle stands on the road here

class Exploders : public aitest::AiTest {
 protected:
  tx::SceneObject* obstacle(const std::string& kind) {
    ObstacleData d;
    d.tag = kind;
    d.size = kind == Tag::Mutou ? tx::Vec3{1.6f, 2.2f, 1.6f} : tx::Vec3{3.2f, 1.1f, 0.5f};
    d.pose.position = kAt + tx::Vec3{0.0f, d.size.y * 0.5f, 0.0f};
    d.meshes.push_back(TrackMeshData{kind});
    tx::SceneObject* items = scene->createObject("Items");
    return buildTrackObstacle(*items, d, 0, [](tx::SceneObject& o, const TrackMeshData&) {
      return o.addComponent<tx::MeshRenderer>();
    });
  }

  // A bare body tagged `tag` flying along +z through the obstacle, without gravity.
  tx::SceneObject* carThrough(const std::string& tag, float fromZ = 45.0f) {
    tx::SceneObject* g = scene->createObject("Car " + tag);
    g->tag = tag;
    g->layer = game_layers::car();
    g->transform().setPosition({0.0f, 0.02f, fromZ});
    auto* c = g->addComponent<tx::BoxCollider>();
    c->setSize({1.8f, 1.2f, 4.2f});
    c->setCenter({0.0f, 0.9f, 0.0f});
    auto* body = g->addComponent<tx::RigidBody>();
    body->setMass(1200.0f);
    body->setUseGravity(false);
    body->setVelocity({0.0f, 0.0f, 15.0f});
    return g;
  }

  std::vector<exploder*> exploders() const {
    std::vector<exploder*> out;
    for (const auto& root : scene->roots())
      for (exploder* e : root->getComponentsInChildren<exploder>(true)) out.push_back(e);
    return out;
  }

  static int effectsShown(const std::string& name) {
    int n = 0;
    for (const auto& o : PoolManager::Instance()->Pools().at(name).PrefabList)
      if (o && o->activeSelf()) ++n;
    return n;
  }
};

TEST_F(Exploders, AnExploderStandsWithItsPiecesHeldStill) {
  tx::SceneObject* o = obstacle(Tag::LuZhang);
  auto* e = o->getComponent<exploder>();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->debrisList.size(), 8u);
  ASSERT_EQ(e->colliders.size(), e->debrisList.size());
  for (size_t k = 0; k < e->debrisList.size(); ++k) {
    EXPECT_TRUE(e->debrisList[k]->isKinematic());
    EXPECT_FLOAT_EQ(e->debrisList[k]->mass(), exploder::kPieceMass);
    EXPECT_FALSE(e->colliders[k]->enabled());
    EXPECT_EQ(&e->colliders[k]->object(), &e->debrisList[k]->object()) << "paired by their place in the lists";
    EXPECT_EQ(e->debrisList[k]->object().tag, Tag::LuZhang) << "a piece sounds like the obstacle";
  }
  EXPECT_TRUE(e->collider->isTrigger());
  seconds(2.0f);
  EXPECT_FALSE(e->exploded()) << "the road it stands on does not set it off";
}

// Who sets an obstacle off: racing cars break a barrier; anything that enters the crates' placeholder
// swaps it for the breaking crates, a traffic car (untagged) included.
TEST_F(Exploders, ObstaclesBreakOnceAndTheirPiecesSettleAndGo) {
  const struct {
    const char* kind;
    const char* tag;
    bool breaks;
    const char* effect;
  } cases[] = {
      {Tag::LuZhang, Tag::Player, true, "ConeBurst"},
      {Tag::LuZhang, Tag::AI, true, "ConeBurst"},
      {Tag::LuZhang, "Untagged", false, "ConeBurst"},
      {Tag::Mutou, "Untagged", true, "WoodSplinters"},
      {Tag::Mutou, Tag::Player, true, "WoodSplinters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " hit by " + c.tag);
    tx::Ref<tx::SceneObject> standing = obstacle(c.kind);
    step();
    const int effectsBefore = effectsShown(c.effect);
    tx::Ref<tx::SceneObject> car = carThrough(c.tag);
    // The car is taken off the road the moment it sets the obstacle off, so the pieces fly from the
    // push alone and the test sees them settle.
    std::vector<exploder*> burst;
    for (int t = 0; t < 100 && burst.empty(); ++t) {
      step();
      for (exploder* e : exploders())
        if (e->exploded()) burst.push_back(e);
    }
    tx::engine().destroy(car.get());
    if (!c.breaks) {
      EXPECT_TRUE(burst.empty());
      EXPECT_TRUE(standing);
      EXPECT_EQ(effectsShown(c.effect), effectsBefore);
      tx::engine().destroy(standing.get());
      step();
      continue;
    }
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(effectsShown(c.effect), effectsBefore + 1);
    exploder& e = *burst[0];
    EXPECT_FALSE(e.collider->enabled());
    std::vector<tx::Ref<tx::SceneObject>> pieces;
    for (size_t k = 0; k < e.debrisList.size(); ++k) {
      tx::RigidBody& body = *e.debrisList[k];
      EXPECT_EQ(body.transform().parent(), nullptr) << "loose";
      EXPECT_FALSE(body.isKinematic());
      EXPECT_TRUE(e.colliders[k]->enabled());
      pieces.emplace_back(&body.object());
    }
    ASSERT_FALSE(pieces.empty());

    // Another car entering, or a second call, breaks nothing more.
    tx::SceneObject* other = carThrough(Tag::AI, -100.0f);
    e.onTriggerEnter(*other->getComponent<tx::Collider>());
    e.explode(kAt);
    tx::engine().destroy(other);
    step();
    EXPECT_EQ(exploders().size(), 1u);
    EXPECT_EQ(effectsShown(c.effect), effectsBefore + 1);
    for (const auto& p : pieces) EXPECT_EQ(p->transform().parent(), nullptr);

    // The pieces go 3 s after the burst.
    seconds(2.8f);
    for (const auto& p : pieces) EXPECT_TRUE(p) << "still there 2.8 s after the burst";
    seconds(0.3f);
    for (const auto& p : pieces) EXPECT_FALSE(p) << "gone 3 s after the burst";
    EXPECT_TRUE(exploders().empty());
    EXPECT_FALSE(standing);
  }
}

// Loose pieces land on the road and come to rest there before they go.
TEST_F(Exploders, LoosePiecesComeToRestOnTheRoad) {
  tx::SceneObject* o = obstacle(Tag::LuZhang);
  auto* e = o->getComponent<exploder>();
  step(2);
  e->explode(kAt + tx::Vec3{0, 0.5f, -1.5f});
  std::vector<tx::Ref<tx::SceneObject>> pieces;
  for (auto& b : e->debrisList) pieces.emplace_back(&b->object());
  seconds(2.5f);
  for (const auto& p : pieces) {
    ASSERT_TRUE(p);
    EXPECT_GT(p->transform().position().y, kAt.y - 0.05f) << p->name << " on the road, not through it";
    EXPECT_LT(p->getComponent<tx::RigidBody>()->velocity().length(), 0.5f) << p->name << " at rest";
  }
}

}  // namespace

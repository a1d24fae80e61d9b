// The track's trigger volumes acting on the cars that enter them: the tutorial markers, the close-call
// marker on a car and the iron drums.
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "game/common/GameLayers.h"
#include "game/vehicles/GuideTriggers.h"
#include "game/vehicles/TriggerStar.h"
#include "game/vehicles/TriggerZhangAi.h"
#include "tests/game/vehicles/ai_fixture.h"

namespace {

struct CountingGuide : GuideLinks {
  int brake = 0;
  int drift = 0;
  void ShowHintForBtnBrake() override { ++brake; }
  void ShowHintForDift() override { ++drift; }
};

// The solid collider of a car's body (not a trigger volume riding on it).
tx::Collider* bodyCollider(Zelk_AICarController& car) {
  for (tx::Collider* c : car.object().getComponentsInChildren<tx::Collider>())
    if (!c->isTrigger() && c->attachedRigidbody() == car.rigid.get()) return c;
  return nullptr;
}

class TriggerZones : public aitest::AiTest {
 protected:
  // A real car of either side, parked far from everything with its driver off.
  Zelk_AICarController* parked(bool playersCar, tx::Vec3 pos) {
    Zelk_AICarController* c = playersCar ? spawnPlayerCar(pos) : spawnOpponent(pos);
    c->setEnabled(false);
    return c;
  }
  // Puts the car at `pos` at once, as a car driving through would arrive there.
  void teleport(Zelk_AICarController& c, tx::Vec3 pos) {
    c.rigid->setPosition(pos);
    c.rigid->setVelocity({});
    step(2);
  }
};

TEST_F(TriggerZones, TutorialMarkersFireOnceForThePlayerOnly) {
  CountingGuide guide;
  GuideLinks::set(*scene, &guide);
  tx::SceneObject* brakeZone = box("TriggerBrake0", {0, 2, 100}, {14, 6, 6}, 0, true);
  tx::SceneObject* driftZone = box("TriggerDift0", {0, 2, 200}, {14, 6, 6}, 0, true);
  auto* brake = brakeZone->addComponent<TriggerBrake>();
  auto* drift = driftZone->addComponent<TriggerDift>();
  Zelk_AICarController* opponent = parked(false, {30, 0.02f, 0});
  Zelk_AICarController* me = parked(true, {-30, 0.02f, 0});
  step(5);

  const struct {
    tx::Vec3 at;
    bool players;
    int brakes, drifts;
  } passes[] = {
      {{0, 0.02f, 100}, false, 0, 0},  // an opponent first: the marker stays armed
      {{0, 0.02f, 100}, true, 1, 0},   // the player
      {{0, 0.02f, 160}, true, 1, 0},   // out
      {{0, 0.02f, 100}, true, 1, 0},   // in again: fired once already
      {{0, 0.02f, 200}, false, 1, 0},
      {{0, 0.02f, 200}, true, 1, 1},
  };
  for (const auto& p : passes) {
    teleport(p.players ? *me : *opponent, p.at);
    if (p.players) teleport(*opponent, {30, 0.02f, 0});
    EXPECT_EQ(guide.brake, p.brakes) << "car at z " << p.at.z << (p.players ? " (player)" : " (opponent)");
    EXPECT_EQ(guide.drift, p.drifts) << "car at z " << p.at.z << (p.players ? " (player)" : " (opponent)");
  }
  EXPECT_TRUE(brake->triggered);
  EXPECT_TRUE(drift->triggered);
  GuideLinks::set(*scene, nullptr);

  // A race without a tutorial: the marker is used up, nothing is shown.
  tx::SceneObject* lone = box("TriggerBrake1", {0, 2, 300}, {14, 6, 6}, 0, true);
  auto* loneBrake = lone->addComponent<TriggerBrake>();
  teleport(*me, {0, 0.02f, 300});
  EXPECT_TRUE(loneBrake->triggered);
  EXPECT_EQ(guide.brake, 1);
}

TEST_F(TriggerZones, CloseCallMarkerLightsWhileAnOpponentOrAWallIsNear) {
  Zelk_AICarController* me = parked(true, {0, 0.02f, 0});
  auto* star = me->object().getComponentInChildren<TriggerStar>();
  ASSERT_NE(star, nullptr) << "the car template carries the marker";
  ASSERT_TRUE(star->go);
  Zelk_AICarController* opponent = parked(false, {40, 0.02f, 0});
  step(5);
  EXPECT_FALSE(star->go->activeSelf()) << "dark at the start";

  tx::SceneObject* crate = box("Crate", {1.8f, 1, 0}, {1, 1, 1});  // untagged: no effect
  step(2);
  EXPECT_FALSE(star->go->activeSelf());
  tx::engine().destroy(crate);
  step();

  teleport(*opponent, {2.6f, 0.02f, 0});  // alongside, less than a metre between the bodies
  EXPECT_TRUE(star->go->activeSelf());
  tx::SceneObject* wall = box("Wall", {-1.7f, 1, 0}, {0.5f, 2, 20});
  wall->tag = Tag::Wall;
  wall->layer = game_layers::scene();  // where the tracks put their walls
  step(2);
  EXPECT_TRUE(star->go->activeSelf());
  // The first to leave puts it out, though the wall is still beside the car.
  teleport(*opponent, {40, 0.02f, 0});
  EXPECT_FALSE(star->go->activeSelf());
  teleport(*opponent, {2.6f, 0.02f, 0});
  EXPECT_TRUE(star->go->activeSelf()) << "lit again by the next one";
}

// The volume sits in the road and the ground all race long; its layer keeps those pairs out.
TEST_F(TriggerZones, CloseCallVolumeMeetsOnlyCarsAndWalls) {
  Zelk_AICarController* me = parked(true, {0, 0.02f, 0});
  auto* star = me->object().getComponentInChildren<TriggerStar>();
  ASSERT_NE(star, nullptr);
  const int volume = star->object().layer;
  const struct {
    int layer;
    bool meets;
  } cases[] = {{game_layers::car(), true},   {game_layers::scene(), true}, {game_layers::road(), false},
               {game_layers::wheel(), false}, {game_layers::ground(), false}, {0, false},
               {tx::kIgnoreRaycastLayer, false}, {volume, false}};
  for (const auto& c : cases) EXPECT_EQ(tx::Layers::collides(volume, c.layer), c.meets) << "layer " << c.layer;
  // The ground stays solid for the cars and their wheels.
  EXPECT_TRUE(tx::Layers::collides(game_layers::car(), game_layers::ground()));
  EXPECT_TRUE(tx::Layers::collides(game_layers::wheel(), game_layers::ground()));

  // A wall piece on the road's layer is not seen, though it is tagged "Wall".
  tx::SceneObject* piece = box("Kerb", {-1.7f, 1, 0}, {0.5f, 2, 20});
  piece->tag = Tag::Wall;
  piece->layer = game_layers::road();
  step(2);
  EXPECT_FALSE(star->go->activeSelf());
}

TEST_F(TriggerZones, CloseCallMarkerStaysDarkInTheGarage) {
  tx::engine().registerScene("Garage", [](tx::Scene& s) { flatRoad(s); });
  tx::engine().loadScene("Garage");
  tx::engine().frame(0.0f);
  scene = tx::engine().activeScene();
  Zelk_AICarController* me = parked(true, {0, 0.02f, 0});
  Zelk_AICarController* opponent = parked(false, {40, 0.02f, 0});
  auto* star = me->object().getComponentInChildren<TriggerStar>();
  ASSERT_NE(star, nullptr);
  EXPECT_FALSE(star->enabled());
  step(2);
  teleport(*opponent, {2.6f, 0.02f, 0});
  EXPECT_FALSE(star->go->activeSelf());
}

// An iron drum standing as a kinematic trigger, pushed as the track's drums are.
tx::SceneObject* drum(tx::Scene& scene, tx::Vec3 at) {
  tx::SceneObject* o = scene.createObject("Drum");
  o->tag = Tag::Tie;
  o->transform().setPosition(at);
  auto* body = o->addComponent<tx::RigidBody>();
  body->setMass(60.0f);
  body->setIsKinematic(true);
  auto* c = o->addComponent<tx::BoxCollider>();
  c->setSize({1.4f, 1.3f, 1.4f});
  c->setIsTrigger(true);
  auto* z = o->addComponent<TriggerZhangAi>();
  z->debrisForce = 25000.0f;
  z->debrisForceRadius = 8.0f;
  return o;
}

// Two drums hit alike, far apart; into the second a second car drives in the same step. It is pushed
// once all the same, and both are gone 3 s after the hit.
TEST_F(TriggerZones, AnIronDrumIsKnockedOverOnceAndCleared) {
  tx::SceneObject* drums[2] = {drum(*scene, {0, 0.65f, 100}), drum(*scene, {100, 0.65f, 100})};
  Zelk_AICarController* cars[3] = {parked(true, {-30, 0.02f, 0}), parked(false, {30, 0.02f, 0}),
                                   parked(false, {100, 0.02f, 104.5f})};  // parked just past the second
  step(5);
  for (tx::SceneObject* d : drums) EXPECT_FALSE(d->getComponent<TriggerZhangAi>()->hit);

  // Both cars stop with their noses inside the drum's volume.
  cars[0]->rigid->setPosition({0, 0.02f, 98.0f});
  cars[1]->rigid->setPosition({100, 0.02f, 98.0f});
  step();
  tx::Ref<tx::SceneObject> alive[2] = {drums[0], drums[1]};
  auto* second = drums[1]->getComponent<TriggerZhangAi>();
  ASSERT_TRUE(drums[0]->getComponent<TriggerZhangAi>()->hit);
  ASSERT_TRUE(second->hit);
  ASSERT_NE(bodyCollider(*cars[2]), nullptr);
  second->onTriggerEnter(*bodyCollider(*cars[2]));
  for (tx::SceneObject* d : drums) {
    EXPECT_FALSE(d->getComponent<tx::RigidBody>()->isKinematic());
    EXPECT_FALSE(d->getComponent<tx::Collider>()->isTrigger()) << "solid once hit";
  }
  step();
  const tx::Vec3 v0 = drums[0]->getComponent<tx::RigidBody>()->velocity();
  const tx::Vec3 v1 = drums[1]->getComponent<tx::RigidBody>()->velocity();
  EXPECT_GT(v0.length(), 2.0f) << "thrown by the push";
  EXPECT_GT(v0.y, 0.5f) << "the push comes from below";
  EXPECT_LT(tx::Vec3::distance(v0, v1), 0.05f) << "the second car did not push it again";

  seconds(2.8f);
  EXPECT_TRUE(alive[0] && alive[1]);
  seconds(0.3f);
  EXPECT_FALSE(alive[0]);
  EXPECT_FALSE(alive[1]);
}

}  // namespace

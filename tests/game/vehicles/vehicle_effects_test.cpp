// Collision response, contact sparkles, skid marks, dust, the car's sounds and the garage wheel placement.
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarkStrip.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/Zelk_Skidmarks.h"
#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

namespace {

// Checks what a car does in answer to impacts, tyre slip, the pedals and the scene it stands in,
// by reading state back from its audio sources, particle systems and skid mark sections. The
// collision tests mostly pass a hand-built hit straight to onCollisionEnter, with fake race links
// supplying the clips and counting the hits. The skid tests set slip or velocity by hand and call
// the wheel's methods without running a frame in between. The sound and garage tests let the
// engine run and look at the car's child objects and components.
std::shared_ptr<tx::AudioClip> clipOf(float seconds) {
  return std::make_shared<tx::AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 0), 1,
                                         8000);
}

// The links hold lambdas that capture this fixture, and the scene is given their address. Both
// stay valid because TearDown resets the engine while the fixture's members are still alive.
class Collisions : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    // Tests compare clips by shared_ptr identity, so each kind of obstacle needs its own object
    // even though the samples are all zero. A 0.5 s clip holds 0.5 * 8000 = 4000 samples.
    clips.carColMutou = clipOf(0.5f);
    clips.carColTie = clipOf(0.6f);
    clips.carColCar = clipOf(0.7f);
    clips.carColLuZhang = clipOf(0.8f);
    // Returns the fixture's clips at the time of the call, so a test can swap them or clear the
    // whole hook after the car has been spawned.
    links.crashClips = [this] { return clips; };
    links.countCollision = [this] { ++counted; };
    car = spawnPlayer(3);
    ASSERT_NE(car, nullptr);
    RaceLinks::set(*car->object().scene(), &links);
    ASSERT_NE(car, nullptr);
    seconds(0.2f);
  }
  // The tag is what a test varies to choose the car's response. The box stands 30 m ahead, clear
  // of the car at the origin, so the only impact is the one passed in by hand.
  tx::Collider* obstacle(const std::string& tag) {
    tx::SceneObject* o = tx::engine().activeScene()->createObject("Obstacle " + tag);
    o->tag = tag;
    o->transform().setPosition({0, 0.5f, 30});
    return o->addComponent<tx::BoxCollider>();
  }
  // Speed is the length of the relative velocity in m/s, which lets a test sit exactly on a
  // threshold that a simulated crash would only land near. The contact point is 2.2 m ahead on z;
  // without it the contact list stays empty.
  tx::Collision hit(tx::Collider* other, float speed, bool contact = true) {
    tx::Collision c;
    c.collider = other;
    c.relativeVelocity = {0, 0, -speed};
    if (contact) c.contacts.push_back({{0.3f, 0.6f, 2.2f}, {0, 0, -1}});
    return c;
  }
  // Needed between hits in one test: a crash still sounding keeps its clip, and a sparkle system
  // still playing ends the run of systems that CollisionParticles starts.
  void quiet() {
    car->crashSound->stop();
    for (auto& ps : car->contactSparkeList) ps->stop();
  }
  FakeRaceLinks links;
  CrashClips clips;
  int counted = 0;
  Zelk_CarControllerV3* car = nullptr;
};

TEST_F(Collisions, CountedFrom5MetresPerSecondEvenWhileTheCrashStillSounds) {
  tx::Collider* wall = obstacle(Tag::Wall);
  car->onCollisionEnter(hit(wall, 4.9f));
  EXPECT_EQ(counted, 0);
  EXPECT_FALSE(car->crashSound->isPlaying());

  // The limit is inclusive: 4.9 m/s is ignored, 5.0 m/s counts.
  car->onCollisionEnter(hit(wall, 5.0f));
  EXPECT_EQ(counted, 1);
  ASSERT_TRUE(car->crashSound->isPlaying());
  EXPECT_EQ(car->crashSound->clip, clips.carColCar);
  // The play id tells one playback from the next, so an unchanged id shows that the second hit did
  // not restart the sound.
  const uint64_t play = car->crashSound->playId();

  car->onCollisionEnter(hit(obstacle(Tag::Mutou), 9.0f));
  EXPECT_EQ(counted, 2) << "counted, but silent while the crash plays";
  EXPECT_EQ(car->crashSound->playId(), play);
  EXPECT_EQ(car->crashSound->clip, clips.carColCar);

  car->onCollisionEnter(hit(wall, 20.0f, /*contact=*/false));
  EXPECT_EQ(counted, 2) << "no contact point, no collision";
}

TEST_F(Collisions, TheClipFollowsWhatWasHitAndSparklesFlyOffMetal) {
  ASSERT_EQ(car->contactSparkeList.size(), 5u);
  struct Case {
    const char* tag;
    std::shared_ptr<tx::AudioClip> CrashClips::*clip;  // nullptr: keeps the last one
    bool sparkles;
  } cases[] = {{Tag::Mutou, &CrashClips::carColMutou, false},
               {Tag::Tie, &CrashClips::carColTie, true},
               {Tag::LuZhang, &CrashClips::carColLuZhang, false},
               {Tag::AI, &CrashClips::carColCar, true},
               {Tag::Road, nullptr, false},
               {Tag::Wall, &CrashClips::carColCar, true}};
  // Row order matters for the Road case, which expects the clip left by the row before it: AI set
  // carColCar, so Road must still show carColCar.
  std::shared_ptr<tx::AudioClip> last;
  for (const Case& c : cases) {
    quiet();
    car->onCollisionEnter(hit(obstacle(c.tag), 8.0f));
    std::shared_ptr<tx::AudioClip> expected = c.clip ? clips.*c.clip : last;
    EXPECT_EQ(car->crashSound->clip, expected) << c.tag;
    EXPECT_EQ(car->contactSparkeList[0]->isPlaying(), c.sparkles) << c.tag;
    if (c.sparkles) {
      // The last of the five systems is checked, so all of the list must have been moved to the
      // contact point from hit(), not just the first.
      EXPECT_NEAR(car->contactSparkeList[4]->transform().position().z, 2.2f, 1e-4f);
    }
    last = expected;
  }
}

TEST_F(Collisions, SparklesPlayUpToTheFirstOneStillBurning) {
  quiet();
  // With system 2 already burning, the loop starts 0 and 1, then stops there, leaving 3 and 4
  // idle.
  car->contactSparkeList[2]->play();
  car->CollisionParticles({1, 1, 1});
  EXPECT_TRUE(car->contactSparkeList[0]->isPlaying());
  EXPECT_TRUE(car->contactSparkeList[1]->isPlaying());
  EXPECT_FALSE(car->contactSparkeList[3]->isPlaying());
  EXPECT_FALSE(car->contactSparkeList[4]->isPlaying());
  for (auto& ps : car->contactSparkeList)
    EXPECT_EQ(ps->object().transform().parent(), &car->allContactParticles->transform());
}

TEST_F(Collisions, OpponentsMakeNoCrashResponse) {
  auto* ai = spawn(opponentTemplateName("AI_Falcon"), {10, 0.02f, 0});
  step(1);
  // At 30 m/s this is far over the player's 5 m/s limit, so speed cannot be the reason that
  // nothing is counted.
  ai->onCollisionEnter(hit(obstacle(Tag::Wall), 30.0f));
  EXPECT_EQ(counted, 0);
  EXPECT_FALSE(ai->crashSound);
}

TEST_F(Collisions, DrivingIntoAWallCountsOnceAndSounds) {
  tx::SceneObject* wall = tx::engine().activeScene()->createObject("Wall");
  wall->tag = Tag::Wall;
  wall->transform().setPosition({0, 1, 25});
  // The box is 1 m thick around z = 25, so its near face is at 24.5. The throttle stays down for
  // the whole 4 s, and pushing on against the wall must not raise the count past one.
  wall->addComponent<tx::BoxCollider>()->setSize({20, 2, 1});
  car->gasInput = 1.0f;
  seconds(4.0f);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(car->crashSound->clip, clips.carColCar);
  EXPECT_LT(car->transform().position().z, 25.0f);
}

TEST_F(Collisions, WithoutARaceCameraTheCarUsesItsOwnCrashClip) {
  links.crashClips = nullptr;
  // Guards the comparison below, which would also pass if both clips were null.
  ASSERT_TRUE(car->crashClip);
  car->onCollisionEnter(hit(obstacle(Tag::Tie), 8.0f));
  EXPECT_EQ(car->crashSound->clip, car->crashClip);
  EXPECT_TRUE(car->crashSound->isPlaying());
}

// ---- skid marks and dust ----

TEST(Skidmarks, SectionsJoinIntoStripsInARing) {
  // This test has no fixture, so it resets the engine itself at both ends and must load a scene
  // and run a frame before using the active scene.
  tx::Engine::reset();
  tx::engine().registerScene("S", [](tx::Scene&) {});
  tx::engine().loadScene("S");
  tx::engine().frame(0.0f);
  auto* marks = Zelk_Skidmarks::ForScene(*tx::engine().activeScene());
  EXPECT_EQ(Zelk_Skidmarks::ForScene(*tx::engine().activeScene()), marks) << "one per scene";
  // A ring of four makes the fifth stored mark wrap to index 0.
  marks->maxMarks = 4;

  // Negative intensity stores nothing and returns -1. As the last argument, -1 means there is no
  // earlier section to join; otherwise the caller passes the index it got from the previous call.
  EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, -0.1f, -1), -1);
  EXPECT_EQ(marks->markCount(), 0);
  int a = marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 3.0f, -1);
  int b = marks->AddSkidMark({0, 0, 1}, {0, 1, 0}, 0.5f, a);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  const auto& s = marks->sections();
  EXPECT_EQ(s[0].intensity, 1.0f) << "capped";
  EXPECT_NEAR(s[1].pos.y, marks->groundOffset, 1e-6f);
  EXPECT_EQ(s[1].lastIndex, 0);
  EXPECT_NEAR(tx::Vec3::distance(s[1].posl, s[1].posr), marks->markWidth, 1e-5f);
  EXPECT_NEAR(tx::Vec3::distance(s[0].posl, s[0].posr), marks->markWidth, 1e-5f)
      << "the strip's start takes its width";
  // The strip runs along +z with its normal up, so the left edge lies half a width towards -x.
  EXPECT_NEAR(s[1].posl.x, -marks->markWidth * 0.5f, 1e-5f);
  EXPECT_EQ(marks->AddSkidMark({0, 0, 2}, {0, 1, 0}, 0.5f, b), 2);
  EXPECT_EQ(marks->AddSkidMark({0, 0, 3}, {0, 1, 0}, 0.5f, 2), 3);
  EXPECT_EQ(marks->AddSkidMark({0, 0, 4}, {0, 1, 0}, 0.5f, 3), 0) << "the ring wraps";
  tx::engine().frame(0.02f);
  auto* strip = marks->object().getComponent<tx::SkidMarkStrip>();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->activeSections(), 4);
  tx::Engine::reset();
}

class Skids : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    car = spawnPlayer(4);
    ASSERT_NE(car, nullptr);
    seconds(0.2f);
    // The fixture never creates the marks object; spawning and running the car must have done so
    // by now.
    marks = tx::engine().findObjectOfType<Zelk_Skidmarks>();
    ASSERT_NE(marks, nullptr);
  }
  tx::WheelHit sliding(float sideways, float forward) {
    tx::WheelHit h;
    h.point = {0, 0, 0};
    h.normal = {0, 1, 0};
    h.sidewaysSlip = sideways;
    h.forwardSlip = forward;
    return h;
  }
  Zelk_CarControllerV3* car = nullptr;
  Zelk_Skidmarks* marks = nullptr;
};

// Marks need both speed and slip, dust needs slip alone. Rows three and four have the same total
// slip, 0.5 * 0.5 + 0.1 = 0.35 and 0.4 * 0.5 + 0.15 = 0.35, yet only the first leaves marks: each
// slip is judged against its own limit, not by the sum.
TEST_F(Skids, MarksOnlyAbove20MetresPerSecondDustAtAnySpeed) {
  Zelk_WheelCollider& w = *car->RearLeftWheelCollider;
  ASSERT_TRUE(w.emission);
  struct Case {
    float speed, sideways, forward;
    bool marks, dust;
  } cases[] = {{15, 0.3f, 0, false, true},       {25, 0.3f, 0, true, true},
               {25, 0.1f, 0.5f, true, true},     {25, 0.15f, 0.4f, false, false},
               {19.9f, 0.9f, 1.0f, false, true}, {3, 0, 0, false, false}};
  for (const Case& c : cases) {
    car->rigid->setVelocity({0, 0, c.speed});
    const int before = marks->markCount();
    w.SkidMarks(sliding(c.sideways, c.forward));
    w.SkidMarks(sliding(c.sideways, c.forward));
    EXPECT_EQ(marks->markCount() - before, c.marks ? 2 : 0)
        << c.speed << " m/s, slip " << c.sideways << "/" << c.forward;
    // A call that leaves no mark also drops the stored index below zero, so the next slide starts
    // a new strip.
    EXPECT_EQ(w.lastSkidmark >= 0, c.marks);
    if (c.marks) {
      // markCount keeps growing while indices wrap, so the first of the two marks sits at the old
      // count modulo maxMarks.
      EXPECT_EQ(marks->sections()[static_cast<size_t>(w.lastSkidmark)].lastIndex, before % marks->maxMarks)
          << "the second mark joins the first";
    }
    EXPECT_EQ(w.emission->isPlaying(), c.dust);
    EXPECT_NEAR(w.totalSlip, c.forward * 0.5f + c.sideways, 1e-6f);
  }
}

TEST_F(Skids, TheWheelThatSlipsMostSqueals) {
  auto* rl = car->RearLeftWheelCollider.get();
  auto* rr = car->RearRightWheelCollider.get();
  rl->totalSlip = 0.8f;
  rr->totalSlip = 0.3f;
  // isSkidding is false for the wheel with the greatest slip and true for one that another wheel
  // outdoes; the false one is the wheel that gets loud.
  EXPECT_FALSE(rl->isSkidding());
  EXPECT_TRUE(rr->isSkidding());
  car->rigid->setVelocity({0, 0, 10});
  for (int i = 0; i < 20; ++i) {
    rl->Audio();
    rr->Audio();
  }
  EXPECT_GT(rl->audioSource->volume, 0.5f);
  EXPECT_LT(rr->audioSource->volume, 0.05f);
  // Pitch falls as volume rises: at volume 0.5 it is 0.9, at full volume 0.8.
  EXPECT_NEAR(rl->audioSource->pitch, tx::lerp(1.0f, 0.8f, rl->audioSource->volume), 1e-5f);
  rl->SetAudioMute();
  EXPECT_FALSE(rl->audioSource->enabled());
}

// ---- sounds ----

TEST_F(VehicleTest, OnlyThePlayerCarMakesSounds) {
  auto* player = spawnPlayer(0);
  auto* ai = spawn(opponentTemplateName("AI_Hornet"), {8, 0.02f, 0});
  step(1);
  // Gives null when either the object or its component is missing, so the assertion below must
  // come before any source is used.
  auto source = [](Zelk_CarControllerV3& c, const char* name) -> tx::AudioSource* {
    tx::SceneObject* o = c.object().find(std::string("All Audio Sources/") + name);
    return o ? o->getComponent<tx::AudioSource>() : nullptr;
  };
  tx::AudioSource* engine = source(*player, "Engine Sound On AudioSource");
  tx::AudioSource* nos = source(*player, "NOS Sound AudioSource");
  tx::AudioSource* crash = source(*player, "Crash Sound AudioSource");
  ASSERT_TRUE(engine && nos && crash);
  EXPECT_TRUE(engine->loop && engine->isPlaying());
  EXPECT_EQ(engine->clip, player->engineClipOn);
  EXPECT_TRUE(nos->loop);
  EXPECT_FALSE(nos->isPlaying());
  EXPECT_FALSE(crash->clip);
  EXPECT_FALSE(crash->loop);
  for (tx::AudioSource* s : {engine, nos, crash}) EXPECT_EQ(s->spatialBlend, 0.0f) << "flat";
  for (auto* w : player->wheelsInOrder()) {
    ASSERT_TRUE(w->audioSource);
    EXPECT_EQ(w->audioSource->clip, player->brakeAudio);
    EXPECT_EQ(w->audioSource->object().name, "Skid Sound AudioSource");
  }
  EXPECT_EQ(ai->object().find("All Audio Sources"), nullptr);
  for (auto* w : ai->wheelsInOrder()) EXPECT_FALSE(w->audioSource);

  // The engine note follows the pedal and the revs.
  player->gasInput = 1.0f;
  seconds(1.0f);
  EXPECT_GT(engine->volume, 0.6f);
  EXPECT_GT(engine->pitch, player->minEngineSoundPitch);
  player->gasInput = 0.0f;
  seconds(1.0f);
  EXPECT_LT(engine->volume, 0.05f);
}

// ---- garage ----

TEST_F(VehicleTest, InTheGarageWheelsFloatToTheFloorThenStay) {
  load("Garage");
  // Spawned with the Garage scene active, since the scene decides whether PlayShare runs.
  auto* car = spawnPlayer(5, {0, 0.3f, 0});
  ASSERT_NE(car, nullptr);
  auto* share = car->object().getComponent<PlayShare>();
  ASSERT_TRUE(share->enabled());
  EXPECT_FALSE(car->object().find("All Audio Sources")) << "no sounds in the garage";
  ASSERT_TRUE(car->object().find("Light"));
  EXPECT_FALSE(car->object().find("Light")->activeSelf()) << "the headlights are hidden, not removed";
  for (auto* w : car->wheelsInOrder()) EXPECT_FALSE(w->initialized);

  tx::Transform& mesh = car->FrontLeftWheelTransform->transform();
  mesh.setPosition(mesh.position() + tx::Vec3(0, 0.4f, 0));  // lifted off the floor
  seconds(1.0f);
  EXPECT_EQ(share->wheels.size(), 4u);
  // The floor is at y = 0, so a tyre standing on it has its centre one radius up.
  const float radius = car->FrontLeftWheelCollider->getComponent<tx::WheelCollider>()->radius();
  seconds(1.0f);
  EXPECT_NEAR(mesh.position().y, radius, 0.02f) << "the tyre stands on the floor";
  // Two frames past the two seconds already run, by when the component must have switched itself
  // off.
  step(2);
  EXPECT_FALSE(share->enabled());
  // An arbitrary place far from the floor position; a component still at work would pull the wheel
  // away from it.
  mesh.setLocalPosition({5, 5, 5});
  seconds(0.5f);
  EXPECT_EQ(mesh.localPosition(), tx::Vec3(5, 5, 5)) << "left alone after two seconds";
}

TEST_F(VehicleTest, OutsideTheGarageTheShareSleepsAndTheLightsGo) {
  auto* car = spawnPlayer(5);
  auto* share = car->object().getComponent<PlayShare>();
  EXPECT_FALSE(share->enabled());
  // The light is looked up only after a frame has run. Here the object is gone altogether, whereas
  // in the garage it is still found but inactive.
  step(1);
  EXPECT_FALSE(car->object().find("Light"));
  EXPECT_FALSE(car->Flame1->activeSelf());
  EXPECT_FALSE(car->Flame2->activeSelf());
  // Called while the component is disabled: setting the reflection texture does not depend on its
  // updates.
  share->SetCubeMap("Textures/cheku");
  EXPECT_EQ(share->chechuangMaterial->getTexture("_ReflectionMap"), "Textures/cheku");
  share->chechuangMaterial = nullptr;
  share->SetCubeMap("x");  // nothing to set, nothing happens
}

}  // namespace

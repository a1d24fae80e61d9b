// The opponents' screen labels: where the race camera sees the car, what they say, when they hide.
#include <cmath>
#include <map>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/gl/Matrix.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/UIFollowTarget.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "tests/game/race/hud_fixture.h"

namespace hudtest {
namespace {

// The interface texts in English for one test: the dictionary is the process's, and an earlier
// test may have left another language in it.
class EnglishUnit {
 public:
  // The copy in saved_ is taken in the initialiser list, before the body writes its entry, so it
  // holds what the earlier test left. Constructing this object a second time nests correctly,
  // because each one puts back what it found.
  EnglishUnit() : saved_(TextLuangerManager::LuangeTagDictionary) {
    TextLuangerManager::LuangeTagDictionary[TextTag::Unit_m] = "m";
  }
  // The whole map is assigned back, not just the one entry, so a test may change or erase other
  // texts while the object lives.
  ~EnglishUnit() { TextLuangerManager::LuangeTagDictionary = saved_; }

 private:
  std::map<TextTag, std::string> saved_;
};

// The fraction is cut off, not rounded: 12.99 reads as 12. A distance that is not a number reads
// as 0 and must not reach the label as text.
TEST(FollowLabelText, TheDistanceIsInWholeMetres) {
  EnglishUnit english;
  EXPECT_EQ(UIFollowTarget::DistanceText(0.0f), "0 m");
  EXPECT_EQ(UIFollowTarget::DistanceText(12.99f), "12 m");
  EXPECT_EQ(UIFollowTarget::DistanceText(250.0f), "250 m");
  EXPECT_EQ(UIFollowTarget::DistanceText(NAN), "0 m");
}

TEST(FollowLabelText, TheUnitIsInThePlayersLanguage) {
  // This object is here for its destructor: it undoes both the Russian unit and the erase below,
  // even if an expectation fails.
  EnglishUnit restore;
  auto& texts = TextLuangerManager::LuangeTagDictionary;
  texts[TextTag::Unit_m] = "\u043c";  // Russian
  EXPECT_EQ(UIFollowTarget::DistanceText(12.99f), "12 \u043c");
  texts.erase(TextTag::Unit_m);
  EXPECT_EQ(UIFollowTarget::DistanceText(12.99f), "12 m") << "the English unit when the tables lack it";
}

class Follow : public HudTest {
 protected:
  // As a member it is built before SetUp and destroyed after the test body, so every label of the
  // test writes its distance with "m".
  EnglishUnit english;
  void SetUp() override {
    HudTest::SetUp();
    // The race camera at the origin looking down +z, as the rig holds it.
    tx::SceneObject* camObj = scene().createObject("Camera");
    cam = camObj->addComponent<tx::Camera>();
    cam->fieldOfView = 60.0f;
    // The HUD's camera object gets the same tx::Camera that projected() uses, so the labels and
    // the expected positions share one projection.
    camera->cam = cam;

    // The two cars as their race records only.
    rivalObj = scene().createObject("Rival");
    // Both cars start inactive. A label treats an inactive target as out of the race, so a test
    // that wants to see the label must call racing() first.
    rivalObj->setActive(false);
    rival = rivalObj->addComponent<Zelk_AICarController>();
    rival->setEnabled(false);  // a record of the race: no driving
    rival->racername = "Vera";
    // Ranks count from 1 and the pictures from 0, so rank 2 has to show rankSprites[1].
    rival->rank = 2;
    tx::SceneObject* meObj = scene().createObject("Me");
    meObj->setActive(false);
    me = meObj->addComponent<Zelk_AICarController>();
    // The player stands 3 m ahead of the camera and the rival 20 m, so a distance measured from
    // the player is 17 while one measured from the camera would be 20. That tells the two apart in
    // the tests.
    meObj->transform().setPosition({0, 0, 3});
    rivalObj->transform().setPosition({0, 0, 20});

    tx::SceneObject* area = canvas()->createChild("Labels");
    auto* rt = area->addComponent<tx::RectTransform>();
    rt->stretchToParent();
    tx::SceneObject* tag = area->createChild("Label");
    tag->addComponent<tx::RectTransform>()->setSizeDelta({1, 1});
    label = tag->addComponent<UIFollowTarget>();
    // The visible parts hang under a child of the label's own object. Hiding switches off this
    // child only, so the component above it stays active and can show the face again later.
    tx::SceneObject* face = tag->createChild("Face");
    face->addComponent<tx::RectTransform>();
    label->face = face;
    auto text = [&](const char* name) {
      tx::SceneObject* o = face->createChild(name);
      o->addComponent<tx::RectTransform>();
      return o->addComponent<tx::Text>();
    };
    label->txtName = text("Name");
    label->txtDis = text("Distance");
    tx::SceneObject* r = face->createChild("Rank");
    r->addComponent<tx::RectTransform>();
    label->imgRank = r->addComponent<tx::Image>();
    // Three pictures cover ranks 1 to 3.
    for (int i = 0; i < 3; ++i)
      label->rankSprites.push_back(tx::Sprite::fromPixels("r" + std::to_string(i), 1, 1, {0, 0, 0, 255}));
    label->target = rival;
    label->player = me;
  }
  // The targets are inactive records; the label reads a car that is racing.
  void racing() { rivalObj->setActive(true); }
  // Reads the centre of the label's rectangle in screen coordinates, so it can be compared
  // directly with projected().
  tx::Vec2 labelOnScreen() const {
    return tx::screenCenter(*label->object().getComponent<tx::RectTransform>());
  }
  // The expectation inside makes a point behind the camera fail the test instead of handing back a
  // meaningless position. Pass only points in front of the camera.
  tx::Vec2 projected(tx::Vec3 world) const {
    tx::Vec2 s;
    EXPECT_TRUE(UIFollowTarget::WorldToScreen(*cam, world, s));
    return s;
  }

  tx::Camera* cam = nullptr;
  tx::SceneObject* rivalObj = nullptr;
  Zelk_AICarController* rival = nullptr;
  Zelk_AICarController* me = nullptr;
  UIFollowTarget* label = nullptr;
};

// The label's projection is checked against the one the renderer builds from the same camera, for
// a plain view, a moved and turned camera, and a camera that draws to only part of the screen.
TEST_F(Follow, TheProjectionIsTheRenderersOne) {
  struct Case {
    tx::Vec3 cameraAt, cameraTurn, world;
    tx::Rect viewport;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {3, 2, 25}, {0, 0, 1, 1}},
      {{5, 4, -10}, {12, 40, 0}, {20, 1, 15}, {0, 0, 1, 1}},
      {{-3, 2, 1}, {-5, -120, 3}, {-40, 0, -20}, {0.25f, 0.1f, 0.5f, 0.8f}},
  };
  const tx::Vec2 screen = tx::Screen::get().size();
  for (const Case& c : cases) {
    cam->transform().setPosition(c.cameraAt);
    cam->transform().setEulerAngles(c.cameraTurn);
    cam->viewport = c.viewport;
    // The aspect ratio comes from the viewport's own pixels, not from the screen's. On an 854 by
    // 480 screen the last case gives 427 by 384.
    const float w = screen.x * c.viewport.width, h = screen.y * c.viewport.height;
    tx::Vec2 want;
    ASSERT_TRUE(tx::gl::CameraView::of(*cam, w / h).worldToViewport(c.world, w, h, want));
    // worldToViewport counts from the viewport's corner while WorldToScreen counts from the
    // screen's, so the corner is added: 213.5 and 48 in the last case at 854 by 480.
    want = want + tx::Vec2{screen.x * c.viewport.x, screen.y * c.viewport.y};
    tx::Vec2 got;
    ASSERT_TRUE(UIFollowTarget::WorldToScreen(*cam, c.world, got));
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
  }
  // Back to the origin looking down +z, so that a point at z = -5 is certainly behind the camera.
  cam->transform().setPosition({});
  cam->transform().setEulerAngles({});
  tx::Vec2 behind;
  EXPECT_FALSE(UIFollowTarget::WorldToScreen(*cam, {0, 0, -5}, behind));
}

TEST_F(Follow, ALabelAppearsOnItsCarAndSaysWhoWhereAndHowFar) {
  racing();
  step();
  EXPECT_TRUE(label->face->activeSelf());
  const tx::Vec2 at = labelOnScreen(), want = projected({0, 0, 20});
  EXPECT_NEAR(at.x, want.x, 0.01f);
  EXPECT_NEAR(at.y, want.y, 0.01f);
  EXPECT_EQ(label->txtName->text(), "Vera");
  // 20 - 3 = 17, the distance between the two cars.
  EXPECT_EQ(label->txtDis->text(), "17 m");
  EXPECT_EQ(label->imgRank->sprite(), label->rankSprites[1]);
}

// The first step places the label straight on its car; only later moves are eased. Each frame
// covers the share kDt * lerpSpeed of the remaining way, so one frame is checked exactly, and
// after five seconds the rest has shrunk to almost nothing.
TEST_F(Follow, ItEasesTowardsTheCarAtTheFrameTimeTimesLerpSpeed) {
  racing();
  step();
  const tx::Vec2 from = labelOnScreen();
  rivalObj->transform().setPosition({4, 0, 20});
  // Taken after the car has moved, so it is the goal of the easing and not its start.
  const tx::Vec2 to = projected({4, 0, 20});
  step();
  const float t = kDt * label->lerpSpeed;
  EXPECT_NEAR(labelOnScreen().x, from.x + (to.x - from.x) * t, 0.01f);
  run(5.0f);
  EXPECT_NEAR(labelOnScreen().x, to.x, 0.05f);
}

TEST_F(Follow, ItHidesWhileItsCarIsOutOfTheRaceOrBehindTheCamera) {
  racing();
  step();
  rivalObj->setActive(false);  // knocked out
  step();
  EXPECT_FALSE(label->face->activeSelf());
  // The car is racing again but stands behind the camera, so the second reason for hiding is
  // tested on its own.
  rivalObj->setActive(true);
  rivalObj->transform().setPosition({0, 0, -10});
  step();
  EXPECT_FALSE(label->face->activeSelf());
  // Back in view it jumps to the car rather than sliding in from where it was.
  rivalObj->transform().setPosition({-6, 0, 30});
  step();
  EXPECT_TRUE(label->face->activeSelf());
  // The tight tolerance tells a jump from an eased step, which would still be well short of the
  // car after a single frame.
  EXPECT_NEAR(labelOnScreen().x, projected({-6, 0, 30}).x, 0.01f);
}

// The labels of one area share its screen mapping within a frame; a moved area or another screen
// size is seen on the next frame by every label.
TEST_F(Follow, LabelsOfOneAreaStayOnTheirCarsWhenTheAreaOrTheScreenChanges) {
  racing();
  tx::SceneObject* area = &label->transform().parent()->object();
  // The copy is made from a complete label and so brings its own face and texts. Only its target
  // has to be changed.
  tx::SceneObject* second = tx::engine().instantiate(label->object(), &area->transform());
  tx::SceneObject* otherObj = scene().createObject("Other");
  otherObj->setActive(false);
  auto* other = otherObj->addComponent<Zelk_AICarController>();
  other->setEnabled(false);
  otherObj->transform().setPosition({-5, 2, 30});
  otherObj->setActive(true);
  auto* label2 = second->getComponent<UIFollowTarget>();
  label2->target = other;
  auto onCar = [&](UIFollowTarget* l, tx::Vec3 world, const char* when) {
    const tx::Vec2 at = tx::screenCenter(*l->object().getComponent<tx::RectTransform>()), want = projected(world);
    EXPECT_NEAR(at.x, want.x, 0.01f) << when;
    EXPECT_NEAR(at.y, want.y, 0.01f) << when;
  };
  // With this speed the share covered per frame is kDt * (1 / kDt) = 1.
  label->lerpSpeed = label2->lerpSpeed = 1.0f / kDt;  // no easing: each frame lands on the car
  const struct {
    tx::Vec3 areaAt;
    int width, height;
    const char* when;
  } cases[] = {{{0, 0, 0}, 854, 480, "at rest"},
               {{40, -25, 0}, 854, 480, "area moved"},
               {{40, -25, 0}, 1280, 720, "screen resized"},
               {{-10, 5, 0}, 640, 360, "both"}};
  // The area and the screen change together before a single step, and both labels must be right
  // after that one frame. A mapping kept from the frame before would put at least one of them off
  // its car.
  for (const auto& c : cases) {
    area->transform().setLocalPosition(c.areaAt);
    tx::Screen::get().setSize(c.width, c.height);
    step();
    onCar(label, {0, 0, 20}, c.when);
    onCar(label2, {-5, 2, 30}, c.when);
  }
  // The screen is shared by the whole process, so its size is put back for the tests that follow.
  // onCar uses only expectations that do not abort, so a miss still gets here.
  tx::Screen::get().setSize(854, 480);
}

// Each flag switches off the object of its own part and leaves the name showing.
TEST_F(Follow, TheFlagsHideTheirParts) {
  racing();
  label->showDis = false;
  label->showRank = false;
  step();
  EXPECT_TRUE(label->txtName->object().activeSelf());
  EXPECT_FALSE(label->txtDis->object().activeSelf());
  EXPECT_FALSE(label->imgRank->object().activeSelf());
  rival->rank = 0;  // not ranked yet: no picture
  // The flag is on again, so only the rank of 0 can be what hides the picture now.
  label->showRank = true;
  step();
  EXPECT_FALSE(label->imgRank->object().activeSelf());
}

}  // namespace
}  // namespace hudtest

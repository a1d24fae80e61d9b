// The minimap: its picture and scale by scene, and the markers of cars and of the finish line.
#include "engine/physics/PhysicsSystem.h"
#include "game/common/Tag.h"
#include "game/race/MiniMap.h"
#include "tests/game/race/hud_fixture.h"

namespace hudtest {
namespace {

// The tests compare sprites by pointer, so a single pixel is enough to tell one picture from
// another.
std::shared_ptr<tx::Sprite> pixel(const std::string& name) {
  return tx::Sprite::fromPixels(name, 1, 1, {255, 255, 255, 255});
}

class Minimap : public HudTest {
 protected:
  // The base fixture asks for the name through this override, so scene_ must hold its final value
  // before HudTest::SetUp runs.
  std::string sceneName() const override { return scene_; }
  void SetUp() override {
    HudTest::SetUp();
    tx::SceneObject* image = canvas()->createChild("MiniMap");
    image->setActive(false);  // filled in first, as an editor would, then created
    widgets_ = image->addComponent<tx::RectTransform>();
    widgets_->setSizeDelta({140, 140});
    auto* picture = image->addComponent<tx::Image>();
    mini = image->addComponent<MiniMap>();
    mini->map = picture;
    // The order matters: the player's marker takes entry 0, the finish line entry 2, and an
    // opponent's marker the entry its iconID names.
    for (const char* n : {"player", "rival", "finish", "traffic"}) mini->smallIcon.push_back(pixel(n));
    for (int i = 0; i < 5; ++i) {
      mini->maps.push_back(pixel("track" + std::to_string(i)));
      // Scales 0.5, 1.5, 2.5, 3.5 and 4.5, one for each picture, so a scale taken from the wrong
      // index shows up at once.
      mini->fs.push_back(0.5f + static_cast<float>(i));
    }
    // Neither value matches what scene "3" selects, and 9 is not among the scales at all. A race
    // scene must therefore overwrite both, and the tutorial must leave both alone.
    mini->mapIndex = 1;
    mini->f = 9.0f;
    centre = scene().createObject("Centre");
    // Nonzero in x and z, so a marker placed without subtracting the centre lands in the wrong
    // spot.
    centre->transform().setPosition({10, 3, 20});
    mini->Centre = centre;
    image->setActive(true);
    step();
  }
  // A car (or the finish holder) with a marker, created at `pos` facing `yaw` degrees.
  MapMarker* marker(const char* tag, tx::Vec3 pos, float yaw = 0, int icon = 1) {
    tx::SceneObject* car = scene().createObject(std::string("Car ") + tag);
    // The tag is set before the component is added and the icon before the first step, since the
    // marker's picture is chosen from both when it is put on the map.
    car->tag = tag;
    car->transform().setPosition(pos);
    car->transform().setEulerAngles({0, yaw, 0});
    auto* m = car->addComponent<MapMarker>();
    m->iconID = icon;
    step();  // its first frame puts the marker on the map
    return m;
  }
  // True for markers the minimap keeps in its list, which are the ones it moves on each physics
  // step. The finish line has an image but is not listed.
  bool listed(MapMarker* m) const {
    return std::find(mini->markers.begin(), mini->markers.end(), tx::Ref<MapMarker>(m)) !=
           mini->markers.end();
  }
  // One physics step of the minimap.
  void physicsStep() { mini->onPhysicsStep(); }

  std::string scene_ = "3";
  tx::RectTransform* widgets_ = nullptr;
  MiniMap* mini = nullptr;
  tx::SceneObject* centre = nullptr;
};

// Scene "3" selects index 3: picture maps[3] and scale 0.5 + 3 = 3.5.
TEST_F(Minimap, ARaceSceneShowsThePictureAndScaleOfItsNumber) {
  EXPECT_EQ(MiniMap::Instance.get(), mini);
  EXPECT_EQ(mini->mapIndex, 3);
  EXPECT_FLOAT_EQ(mini->f, 3.5f);
  EXPECT_EQ(mini->map->sprite(), mini->maps[3]);
  EXPECT_TRUE(mini->markers.empty());
}

class GuideMinimap : public Minimap {
 protected:
  void SetUp() override {
    // Set ahead of Minimap::SetUp, which starts the scene and creates the minimap. Any later and
    // the map would start as race scene "3".
    scene_ = "Guide";
    Minimap::SetUp();
  }
};

TEST_F(GuideMinimap, TheTutorialKeepsTheGivenPictureAndScale) {
  EXPECT_EQ(mini->mapIndex, 1);
  EXPECT_FLOAT_EQ(mini->f, 9.0f);
  EXPECT_EQ(mini->map->sprite(), mini->maps[1]);
}

TEST_F(Minimap, AMarkerSitsAtFTimesItsOffsetFromTheCentreSeenFromAbove) {
  // The offset from the centre is 5 in x and 3 in z, which at scale 3.5 gives 17.5 and 10.5. The
  // height of 40 must have no effect.
  MapMarker* m = marker(Tag::AI, {15, 40, 23});
  ASSERT_TRUE(m->markerImage);
  EXPECT_EQ(&m->markerImage->transform().parent()->object(), &mini->object());
  EXPECT_EQ(m->markerImage->object().name, "Marker");
  const tx::Vec3 p = m->markerImage->transform().localPosition();
  EXPECT_FLOAT_EQ(p.x, 3.5f * 5.0f);
  EXPECT_FLOAT_EQ(p.y, 3.5f * 3.0f);  // world z is the picture's up
  EXPECT_FLOAT_EQ(p.z, 0.0f);
  EXPECT_EQ(m->markerImage->rectTransform()->sizeDelta(), tx::Vec2(10, 10));

  // It follows its car every physics step.
  m->transform().setPosition({8, 0, 20});
  physicsStep();
  EXPECT_FLOAT_EQ(m->markerImage->transform().localPosition().x, -7.0f);
  EXPECT_FLOAT_EQ(m->markerImage->transform().localPosition().y, 0.0f);
}

TEST_F(Minimap, AMarkerTurnsWithItsCarsHeading) {
  MapMarker* east = marker(Tag::Player, {10, 0, 20}, 90);
  // The picture's up (world north) turned to the car's heading: facing +x points right on the screen.
  auto corners = east->markerImage->rectTransform()->worldCorners();  // bl, tl, tr, br
  // The middle of the top edge minus the middle of the bottom edge is the direction the icon
  // points. For a marker 10 units high turned a quarter it is about (10, 0).
  const tx::Vec2 up = (corners[1] + corners[2]) * 0.5f - (corners[0] + corners[3]) * 0.5f;
  EXPECT_GT(up.x, 9.0f);
  EXPECT_NEAR(up.y, 0.0f, 1e-3f);
  // A heading of 90 becomes 360 - 90 = 270, because headings count clockwise seen from above and
  // the picture's z rotation counts the other way.
  EXPECT_NEAR(east->markerImage->transform().localEulerAngles().z, 270.0f, 1e-3f);
}

// The player's icon ignores iconID, which is 1 here. A car with an unknown tag still gets an image
// and a place in the list, but no sprite.
TEST_F(Minimap, IconsByTag) {
  MapMarker* me = marker(Tag::Player, {0, 0, 0});
  MapMarker* rival = marker(Tag::AI, {0, 0, 0}, 0, 3);
  MapMarker* other = marker("Untagged", {0, 0, 0});
  EXPECT_EQ(me->markerImage->sprite(), mini->smallIcon[0]);
  EXPECT_EQ(rival->markerImage->sprite(), mini->smallIcon[3]);
  EXPECT_EQ(other->markerImage->sprite(), nullptr);
  EXPECT_TRUE(listed(me) && listed(rival) && listed(other));
}

TEST_F(Minimap, TheFinishLineIsDrawnUnderTheCarsAndPlacedOnce) {
  // The car's marker is made first, so the line's image can only be at index 0 if it was
  // deliberately put beneath the others.
  MapMarker* car = marker(Tag::AI, {0, 0, 0});
  MapMarker* line = marker(Tag::StartPos, {12, 5, 24});
  EXPECT_EQ(line->markerImage->sprite(), mini->smallIcon[2]);
  EXPECT_FALSE(listed(line));
  EXPECT_EQ(line->markerImage->transform().siblingIndex(), 0);
  EXPECT_GT(car->markerImage->transform().siblingIndex(), 0);
  EXPECT_FLOAT_EQ(line->markerImage->transform().localPosition().x, 7.0f);
  line->transform().setPosition({0, 0, 0});
  physicsStep();
  // Its place is (12 - 10) * 3.5 = 7 and stays so. Had the line been followed like a car, x would
  // now be -35.
  EXPECT_FLOAT_EQ(line->markerImage->transform().localPosition().x, 7.0f);
}

TEST_F(Minimap, AddingAListedMarkerAgainDoesNothing) {
  MapMarker* m = marker(Tag::AI, {0, 0, 0});
  // marker() has already let the marker add itself, so this is the second time.
  mini->AddMarker(m, true);
  EXPECT_EQ(mini->markers.size(), 1u);
}

TEST_F(Minimap, AKnockedOutCarsMarkerGoesUnlessItsIconIsThree) {
  MapMarker* out = marker(Tag::AI, {0, 0, 0}, 0, 1);
  MapMarker* kept = marker(Tag::AI, {0, 0, 0}, 0, 3);
  // Held on its own because the test asks whether the image object itself is destroyed, not merely
  // whether the marker is off the list.
  tx::Ref<tx::SceneObject> outImage(&out->markerImage->object());
  out->Disabled();
  kept->Disabled();
  step();
  EXPECT_FALSE(listed(out));
  EXPECT_FALSE(outImage);
  EXPECT_TRUE(listed(kept));
  EXPECT_TRUE(kept->markerImage);
}

TEST_F(Minimap, WithoutAMinimapAMarkerDoesNothing) {
  // The step after the destroy lets it take effect, so Instance is already empty when the marker
  // has its first frame.
  tx::engine().destroy(&mini->object());
  step();
  EXPECT_FALSE(MiniMap::Instance);
  MapMarker* m = marker(Tag::AI, {0, 0, 0});
  EXPECT_FALSE(m->markerImage);
  m->Disabled();  // and leaving is harmless
}

}  // namespace
}  // namespace hudtest

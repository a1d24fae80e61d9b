// What the opening films and hangs on every layout of every track: fly-over paths that stay clear of
// the track, a grid sweep clear of the field, the banners at the line and the fireworks.
#include <cmath>
#include <string>
#include <vector>

#include "content/tracks/TrackCatalog.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "tests/content/race_start_fixture.h"

namespace {

using starttest::RaceStart;

// The first solid thing on the segment: the track (road, walls, ground, scenery, gantry) and, with
// `cars`, the field on the grid.
std::optional<tx::RaycastHit> solidBetween(const tx::Vec3& a, const tx::Vec3& b, bool cars) {
  return tx::PhysicsWorld::active()->linecast(a, b, tx::kDefaultRaycastLayers, tx::QueryTriggers::Ignore,
                                              cars ? tx::QueryBodies::Collide : tx::QueryBodies::Ignore);
}

std::string where(const tx::Vec3& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// Every layout of every track, raced as map 0 would be.
struct LayoutCase {
  int scene;
  int layout;
  std::string name;
};
std::vector<LayoutCase> everyLayout() {
  std::vector<LayoutCase> out;
  for (const TrackCatalogEntry& t : loadTrackCatalog().tracks)
    for (size_t i = 0; i < t.layouts.size(); ++i) out.push_back({t.scene, static_cast<int>(i), t.layouts[i]});
  return out;
}

class RaceStartLayouts : public RaceStart {
 protected:
  void showLayout(const LayoutCase& c) {
    Map* map = MapManager::Instance->mapList.at(0).get();
    map->sceneId = c.scene;
    map->levelindex = c.layout;
    show(0);
  }
};

// The fly-over paths, sampled as the camera flies them, and the grid camera's three moves.
void expectFlyOverClear(const CameraLookScene& cls, const tx::Vec3& grid) {
  EXPECT_GE(cls.clsat.size(), 2u);
  EXPECT_LE(cls.clsat.size(), 3u);
  for (const CameraLookSceneAniTran& path : cls.clsat) {
    ASSERT_TRUE(path.startpos && path.endpos);
    SCOPED_TRACE(path.startpos->transform().parent()->object().name);
    EXPECT_GE(path.timer, 2.0f);
    EXPECT_LE(path.timer, 3.0f);
    tx::Vec3 last = CameraLookScene::PathPosition(path, 0);
    for (int i = 1; i <= 64; ++i) {
      const tx::Vec3 p = CameraLookScene::PathPosition(path, i / 64.0f);
      auto hit = solidBetween(last, p, true);
      EXPECT_FALSE(hit) << "the camera flies into '"
                        << (hit && hit->collider ? hit->collider->object().name : "") << "' at " << where(p);
      auto below = tx::PhysicsWorld::active()->raycast(p, tx::Vec3::down(), 500.0f, tx::kDefaultRaycastLayers,
                                                       tx::QueryTriggers::Ignore, tx::QueryBodies::Ignore);
      EXPECT_TRUE(below && below->distance > 1.0f) << "over nothing, or too low, at " << where(p);
      last = p;
    }
    // Each path ends on the field.
    const tx::Transform& end = path.endpos->transform();
    const tx::Vec3 toGrid = (grid - end.position()).normalized();
    EXPECT_GT(end.forward().dot(toGrid), std::cos(25.0f * tx::kDeg2Rad)) << "the end of the path looks away";
  }
}

void expectGridSweepClear(const CameraStartAni& csa) {
  const tx::Ref<tx::SceneObject>* moves[3][2] = {
      {&csa.pos0start, &csa.pos0end}, {&csa.pos1start, &csa.pos1end}, {&csa.pos2start, &csa.pos2end}};
  for (auto& move : moves) {
    const tx::SceneObject& from = **move[0];
    const tx::SceneObject& to = **move[1];
    tx::Vec3 last = CameraStartAni::MovePosition(from, to, 0);
    for (int i = 1; i <= 32; ++i) {
      const float t = i / 32.0f;
      const tx::Vec3 p = CameraStartAni::MovePosition(from, to, t);
      auto hit = solidBetween(last, p, true);
      EXPECT_FALSE(hit) << from.name << ": into '"
                        << (hit && hit->collider ? hit->collider->object().name : "") << "' at " << where(p);
      // Nothing between the camera and the number it shows 2 m ahead.
      const tx::Vec3 ahead = p + CameraStartAni::MoveRotation(from, to, t) * tx::Vec3{0, 0.42f, 2.0f};
      EXPECT_FALSE(solidBetween(p, ahead, true)) << from.name << ": the number is hidden at " << where(p);
      last = p;
    }
  }
}

TEST_F(RaceStartLayouts, EveryLayoutsOpeningFilmsClearOfTheTrackAndTheField) {
  const auto layouts = everyLayout();
  ASSERT_GE(layouts.size(), 6u);
  for (const LayoutCase& c : layouts) {
    SCOPED_TRACE(c.name);
    showLayout(c);
    ASSERT_TRUE(GamePlay::Instance->currentLevel);
    ASSERT_TRUE(GamePlay::Instance->cls);
    expectFlyOverClear(*GamePlay::Instance->cls,
                       GamePlay::Instance->currentLevel->aiSpawnPoint[3]->transform().position());
    // The grid camera once it stands at the player's slot, over the field on the grid.
    ASSERT_TRUE(
        stepUntil([] { return GamePlay::Instance->csa && GamePlay::Instance->csa->object().activeSelf(); }));
    expectGridSweepClear(*GamePlay::Instance->csa);
  }
}

TEST_F(RaceStartLayouts, TheBannersSayTheirWordsInThePlayersLanguageFacingTheDrivers) {
  show(0);
  GamePlay& play = *GamePlay::Instance;
  Level& level = *play.currentLevel;
  auto words = [](const tx::SceneObject* banner) {
    std::vector<std::string> out;
    if (!banner) return out;
    for (const tx::TextLabel3D* l : banner->getComponentsInChildren<tx::TextLabel3D>(true))
      out.push_back(l->text);
    return out;
  };
  // GO hangs at the line (shown from the green light), on a board under the gantry, facing the way the cars go.
  ASSERT_TRUE(level.currentLAP);
  EXPECT_EQ(level.currentLAP->transform().parent()->object().name, "Font_GO");
  const std::string go = TextLuangerManager::GetStringByTag(TextTag::GO).value_or("?");
  EXPECT_EQ(words(level.currentLAP.get()), (std::vector<std::string>{go, go})) << "in the player's language";
  const tx::Vec3 race = level.currentLAP->transform().parent()->forward();
  const auto labels = level.currentLAP->getComponentsInChildren<tx::TextLabel3D>(true);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_GT(labels[0]->transform().forward().dot(race), 0.99f) << "the front reads for the drivers coming";
  EXPECT_LT(labels[1]->transform().forward().dot(race), -0.99f) << "the back reads from beyond the line";
  const float em = labels[0]->emSize() * labels[0]->transform().lossyScale().y;
  EXPECT_GT(em, 1.5f) << "metres: readable from the chase camera 60 m back";

  // The next banners hang under the finish holder, which is up once the race runs.
  level.Go->setActive(true);
  TextLuangerManager::ChangeLuanage(LanguageType::English);
  play.CrateobjInGO(play.prefabsLAP2);
  EXPECT_EQ(words(level.currentLAP.get()), (std::vector<std::string>{"LAP 2", "LAP 2"}));
  TextLuangerManager::ChangeLuanage(LanguageType::German);
  play.CrateobjInGO(play.prefabsLAP3);
  EXPECT_EQ(words(level.currentLAP.get()), (std::vector<std::string>{"RUNDE 3", "RUNDE 3"}));
  play.CrateobjInGO(play.prefabsFINISH);
  EXPECT_EQ(words(level.currentLAP.get()), (std::vector<std::string>{"ZIEL", "ZIEL"}));
  play.CrateobjInGO(play.prefabsGo);
  EXPECT_EQ(words(level.currentLAP.get()), (std::vector<std::string>{"LOS!", "LOS!"}));
  EXPECT_EQ(level.currentLAP->transform().parent()->object().name, "Font_FINISH");
}

TEST_F(RaceStartLayouts, TheFireworksAtTheLineSparkOnlyOnceSwitchedOn) {
  show(0);
  tx::SceneObject* fire = GamePlay::Instance->currentLevel->fireStartPos.get();
  ASSERT_NE(fire, nullptr);
  const auto fountains = fire->getComponentsInChildren<tx::ParticleSystem>(true);
  ASSERT_EQ(fountains.size(), 2u);
  step(10);
  for (const auto* f : fountains) EXPECT_TRUE(f->particles().empty());
  fire->setActive(true);
  step(30);
  const float line = fire->transform().position().y;
  for (const auto* f : fountains) {
    ASSERT_FALSE(f->particles().empty());
    float top = line;
    for (const auto& p : f->particles()) top = std::max(top, p.position.y);
    EXPECT_GT(top, line + 3.0f) << "sparks shoot up";
  }
}

}  // namespace

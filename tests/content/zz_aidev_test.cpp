// TEMPORARY developer tool (removed before hand-off).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <deque>
#include <string>
#include "content/Content.h"
#include "content/scenes/TrackDemo.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/AIWaypointsContainer.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_AIBrakeZone.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
static const tx::LayerMask kAll = tx::kDefaultRaycastLayers;

// Simulates a whole race on one track without a window and prints what the AI cars do. It is
// skipped unless AIDEV holds the track number. The other variables narrow the output: AIWATCH
// picks a car by index, AIFROM sets when its trace starts and AISECS how long to simulate.
TEST(AiDev, Trace) {
  const char* env = std::getenv("AIDEV");
  if (!env) GTEST_SKIP();
  int track = std::atoi(env);
  // The default of -1 matches no car index, so no car is followed in detail.
  int watch = std::getenv("AIWATCH") ? std::atoi(std::getenv("AIWATCH")) : -1;
  float from = std::getenv("AIFROM") ? std::atof(std::getenv("AIFROM")) : 0;
  float secs = std::getenv("AISECS") ? std::atof(std::getenv("AISECS")) : 300;
  // Global state left by earlier tests in the same process is cleared before any content is
  // registered.
  tx::Engine::reset(); tx::Layers::reset(); PoolManager::Reset();
  auto& store = tx::ResourceStore::get(); store.reset(); store.setRoot(TARVIX_ASSETS_DIR);
  tx::registerAudioLoaders(store); tx::AudioSystem::get().useSilent(); tx::PrefStore::openInMemory();
  // A fixed default seed lets a run be repeated; AISEED tries a different race.
  tx::Random::seed(std::getenv("AISEED") ? std::atoi(std::getenv("AISEED")) : 20240601);
  // Static because the engine is handed the object's address and the object must outlive this
  // function's locals.
  static tx::PhysicsSystem physics; tx::engine().addSubsystem(&physics);
  registerContent(ContentOptions{});
  // Created before the scene loads so that messages from loading are captured as well.
  tx::LogCapture log;
  tx::engine().loadScene(trackDemoSceneName(track));
  tx::engine().frame(0.02f);
  TrackDemo* demo = TrackDemo::active();
  ASSERT_TRUE(demo);
  // The list is taken once, and its pointers serve as keys in the maps below, so it relies on the
  // same cars staying alive for the whole run.
  auto cars = demo->liveCars();
  int n = demo->ai.rankWay->waypoints.size();
  printf("track %d: %d rank wps, %zu lines, lap settings start %d end %d cur %d startLap %d\n", track, n, demo->ai.aiways.size(), demo->level.startRank, demo->level.endRank, demo->level.currentRankWayPoint, demo->level.startLap);
  if (std::getenv("AIZONES")) {
    tx::SceneObject* zs = nullptr;
    for (auto& r : tx::engine().activeScene()->roots()) if (auto* f = r->find("BrakeZones")) zs = f;
    if (zs) for (int i = 0; i < zs->transform().childCount(); ++i) { auto& z = zs->transform().child(i)->object(); auto* b = z.getComponent<tx::BoxCollider>(); auto* bz = z.getComponent<Zelk_AIBrakeZone>();
      auto p = z.transform().position(); auto e = z.transform().eulerAngles(); auto sz = b->size();
      std::string inside; auto& wps = demo->ai.rankWay->waypoints;
      // Lists the rank waypoints lying inside each zone. Every waypoint is moved into the zone's
      // local space, where it is inside if each coordinate is within half the box size: a width of
      // 10 accepts x from -5 to 5.
      for (size_t k = 0; k < wps.size(); ++k) { auto l = z.transform().inverseTransformPoint(wps[k]->transform().position()); 
        if (std::fabs(l.x) <= sz.x/2 && std::fabs(l.y) <= sz.y/2 && std::fabs(l.z) <= sz.z/2) inside += std::to_string(k) + " "; }
      printf("  inside: %s\n", inside.c_str());
      printf("%s target %.0f at (%.1f,%.1f,%.1f) yaw %.0f size (%.1f,%.1f,%.1f) layer %d active %d\n", z.name.c_str(), bz ? bz->targetSpeed : -1, p.x,p.y,p.z, e.y, sz.x,sz.y,sz.z, z.layer, z.activeInHierarchy()); }
  }
  if (std::getenv("AIRADII")) {
    auto& w = demo->ai.rankWay->waypoints; int n = w.size();
    std::string out;
    for (int i = 0; i < n; ++i) {
      // Takes the waypoints three before and three after, wrapping round the loop, so small
      // unevenness between neighbours matters less.
      auto a = w[(i - 3 + n) % n]->transform().position(), b = w[i]->transform().position(), c = w[(i + 3) % n]->transform().position();
      // Height is dropped so that hills don't change the radius seen from above.
      a.y = b.y = c.y = 0; float ab = (b - a).length(), bc = (c - b).length(), ca = (a - c).length();
      // The circle through three points has radius abc / (4 * area), and cr is already twice the
      // area. Sides 3, 4 and 5 give cr = 12 and R = 60 / 24 = 2.5. Points in a straight line would
      // divide by zero, so they report 100000.
      float cr = (b - a).cross(c - a).length(); float R = cr > 1e-4f ? ab * bc * ca / (2 * cr) : 1e5f;
      char buf[32]; snprintf(buf, sizeof buf, "%d:%.0f ", i, R); out += buf;
    }
    printf("radii %s\n", out.c_str());
  }
  // Missing keys start at zero, so a car needs no setup before its first frame.
  std::map<Zelk_AICarController*, float> still; std::map<Zelk_AICarController*, int> last;
  std::map<Zelk_AICarController*, float> lapStart; 
  std::map<Zelk_AICarController*, std::deque<std::string>> ring;
  int incidents = 0;
  float t = 0;
  // Simulated time ends the loop, while f counts frames to thin out the output. The default of 300
  // s is about 15000 frames.
  for (int f = 0; t < secs; ++f) {
    tx::engine().frame(0.02f); t += 0.02f;
    for (size_t i = 0; i < cars.size(); ++i) {
      auto* c = cars[i];
      // still holds the seconds since the car last changed its pointNum, which makes it a measure
      // of being stuck. The message appears only if that took more than 3 s.
      if (c->pointNum != last[c]) { last[c] = c->pointNum; if (still[c] > 3) printf("t=%.1f car %zu moved again after %.1f s\n", t, i, still[c]); still[c] = 0; }
      else still[c] += 0.02f;
      if (c->lap != (int)lapStart.count(c) && false) {}
      { auto& rw = c->nextRankWayTrans->transform(); auto p = c->transform().position(); float lat = (p - rw.position()).dot(rw.right());
        // The sideways distance is measured along the right axis of the car's next rank waypoint.
        // The last state is remembered per car, so a line is printed only when the 8.5 limit is
        // crossed, not on every frame.
        static std::map<Zelk_AICarController*, bool> off; bool o = std::fabs(lat) > 8.5f;
        if (o != off[c]) { off[c] = o; printf("t=%.2f car %zu %s lat %.1f y %.1f wpY %.1f spd %.0f\n", t, i, o ? "LEFT the road" : "back on road", lat, p.y, rw.position().y, c->carController->CurrentSpeed); } }
      { static std::map<Zelk_AICarController*, bool> inz; if (inz[c] != c->inBrakeZone && (int)i == watch) { inz[c] = c->inBrakeZone; auto q = c->transform().position(); printf("t=%.2f car %zu zone %s (%.0f) at rank %d spd %.0f pos (%.1f,%.1f,%.1f)\n", t, i, c->inBrakeZone ? "IN" : "OUT", c->maximumSpeedInBrakeZone, c->nextRankWaypoint, c->carController->CurrentSpeed, q.x,q.y,q.z); } }
      // Every tenth frame, or 0.2 s, a status line is stored without being printed; it appears
      // only if the car has an incident later.
      if (f % 10 == 0) {
        auto& car = *c->carController; auto p = c->transform().position(); auto fw = c->transform().forward();
        auto& rw = c->nextRankWayTrans->transform(); float lat = (p - rw.position()).dot(rw.right());
        auto& pw = tx::engine().activeScene()->extension<tx::PhysicsWorld>();
        tx::LayerMask roadM = tx::Layers::mask({"Road"});
        // A road surface found within 4 units above the car means it has got underneath the track.
        auto upHit = pw.raycast(p + tx::Vec3{0, 0.3f, 0}, tx::Vec3::up(), 4.0f, roadM, tx::QueryTriggers::Ignore);
        auto dnHit = pw.raycast(p + tx::Vec3{0, 0.5f, 0}, tx::Vec3::down(), 2.0f, kAll, tx::QueryTriggers::Ignore);
        // Being under the road takes priority over whatever lies below the car. With no hit
        // downwards the car is reported as in the air.
        const char* surf = upHit ? "UNDER-ROAD" : (dnHit && dnHit->collider ? dnHit->collider->object().name.c_str() : "air");
        char buf[500]; snprintf(buf, sizeof buf, "  [%s] t=%.1f pos(%.0f,%.1f,%.0f) fwy %.2f up %.2f spd %.0f dir %d g %d gas %.2f brk %.2f st %.2f ray %.2f ign %d rt %.1f on %d rank %d zone %d(%.0f) lat %.1f nos %d",
          surf, t, p.x,p.y,p.z, fw.y, c->transform().up().y, car.CurrentSpeed, car.direction, car.currentGear, car.gasInput, car.brakeInput, car.steerInput, c->rayInput, c->ignoreWaypointNow, c->resetTime, c->navigator ? c->navigator->isOnNavMesh() : -1, c->nextRankWaypoint, c->inBrakeZone, c->maximumSpeedInBrakeZone, lat, c->usefulling);
        std::string line = buf;
        // Forty lines at 0.2 s each keep the last 8 s.
        auto& r = ring[c]; r.push_back(line); if (r.size() > 40) r.pop_front(); }
      { static std::map<Zelk_AICarController*, tx::Vec3> lastPos; auto q = c->transform().position();
        // Moving more than 15 units in one 0.02 s frame would be 750 units per second, far beyond
        // driving, so it is taken as the car being put somewhere else. The count check skips a
        // car's first frame, which has no earlier position.
        if (std::getenv("AIRESET") && lastPos.count(c) && tx::Vec3::distance(q, lastPos[c]) > 15.0f && incidents < 14) { ++incidents;
          // Prints up to the last 20 lines, about 4 s. The size is tested first because
          // subtracting 20 from a smaller unsigned size would wrap.
          printf("RESET car %zu %s at t=%.1f:\n", i, c->carname.c_str(), t); auto& r = ring[c]; for (size_t k = r.size() > 20 ? r.size() - 20 : 0; k < r.size(); ++k) printf("%s\n", r[k].c_str()); }
        lastPos[c] = q; }
      // The two comparisons hold only on the frame in which still passes 5 s, so each stop is
      // reported once. The counter is shared with the resets above, which may go on to 14.
      if (std::getenv("AIINC") && still[c] > 5.0f && still[c] - 0.02f <= 5.0f && incidents < 12) { ++incidents;
        printf("INCIDENT car %zu %s (%s) isRaycast %d line %p:\n", i, c->carname.c_str(), c->racername.c_str(), c->isRaycast, (void*)c->waypointsContainer.get()); for (auto& l : ring[c]) printf("%s\n", l.c_str()); }
      // Besides the watched car, any car shows up briefly just after 3 s without progress; the
      // narrow window keeps that to a frame or two.
      bool show = ((int)i == watch && t >= from && f % 10 == 0) || (still[c] > 3 && still[c] < 3.03f);
      if (show) {
        auto& car = *c->carController; auto p = c->transform().position(); auto fw = c->transform().forward();
        auto& rw = c->nextRankWayTrans->transform(); float lat = (p - rw.position()).dot(rw.right());
        tx::Vec3 dv = c->navigator ? c->navigator->desiredVelocity() : tx::Vec3{};
        auto wp = c->waypointsContainer->waypoints[c->nextWaypoint]->transform().position();
        // Pairs such as gas and brake show the AI's own value first and the car controller's
        // second, so a difference between them is visible. The navigation flags print -1 when the
        // car has no navigator.
        printf("t=%.2f car%zu pos(%.1f,%.1f,%.1f) fw(%.2f,%.2f,%.2f) spd %.1f dir %d gear %d rpm %.0f gas %.2f/%.2f brk %.2f/%.2f st %.2f/%.2f ray %.2f ign %d rt %.2f nav(%.2f,%.2f,%.2f) on %d path %d wp%d(%.1f,%.1f,%.1f) rank %d/%d zone %d(%.0f) fuel %d lat %.1f\n",
          t, i, p.x,p.y,p.z, fw.x,fw.y,fw.z, car.CurrentSpeed, car.direction, car.currentGear, car.engineRPM, c->gasInput, car.gasInput, c->brakeInput, car.brakeInput, c->steerInput, car.steerInput, c->rayInput, c->ignoreWaypointNow, c->resetTime,
          dv.x,dv.y,dv.z, c->navigator ? c->navigator->isOnNavMesh() : -1, c->navigator ? c->navigator->hasPath() : -1, c->nextWaypoint, wp.x,wp.y,wp.z, c->nextRankWaypoint, c->pointNum, c->inBrakeZone, c->maximumSpeedInBrakeZone, c->usefulling, lat);
      }
    }
  }
  for (size_t i = 0; i < cars.size(); ++i) printf("car %zu %s lap %d pts %d rank %d\n", i, cars[i]->carname.c_str(), cars[i]->lap, cars[i]->pointNum, cars[i]->rank);
  // Keeps everything above or below Info, plus the Info messages about cars going back to ranking.
  for (auto& e : log.entries()) if (e.level != tx::LogLevel::Info || e.text.find("back to ranking") != std::string::npos) printf("LOG %s\n", e.text.c_str());
  // Leaves no scene, preferences or text data behind for tests that run later in the process.
  tx::Engine::reset(); tx::PrefStore::close(); TextLuangerManager::Clear();
}

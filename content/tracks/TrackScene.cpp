/*
 * Turns the plain data of one layout into a tree of scene objects with renderers, colliders and
 * triggers, and hands back references to those that gameplay needs. buildTrackScene loads the
 * asset, derives the layout data and passes it to buildTrackLayout, which creates one root and
 * hangs every group below it. One material cache serves the whole build, so meshes of the same
 * colour share a material. The navigation mesh is built from the road surface, either by a
 * component on the root in world space or directly by buildTrackNavMesh in layout space.
 */
#include "content/tracks/TrackScene.h"

#include "content/tracks/TrackMeshes.h"
#include "content/tracks/TrackObstacles.h"

#include <map>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/GameLayers.h"
#include "game/common/Tag.h"

namespace {

// Copies the arrays, so the mesh doesn't depend on the layout data, which buildTrackScene drops
// when it returns.
tx::MeshRef toMesh(const TrackMeshData& d) {
  auto m = std::make_shared<tx::Mesh>();
  m->name = d.name;
  m->vertices = d.vertices;
  m->normals = d.normals;
  m->uvs = d.uvs;
  m->indices = d.indices;
  m->touch();
  return m;
}

// One material per colour for the whole layout.
class Materials {
 public:
  // The key packs the colour at 8 bits a channel: {0.15, 0.55, 0.95, 1} rounds to 38, 140, 242,
  // 255, or 0x268CF2FF. Colours that round alike get one material, which keeps the exact colour
  // and name of the first mesh that asked for it.
  tx::MaterialRef of(const TrackMeshData& d) {
    auto q = [](float f) { return static_cast<uint32_t>(std::lround(tx::clamp01(f) * 255.0f)); };
    uint32_t key = q(d.color.r) << 24 | q(d.color.g) << 16 | q(d.color.b) << 8 | q(d.color.a);
    auto& slot = cache_[key];
    if (!slot) {
      slot = std::make_shared<tx::Material>("Track/" + d.name);
      slot->setColor("_Color", d.color);
    }
    return slot;
  }

 private:
  // Renderers hold these as shared materials, so recolouring one later recolours every mesh of
  // that colour in the layout.
  std::map<uint32_t, tx::MaterialRef> cache_;
};

// Poses are in the layout's frame but are written as local ones. That works because the group
// objects between the root and a placed object are never moved; shifting a group would shift
// everything placed under it.
void place(tx::SceneObject& o, const TrackPose& p) {
  o.transform().setLocalPosition(p.position);
  o.transform().setLocalRotation(p.rotation);
}

tx::SceneObject* child(tx::SceneObject& parent, std::string name, int layer) {
  tx::SceneObject* o = parent.createChild(std::move(name));
  o->layer = layer;
  return o;
}

tx::MeshRenderer* render(tx::SceneObject& o, const TrackMeshData& d, Materials& mats, bool shadows = true) {
  auto* r = o.addComponent<tx::MeshRenderer>();
  r->mesh = toMesh(d);
  r->setSharedMaterial(mats.of(d));
  r->castShadows = shadows;
  return r;
}

void meshCollider(tx::SceneObject& o, const TrackMeshData& d) {
  auto* c = o.addComponent<tx::MeshCollider>();
  c->setMesh(d.vertices, d.indices);
}

// The switch has no default, so a compiler can warn when a new kind is left out; the return below
// it covers values outside the enum.
const char* sceneryName(SceneryKind k) {
  switch (k) {
    case SceneryKind::Tree: return "Tree";
    case SceneryKind::Building: return "Building";
    case SceneryKind::LampPost: return "LampPost";
    case SceneryKind::Stand: return "Stand";
    case SceneryKind::Cone: return "Cone";
    case SceneryKind::Rock: return "Rock";
    case SceneryKind::Pillar: return "Pillar";
    case SceneryKind::Gantry: return "Gantry";
  }
  return "Scenery";
}

}  // namespace

// The flag keeps a second enable from building again. A failed build leaves it false, so the next
// enable tries once more.
void TrackNavSource::onEnable() {
  if (!built) build();
}

bool TrackNavSource::build() {
  // Quietly refuses while the input isn't set or the object has no scene; built stays false, so a
  // later call can still succeed.
  if (!vertices || !indices || !object().scene()) return false;
  std::vector<tx::Vec3> world;
  world.reserve(vertices->size());
  // The mesh is built in world space, so the object must already stand in its final place. Under a
  // parent shifted by (100, 0, 0), a vertex at (10, 0, 5) goes in as (110, 0, 5); moving the
  // object afterwards doesn't rebuild it.
  for (const tx::Vec3& v : *vertices) world.push_back(transform().transformPoint(v));
  built = object().scene()->extension<tx::NavWorld>().build(world, *indices, {}, cacheName);
  if (!built) tx::Log::error("track \"" + object().name + "\": the navigation mesh could not be built");
  return built;
}

void trackNavInput(const TrackLayoutData& data, std::vector<tx::Vec3>& vertices, std::vector<uint32_t>& indices) {
  vertices = data.road.vertices;
  indices = data.road.indices;
}

// Index 2 of asset "X" gives "X-layout2". The index keeps layouts of one asset apart, and both
// ways of building use this same name.
std::string trackNavCacheName(const TrackLayoutData& data) {
  return data.assetName + "-layout" + std::to_string(data.layoutIndex);
}

// Needs no layout objects. The road vertices go in untransformed, so the result fits a layout
// whose root stands unrotated at the world origin; under a moved parent, TrackNavSource is the one
// that applies the transform.
bool buildTrackNavMesh(tx::Scene& scene, const TrackLayoutData& data) {
  bool ok = scene.extension<tx::NavWorld>().build(data.road.vertices, data.road.indices, {}, trackNavCacheName(data));
  if (!ok) tx::Log::error(data.assetName + " \"" + data.layoutName + "\": the navigation mesh could not be built");
  return ok;
}

TrackLayoutObjects buildTrackLayout(tx::Scene& scene, const TrackLayoutData& data, tx::SceneObject* parent,
                                    const TrackSceneOptions& options) {
  const int roadLayer = game_layers::road(), sceneLayer = game_layers::scene();
  // Brake zones, bottles and hint zones go on this layer. Obstacles don't: buildTrackObstacle sets
  // no layer on the object it creates, and its pieces copy that object's layer.
  const int triggerLayer = tx::kIgnoreRaycastLayer;
  Materials mats;
  TrackLayoutObjects out;

  tx::SceneObject* root = parent ? parent->createChild("Level" + std::to_string(data.layoutIndex))
                                 : scene.createObject("Level" + std::to_string(data.layoutIndex));
  out.root = root;

  // Road: one surface that is collider, asphalt and navigation source.
  tx::SceneObject* road = child(*root, "Road", roadLayer);
  road->tag = Tag::Road;
  render(*road, data.road, mats, false);
  meshCollider(*road, data.road);
  out.road = road;
  // Markings are only drawn; the road mesh alone carries the collider, so the lift of the ribbons
  // doesn't reach physics.
  tx::SceneObject* details = child(*road, "Markings", roadLayer);
  for (const TrackMeshData& d : data.roadDetails) render(*child(*details, d.name, roadLayer), d, mats, false);
  if (options.navMesh) {
    auto* nav = root->addComponent<TrackNavSource>();
    // The component owns its copies, since it may build after the layout data is gone.
    nav->vertices = std::make_shared<const std::vector<tx::Vec3>>(data.road.vertices);
    nav->indices = std::make_shared<const std::vector<uint32_t>>(data.road.indices);
    nav->cacheName = trackNavCacheName(data);
  }

  tx::SceneObject* walls = child(*root, "Walls", sceneLayer);
  // The two full wall meshes are colliders without a renderer. The coloured meshes drawn in the
  // loop below have no collider, so a change to a wall's shape has to reach both sets.
  for (const TrackMeshData* w : {&data.wallLeft, &data.wallRight}) {
    tx::SceneObject* o = child(*walls, w->name, sceneLayer);
    o->tag = Tag::Wall;
    meshCollider(*o, *w);
  }
  for (const TrackMeshData& d : data.wallMeshes) render(*child(*walls, d.name, sceneLayer), d, mats);

  tx::SceneObject* ground = child(*root, "Ground", game_layers::ground());
  render(*ground, data.ground, mats, false);
  meshCollider(*ground, data.ground);

  tx::SceneObject* structures = child(*root, "Structures", sceneLayer);
  for (const TrackMeshData& d : data.structures) render(*child(*structures, d.name, sceneLayer), d, mats);

  tx::SceneObject* scenery = child(*root, "Scenery", sceneLayer);
  tx::SceneObject* looks = child(*scenery, "Looks", sceneLayer);
  for (const TrackMeshData& d : data.sceneryMeshes) render(*child(*looks, d.name, sceneLayer), d, mats);
  tx::SceneObject* solids = child(*scenery, "Colliders", sceneLayer);
  // Scenery looks are meshes of their own, so each item gets just an invisible box here. The index
  // is part of the name: a tree at index 2 becomes "Tree2".
  for (size_t i = 0; i < data.scenery.size(); ++i) {
    const SceneryItem& it = data.scenery[i];
    tx::SceneObject* o = child(*solids, fmt::format("{}{}", sceneryName(it.kind), i), sceneLayer);
    place(*o, {it.position, it.rotation});
    o->addComponent<tx::BoxCollider>()->setSize(it.size);
  }

  // The line: banner holders, fireworks spot, grid.
  tx::SceneObject* start = child(*root, "START", 0);
  // Start and finish banners hang at the same pose, as both use bannerHolder.
  place(*start, data.bannerHolder);
  out.startBanner = child(*start, "Font_GO", 0);
  tx::SceneObject* finish = child(*root, "FINSIH", 0);
  place(*finish, data.bannerHolder);
  out.finishBanner = child(*finish, "Font_FINISH", 0);
  tx::SceneObject* fire = child(*root, "FireStartPos", 0);
  place(*fire, data.startLine);
  fire->setActive(false);
  out.fireStartPos = fire;
  tx::SceneObject* grid = child(*root, "StartPoint", 0);
  // The count is fixed: gridSlots and startPoints must both hold at least eight entries.
  for (int i = 0; i < 8; ++i) {
    tx::SceneObject* slot = child(*grid, std::to_string(i), 0);
    place(*slot, data.gridSlots[i]);
    out.startPoints[i] = slot;
  }

  tx::SceneObject* rank = child(*root, "RankWaypoints", 0);
  out.rankWaypointsRoot = rank;
  // Names and the returned list follow the data's order, so rankWaypoints[i] in the result is
  // waypoint i of the layout.
  for (size_t i = 0; i < data.rankWaypoints.size(); ++i) {
    tx::SceneObject* w = child(*rank, std::to_string(i), 0);
    place(*w, data.rankWaypoints[i]);
    out.rankWaypoints.emplace_back(w);
  }
  tx::SceneObject* ai = child(*root, "AIWays", 0);
  for (size_t k = 0; k < data.drivingLines.size(); ++k) {
    tx::SceneObject* line = child(*ai, std::to_string(k), 0);
    out.aiWayRoots.emplace_back(line);
    // Added before the points are read, so back() below is this line's list. A line without points
    // still takes its place, which keeps aiWays and aiWayRoots in step.
    out.aiWays.emplace_back();
    for (size_t i = 0; i < data.drivingLines[k].points.size(); ++i) {
      tx::SceneObject* p = child(*line, std::to_string(i), 0);
      place(*p, data.drivingLines[k].points[i]);
      out.aiWays.back().emplace_back(p);
    }
  }

  tx::SceneObject* zones = child(*root, "BrakeZones", triggerLayer);
  for (size_t i = 0; i < data.brakeZones.size(); ++i) {
    const BrakeZoneData& z = data.brakeZones[i];
    tx::SceneObject* o = child(*zones, fmt::format("BrakeZone{}", i), triggerLayer);
    place(*o, z.pose);
    auto* box = o->addComponent<tx::BoxCollider>();
    box->setSize(z.size);
    box->setIsTrigger(true);
    auto* info = o->addComponent<BrakeZoneInfo>();
    info->targetSpeed = z.targetSpeed;
    info->cornerRadius = z.cornerRadius;
    out.brakeZones.emplace_back(o);
  }

  tx::SceneObject* items = child(*root, "Items", 0);
  out.items = items;
  for (size_t i = 0; i < data.bottles.size(); ++i) {
    const BottleData& b = data.bottles[i];
    // Any kind other than NOS2 becomes the small bottle with tag NOS1.
    bool big = b.kind == TrackItemKind::NOS2;
    tx::SceneObject* o = child(*items, fmt::format("Bottle{}", i), triggerLayer);
    o->tag = big ? Tag::NOS2 : Tag::NOS1;
    place(*o, b.pose);
    auto* sphere = o->addComponent<tx::SphereCollider>();
    sphere->setRadius(b.radius);
    sphere->setIsTrigger(true);
    TrackMeshData look;
    look.name = big ? "Nitro bottle large" : "Nitro bottle";
    look.color = big ? tx::Color{0.92f, 0.30f, 0.08f, 1} : tx::Color{0.15f, 0.55f, 0.95f, 1};
    // Scales only the look; the trigger radius comes from the data. At 1.0 the body runs from
    // -0.45 to 0.35, the cone up to 0.6, and the cap from 0.55 to 0.7, where it covers the cone's
    // tip. At 1.3 the cap ends at 0.91.
    float s = big ? 1.3f : 1.0f;
    trackmesh::addCylinder(look, {0, -0.45f * s, 0}, 0.28f * s, 0.8f * s, 12);
    trackmesh::addCone(look, {0, 0.35f * s, 0}, 0.28f * s, 0.25f * s, 12);
    TrackMeshData cap;
    cap.name = "Nitro cap";
    cap.color = {0.85f, 0.85f, 0.88f, 1};
    trackmesh::addCylinder(cap, {0, 0.55f * s, 0}, 0.1f * s, 0.15f * s, 8);
    render(*o, look, mats);
    // The cap has its own colour, and a renderer here takes one mesh and one material, so it needs
    // a child object.
    render(*child(*o, "Cap", triggerLayer), cap, mats);
    out.bottles.emplace_back(o);
  }
  // Breakable obstacles, each after its kind (TrackObstacles.h).
  const ObstacleLook obstacleLook = [&](tx::SceneObject& o, const TrackMeshData& d) { return render(o, d, mats); };
  // The callback refers to the local material cache, so it may only be used during this call;
  // buildTrackObstacle doesn't keep it.
  for (size_t i = 0; i < data.obstacles.size(); ++i)
    out.obstacles.emplace_back(buildTrackObstacle(*items, data.obstacles[i], i, obstacleLook));

  tx::SceneObject* hints = child(*root, "Zones", triggerLayer);
  for (size_t i = 0; i < data.hints.size(); ++i) {
    const HintZoneData& h = data.hints[i];
    tx::SceneObject* o = child(
        *hints, fmt::format("{}{}", h.kind == HintZoneKind::Brake ? "TriggerBrake" : "TriggerDift", i), triggerLayer);
    place(*o, h.pose);
    auto* box = o->addComponent<tx::BoxCollider>();
    box->setSize(h.size);
    box->setIsTrigger(true);
    o->addComponent<TrackHintZone>()->kind = h.kind;
    out.hints.emplace_back(o);
  }

  // A layout without traffic gets no "TrafficWays" object at all, and the returned lane list stays
  // empty.
  if (!data.trafficLanes.empty()) {
    tx::SceneObject* lanes = child(*root, "TrafficWays", 0);
    for (size_t k = 0; k < data.trafficLanes.size(); ++k) {
      TrackTrafficLaneObjects lo;
      lo.forward = data.trafficLanes[k].forward;
      tx::SceneObject* lane = child(*lanes, std::to_string(k), 0);
      lo.lane = lane;
      for (size_t i = 0; i < data.trafficLanes[k].points.size(); ++i) {
        tx::SceneObject* p = child(*lane, std::to_string(i), 0);
        place(*p, data.trafficLanes[k].points[i]);
        lo.points.emplace_back(p);
      }
      // Moved in last, once its points are complete; lo is not used after this.
      out.trafficLanes.push_back(std::move(lo));
    }
  }
  return out;
}

// If either the asset or the layout data can't be had, the result is a default one and no layout
// object has been created.
TrackLayoutObjects buildTrackScene(tx::Scene& scene, int sceneId, int layoutIndex, tx::SceneObject* parent,
                                   const TrackSceneOptions& options) {
  std::string error;
  auto asset = loadTrackAsset(trackAssetName(sceneId), error);
  if (!asset) return {};
  auto data = buildTrackLayoutData(*asset, layoutIndex, error);
  if (!data) {
    tx::Log::error(error);
    return {};
  }
  return buildTrackLayout(scene, *data, parent, options);
}

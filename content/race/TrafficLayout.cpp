/*
 * Sets up the traffic of a race scene. Every layout gets its hint zones marked, but only the raced
 * layout gets a spawner, on a new object of its own. The spawner is handed the lanes split by
 * direction, the car and police templates and a siren source. Templates are registered before the
 * first lookup, since the lookups go by name through the resource store.
 */
#include "content/race/TrafficLayout.h"

#include "content/cars/TrafficCatalog.h"
#include "content/race/RaceLayouts.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Layers.h"
#include "game/common/GameLayers.h"
#include "game/vehicles/AI_Traffic.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/GuideTriggers.h"
#include "game/vehicles/TrafficWaysCotainer.h"
#include "game/vehicles/Zelk_AICarController.h"

namespace {

constexpr const char* kSirenClip = "Sound/policeAudio";

// A hint becomes a drift trigger only if it has a zone of kind Drift; a hint of another kind, or
// with no zone at all, gets the brake trigger.
void attachTutorialMarkers(const TrackLayoutObjects& layout) {
  for (const auto& hint : layout.hints) {
    if (!hint) continue;
    auto* zone = hint->getComponent<TrackHintZone>();
    if (zone && zone->kind == HintZoneKind::Drift)
      hint->addComponent<TriggerDift>();
    else
      hint->addComponent<TriggerBrake>();
  }
}

// Hands out the template's own root, not a copy, or null if the store yields no template.
tx::SceneObject* templateRoot(const std::string& name) {
  auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(name);
  return tmpl ? tmpl->root() : nullptr;
}

}  // namespace

tx::SceneObject* buildTrafficLayout(tx::Scene& scene, const RaceSceneInfo& info) {
  for (const RaceLayoutInfo& layout : info.layouts) attachTutorialMarkers(layout.objects);

  const RaceLayoutInfo* raced = info.racedLayout();
  // Without a raced layout or lanes the result is null, though the hint markers are already in
  // place by then.
  if (!raced || raced->objects.trafficLanes.empty()) return nullptr;
  // The templates join the store with the traffic's first race scene.
  if (!trafficTemplatesRegistered()) registerTrafficTemplates();

  tx::SceneObject* root = scene.createObject("EasyAISpawn");
  auto* spawn = root->addComponent<EasyAISpawn>();
  const tx::LayerMask cars = tx::Layers::maskOf(game_layers::car());
  const tx::LayerMask scenery =
      tx::Layers::maskOf(game_layers::scene()) | tx::Layers::maskOf(game_layers::ground());
  for (const TrackTrafficLaneObjects& lane : raced->objects.trafficLanes) {
    if (!lane.lane) continue;
    // Forward lanes end up in Z_twc, the others in F_twc.
    auto* twc = lane.lane->addComponent<TrafficWaysCotainer>();
    twc->waypoints = lane.points;
    twc->LaScene = scenery;
    twc->LaCar = cars;
    (lane.forward ? spawn->Z_twc : spawn->F_twc).emplace_back(twc);
  }
  for (const TrafficLook& look : trafficCarCatalog()) {
    tx::SceneObject* tmpl = templateRoot(trafficTemplateName(look.name));
    // A template lacking the component counts as missing: it is logged and skipped, so AICars can
    // be shorter than the catalogue.
    if (AI_Traffic* car = tmpl ? tmpl->getComponent<AI_Traffic>() : nullptr)
      spawn->AICars.emplace_back(car);
    else
      tx::Log::error("race scene " + std::to_string(info.sceneId) + ": no traffic car template " +
                     trafficTemplateName(look.name));
  }
  if (tx::SceneObject* police = templateRoot(kPoliceTemplate))
    spawn->PoliceCar = police->getComponent<Zelk_AICarController>();
  // Testing the field covers both a missing template and one without the controller.
  if (!spawn->PoliceCar)
    tx::Log::error("race scene " + std::to_string(info.sceneId) + ": no police car template " + kPoliceTemplate);

  auto* siren = root->addComponent<tx::AudioSource>();
  siren->clip = tx::ResourceStore::get().load<tx::AudioClip>(kSirenClip);
  siren->loop = true;
  siren->playOnAwake = false;
  spawn->policeAudio = siren;
  spawn->daoju = raced->objects.items;
  spawn->lm = cars;
  return root;
}

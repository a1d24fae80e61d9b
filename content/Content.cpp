#include "content/Content.h"

#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "content/race/GuideScene.h"
#include "content/scenes/Scenes.h"
#include "content/tracks/TrackCatalog.h"
#include "game/data/GameDataGet.h"

void registerContent(const ContentOptions& options) {
  registerEffectTemplates();
  registerCarTemplates();
  registerOpponentTemplates();
  ContentOptions withTracks = options;
  auto tracks = std::make_shared<TrackCatalog>(loadTrackCatalog());
  GameDataGet::SetRaceScenes(tracks->raceScenes());
  withTracks.tracks = std::move(tracks);
  registerScenes(withTracks);
  // After the game's own scenes and the race scenes: nothing loads it by build index.
  registerGuideScene(withTracks);
}

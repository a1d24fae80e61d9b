#include "game/race/Level.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/common/Tag.h"
#include "game/race/GamePlay.h"
#include "game/race/MiniMap.h"

namespace {

// A copy of a banner template under the holder, three times its size.
tx::SceneObject* hangBanner(const tx::Ref<tx::SceneObject>& tmpl, tx::SceneObject& holder) {
  if (!tmpl) return nullptr;
  tx::SceneObject* copy = tx::engine().instantiate(*tmpl, &holder.transform());
  copy->transform().setLocalPosition({});
  copy->transform().setLocalRotation({});
  copy->transform().setLocalScale({3, 3, 3});
  return copy;
}

}  // namespace

void Level::onCreate() {
  aiSpawnPoint.assign(8, nullptr);
  Go = object().find("START/Font_GO");
  if (!Go) {
    tx::Log::error("Level '" + object().name + "': no START/Font_GO");
  } else {
    if (GamePlay::Instance) currentLAP = hangBanner(GamePlay::Instance->prefabsGo, *Go);
    // GO is the green light's word: it stays down through the countdown (GameMgr::GameStart raises it).
    if (currentLAP) currentLAP->setActive(false);
    Go->tag = Tag::StartPos;
  }
  for (int i = 0; i < 8; ++i) {
    aiSpawnPoint[i] = object().find("StartPoint/" + std::to_string(i));
    if (!aiSpawnPoint[i]) tx::Log::error("Level '" + object().name + "': no StartPoint/" + std::to_string(i));
  }
}

void Level::onStart() {
  tx::SceneObject* finish = object().find("FINSIH/Font_FINISH");
  if (!finish) {
    tx::Log::error("Level '" + object().name + "': no FINSIH/Font_FINISH");
    return;
  }
  // From here on the holder at the line is the finish one; the start sequence shows it at the end
  // of the grid sweep, and with it its minimap marker.
  Go = finish;
  Go->tag = Tag::StartPos;
  if (GamePlay::Instance) hangBanner(GamePlay::Instance->prefabsFINISH, *Go);
  Go->addComponent<MapMarker>();
  Go->setActive(false);
}

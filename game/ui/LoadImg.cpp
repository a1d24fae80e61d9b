/*
 * Dresses the race-loading screen from the current map, then runs the scene load behind a
 * percentage bar. The first frame starts the load with activation held back, and later frames move
 * the bar towards the reported progress. Once the bar stands at 100, activation is allowed. A
 * missing map or a refused load sets a flag that stops all further frames, so the screen then
 * stays as it is.
 */
#include "game/ui/LoadImg.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/SendMsgAndroidUtil.h"

namespace {

Map* currentMap() {
  return MapManager::Instance ? MapManager::Instance->currentMap : nullptr;
}

// A data text shown by the text's own UIWjTextInt (added when the widget has none).
void showDataText(const tx::Ref<tx::Text>& txt, int id) {
  if (!txt) return;
  auto* item = txt->object().getComponent<UIWjTextInt>();
  if (!item) item = txt->object().addComponent<UIWjTextInt>();
  item->Init(id);
}

// The driving, nitro, coin and upgrade hints.
constexpr int kFirstTip = static_cast<int>(TextTag::Message_The_use_of_nitrogen_can_greatly_increase_your_speed);
constexpr int kLastTip = static_cast<int>(TextTag::Message_Sometimes_upgrading_a_car_may_be);

}  // namespace

void LoadImg::onStart() {
  Map* map = currentMap();
  if (!map) {
    tx::Log::error("LoadImg: no current map to load");
    failed = true;
    return;
  }
  auto* picture = getComponent<tx::Image>();
  // The slot itself may be empty, so it is tested along with the range. Without a picture the
  // Image keeps the sprite it already has.
  if (map->sceneId >= 0 && map->sceneId < static_cast<int>(mapSprite.size()) && mapSprite[map->sceneId]) {
    if (picture) picture->setSprite(mapSprite[map->sceneId]);
  } else {
    tx::Log::warning("LoadImg: no picture for scene " + std::to_string(map->sceneId));
  }
  showDataText(txtName, map->level_name);
  showDataText(txtDesc, map->des);
  if (txtPrice) txtPrice->setText(std::to_string(map->award[2]));
  if (imgload) imgload->setFillAmount(0);
  if (txtTs) {
    auto tag = static_cast<TextTag>(tx::Random::range(kFirstTip, kLastTip + 1));
    if (auto tip = TextLuangerManager::GetStringByTag(tag))
      txtTs->setText(*tip);
    else
      tx::Log::error(std::string("LoadImg: no text for tip ") + textTagName(tag));
  }
}

void LoadImg::onFrame() {
  if (failed) return;
  if (!loading) {
    Map* map = currentMap();
    if (!map) {
      tx::Log::error("LoadImg: no current map to load");
      failed = true;
      return;
    }
    std::string scene = std::to_string(map->sceneId);
    asyncOperation = tx::engine().loadSceneAsync(scene);
    loading = true;
    // A refused load is already marked when the call returns, so it is caught here before the
    // operation is polled.
    if (asyncOperation->failed) {
      tx::Log::error("LoadImg: race scene '" + scene + "' cannot be loaded");
      failed = true;
      return;
    }
    // Held back so the scene cannot come in before the bar has filled, however fast the load is.
    asyncOperation->allowSceneActivation = false;
    if (auto* sender = SendMsgAndroidUtil::Instance()) sender->LoadScene(scene);
    return;
  }
  mCur = static_cast<int>(std::lround(asyncOperation->progress * 100.0f));
  if (mCur == 90) mCur = 100;  // loading holds at 90 % until the scene may come in
  // Tested before the increment, so the full bar gets a frame of its own: at 99 this frame only
  // raises it to 100, and the next one lets the scene in.
  if (mProgress == 100) {
    asyncOperation->allowSceneActivation = true;
  } else if (mProgress < mCur) {
    ++mProgress;
    if (imgload) imgload->setFillAmount(static_cast<float>(mProgress) / 100.0f);
  }
}

// The controller's choice by race kind, and the tutorial's side of the controller.
#include "engine/core/Log.h"
#include "game/race/GC_Guide.h"
#include "game/race/GameControll.h"
#include "game/race/GameModes.h"

std::shared_ptr<GameControll> GameControll::CreateControl(bool guideScene, GameMode gm) {
  if (guideScene) return std::make_shared<GC_Guide>();
  switch (gm) {
    case GameMode::Classics:
      return std::make_shared<GC_Classics>();
    case GameMode::LimitTime:
      return std::make_shared<GC_LimitTime>();
    case GameMode::WeedOut:
      return std::make_shared<GC_WeedOut>();
    case GameMode::Exam:
      return std::make_shared<GC_Exam>();
  }
  tx::Log::error("GameControll.CreateControl: game mode " + std::to_string(static_cast<int>(gm)) +
                 " has no controller");
  return nullptr;
}

// The tutorial's nitro lesson only shows the buttons: a press fires no boost and spends nothing.
void GameControll::UseFullInGuide() {}

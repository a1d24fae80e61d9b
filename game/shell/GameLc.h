#pragma once
#include <string>

enum class GameStateLc { NONE = 0, MENU = 1, EXIT = 2, PAUSE = 3, GAMEPLAY = 4, GAMEOVER = 5, MORE = 6 };

// Process-wide state: the application identifier and the lifecycle state.
struct GameLc {
  static inline std::string packageName = "test";
  static inline GameStateLc gameState = GameStateLc::MENU;
};

#pragma once

// Per-run race modifiers; the main menu resets them each time it starts.
struct GameConfig {
  int rewadMultiple = 1;
  bool doubleNosTime = false;
  bool carPropertyToMax = false;
  bool getedFreeNos = false;

  void Reset() { *this = GameConfig{}; }
};

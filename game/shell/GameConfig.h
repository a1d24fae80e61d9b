#pragma once

// Per-run race modifiers; the main menu resets them each time it starts.
struct GameConfig {
  int rewadMultiple = 1;
  bool doubleNosTime = false;
  bool carPropertyToMax = false;
  bool getedFreeNos = false;
  // From the green light the player's car is raced by its own AI driver and the input is ignored; the
  // race still counts, pays and unlocks (the runner's --autopilot).
  bool autopilot = false;

  // The modifiers back to their defaults; autopilot is an option of the whole run and stays.
  void Reset() {
    const bool keep = autopilot;
    *this = GameConfig{};
    autopilot = keep;
  }
};

#pragma once
#include <functional>
#include <memory>

namespace tx {
class AudioClip;
}

// The four crash clips the race camera holds, by what was hit.
struct CrashClips {
  std::shared_ptr<tx::AudioClip> carColMutou;    // wooden obstacles, "Mutou"
  std::shared_ptr<tx::AudioClip> carColTie;      // iron railings, "Tie"
  std::shared_ptr<tx::AudioClip> carColCar;      // other cars and walls, "AI" and "Wall"
  std::shared_ptr<tx::AudioClip> carColLuZhang;  // road blocks, "LuZhang"
};

// What the player's collision response reaches in the race around the car. The race controller and the
// race camera set these when a race starts and clear them when it ends. Unset, a collision still sounds
// (with the car's own crash clip for every kind) but is counted nowhere.
struct CarRaceHooks {
  // The race controller's collisionNum += 1.
  static inline std::function<void()> countCollision;
  // The race camera's crash clips.
  static inline std::function<CrashClips()> crashClips;

  static void clear() {
    countCollision = nullptr;
    crashClips = nullptr;
  }
};

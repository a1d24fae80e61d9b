#pragma once
#include <memory>
#include <optional>

namespace tx {
class AudioClip;
class Scene;
class SceneObject;
}  // namespace tx

class Zelk_AICarController;

// The four crash clips the race camera holds, by what was hit.
struct CrashClips {
  std::shared_ptr<tx::AudioClip> carColMutou;    // wooden obstacles, "Mutou"
  std::shared_ptr<tx::AudioClip> carColTie;      // iron railings, "Tie"
  std::shared_ptr<tx::AudioClip> carColCar;      // other cars and walls, "AI" and "Wall"
  std::shared_ptr<tx::AudioClip> carColLuZhang;  // road blocks, "LuZhang"
};

// What a car reaches in the race around it. The race controller implements it and sets it on the race
// scene for the length of a race; the cars look it up in the scene they live in. Outside a race (the
// garage, a test without a race) there is none, and a car goes on alone: collisions still sound, with
// the car's own crash clip, and nothing is counted.
class RaceLinks {
 public:
  virtual ~RaceLinks() = default;

  // The player's car took a nitro bottle worth `amount` (4 small, 8 big).
  virtual void AddFull(int amount) { (void)amount; }
  // An opponent's floating label, to be turned to the camera.
  virtual void RegisterLookAtMeTran(tx::SceneObject& label) { (void)label; }
  // A car was put back on the track: the camera jumps behind the player's car.
  virtual void SetStartCameraPos() {}
  // A police car was put back: it goes back to traffic.
  virtual void HideCar(Zelk_AICarController& car) { (void)car; }
  // The player's car hit something hard enough to count.
  virtual void CountCollision() {}
  // The race camera's crash clips; none means the car's own clip for every kind.
  virtual std::optional<CrashClips> GetCrashClips() { return std::nullopt; }

  // The links of the scene `obj` lives in, or none.
  static RaceLinks* of(const tx::SceneObject& obj);
  // Sets (or with nullptr clears) the links of a scene. The setter must clear them before it dies;
  // unloading the scene drops them too.
  static void set(tx::Scene& scene, RaceLinks* links);
};

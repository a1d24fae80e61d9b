#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

// Simulated point particles; the renderer draws them as point sprites. Simulation uses the scaled
// frame time, so paused games freeze their effects.
class ParticleSystem : public Component {
  TX_COMPONENT(ParticleSystem)
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
  };

  float duration = 1.0f;      // seconds of emission per cycle
  bool loop = false;
  bool playOnAwake = true;
  float emissionRate = 30.0f; // particles per second while emitting
  int burstCount = 0;         // particles emitted at once on play
  float startLifetime = 0.6f;
  float startSpeed = 4.0f;
  float startSize = 0.25f;
  float endSizeFactor = 0.3f;
  Color startColor{1, 0.8f, 0.3f, 1};
  Color endColor{1, 0.2f, 0.0f, 0};
  float spreadDegrees = 25.0f;  // cone about the object's forward axis
  float gravity = -2.0f;        // metres per second squared along world y
  bool additive = true;
  int maxParticles = 200;
  float sizeScale = 1.0f;       // set by scaling components

  void play();
  void stop();  // stops emitting; live particles fade out
  void clear();
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  Color colorAt(const Particle& p) const;
  float sizeAt(const Particle& p) const;

  void onEnable() override;
  void onFrame() override;

 private:
  void emit(int n);

  std::vector<Particle> particles_;
  bool playing_ = false;
  float elapsed_ = 0;
  float emitDebt_ = 0;
};

}  // namespace tx

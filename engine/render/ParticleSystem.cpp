/*
 * Emits, moves and ages particles on the frame clock. play() restarts the cycle and fires the
 * burst without removing live particles; onFrame() then emits at the set rate until the duration
 * ends. Movement and removal do not depend on playing, so particles live out their time after
 * stop().
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace tx {

void ParticleSystem::play() {
  playing_ = true;
  elapsed_ = 0;
  emitDebt_ = 0;
  if (burstCount > 0) emit(burstCount);
}

void ParticleSystem::stop() { playing_ = false; }
void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::emit(int n) {
  const Transform& t = transform();
  Vec3 origin = t.position();
  Quat rot = t.rotation();
  // Particles over the limit are dropped, not queued for later.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    float yaw = Random::range(-spreadDegrees, spreadDegrees);
    float pitch = Random::range(-spreadDegrees, spreadDegrees);
    Vec3 dir = rot * (Quat::euler(pitch, yaw, 0) * Vec3::forward());
    Particle p;
    p.position = origin;
    p.velocity = dir * (startSpeed * Random::range(0.7f, 1.0f));
    p.lifetime = startLifetime * Random::range(0.8f, 1.2f);
    p.size = startSize * sizeScale;
    particles_.push_back(p);
  }
}

void ParticleSystem::onFrame() {
  float dt = clock().deltaTime;
  if (playing_) {
    elapsed_ += dt;
    // Carries fractions of a particle between frames: at 30 per second and 0.02 s, 0.6 is owed,
    // then 1.2, which emits 1 and keeps 0.2.
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    if (n > 0) emit(n);
    if (elapsed_ >= duration) {
      // Keeps the overshoot, so 1.05 s of a 1 s cycle restarts at 0.05; the lower bound avoids a
      // zero divisor.
      if (loop)
        elapsed_ = std::fmod(elapsed_, std::max(duration, 1e-3f));
      else
        playing_ = false;
    }
  }
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

Color ParticleSystem::colorAt(const Particle& p) const {
  return Color::lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

float ParticleSystem::sizeAt(const Particle& p) const {
  float t = p.lifetime > 0 ? clamp01(p.age / p.lifetime) : 1.0f;
  return p.size * lerp(1.0f, endSizeFactor, t);
}

}  // namespace tx

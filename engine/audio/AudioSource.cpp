/*
 * Keeps one source's playback as a position in seconds that is moved by real time, independent of
 * the sound device. play() and setTime() draw new play ids, advance() moves the position and
 * detects the end, and the audio system reads the outcome every frame. The source must be
 * registered with the audio system before play() has an effect, which is why onEnable() registers
 * first and starts the clip afterwards.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace tx {

namespace {
// Frame steps add up in floating point; a clip that is this close to its end has ended.
constexpr double kEndEpsilon = 1e-6;
constexpr float kMinRate = 0.01f;
constexpr float kMaxRate = 10.0f;  // what OpenAL Soft still resamples
// Shared by all sources and starts at 1, so 0 stays the id of a source that has never played. The
// counter is not atomic: play() and setTime() belong on one thread.
uint64_t g_nextPlayId = 1;
}  // namespace

// state_ is left out of the list, so the copy starts unregistered and joins the audio system
// through its own onEnable().
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      spatialBlend(other.spatialBlend),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {}

AudioSource::~AudioSource() {
  if (state_.registered && AudioSystem::alive()) AudioSystem::get().unregisterSource(*this);
}

void AudioSource::play() {
  if (!clip) {
    Log::warning("AudioSource on '" + object().name + "': play without a clip");
    return;
  }
  if (!state_.registered) {
    Log::warning("AudioSource on '" + object().name + "' is not active: play ignored");
    return;
  }
  state_.playing = true;
  state_.paused = false;
  state_.time = 0.0;
  state_.playingClip = clip.get();
  state_.playId = g_nextPlayId++;
  state_.startFrame = clock().frameCount;
}

void AudioSource::stop() { resetPlayback(); }

void AudioSource::pause() {
  if (isPlaying_()) state_.paused = true;
}

void AudioSource::unPause() {
  if (!state_.paused || !isPlaying_()) return;
  state_.paused = false;
  state_.startFrame = clock().frameCount;  // the frame that resumes it does not count as heard
}

bool AudioSource::isPlaying() const { return isPlaying_() && !state_.paused; }

// The pointer comparison makes a source count as stopped the moment its clip is replaced, even
// before advance() clears the state.
bool AudioSource::isPlaying_() const { return state_.playing && clip && clip.get() == state_.playingClip; }

void AudioSource::setTime(float seconds) {
  const double length = clip ? clip->lengthSeconds() : 0.0;
  double t = std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0;
  // On a 2 s clip, 5 becomes 2 and -1 becomes 0. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp requires.
  state_.time = std::clamp(t, 0.0, std::max(0.0, length));
  if (isPlaying_()) state_.playId = g_nextPlayId++;
}

float AudioSource::effectiveRate() const {
  if (!std::isfinite(pitch)) return 1.0f;
  return std::clamp(pitch, kMinRate, kMaxRate);
}

float AudioSource::effectiveVolume() const {
  if (mute || !std::isfinite(volume)) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::advance(double realSeconds) {
  // Has to run before the length is read below, because a removed clip leaves a null pointer here.
  if (state_.playing && !isPlaying_()) {  // the clip was swapped or removed under it
    resetPlayback();
    return;
  }
  if (!state_.playing || state_.paused || realSeconds <= 0.0) return;
  const double length = clip->lengthSeconds();
  // At pitch 2, a frame of 0.5 s moves the position by 1 s.
  state_.time += realSeconds * effectiveRate();
  // Tested before the loop case, since fmod with a length of 0 would give NaN.
  if (length <= 0.0) {
    resetPlayback();
  } else if (loop) {
    // Keeps the overshoot: in a 3 s clip, 2.9 plus 0.25 wraps to 0.15.
    state_.time = std::fmod(state_.time, length);
  } else if (state_.time >= length - kEndEpsilon) {
    resetPlayback();
  }
}

void AudioSource::resetPlayback() {
  state_.playing = false;
  state_.paused = false;
  state_.time = 0.0;
  state_.playingClip = nullptr;
}

void AudioSource::onEnable() {
  if (!state_.registered) {
    AudioSystem& system = AudioSystem::get();
    system.registerSource(*this);
    system.attach();
    state_.registered = true;
  }
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  resetPlayback();
  if (state_.registered) {
    if (AudioSystem::alive()) AudioSystem::get().unregisterSource(*this);
    state_.registered = false;
  }
}

void AudioSource::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["clip"] = clip ? clip->name : std::string();
  out["playing"] = isPlaying();
  out["paused"] = isPaused();
  out["time"] = time();
  out["volume"] = volume;
  out["pitch"] = pitch;
  out["loop"] = loop;
  out["mute"] = mute;
  out["spatialBlend"] = spatialBlend;
}

}  // namespace tx

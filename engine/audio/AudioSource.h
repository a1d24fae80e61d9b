#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace tx {

// Plays one clip at a time. Playback is kept on the real (unscaled) clock by the audio system, so a
// time scale of 0 does not pause sound; pause() does. A copy (template instantiation) takes the
// settings but not the playback: it starts stopped, or playing when playOnAwake says so.
class AudioSource : public Component {
  TX_COMPONENT(AudioSource)

 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;  // replacing the clip of a playing source stops it
  float volume = 1.0f;              // 0..1
  float pitch = 1.0f;               // playback rate; also shortens or stretches the clip in time
  bool loop = false;
  float spatialBlend = 0.0f;   // 0 = 2D, 1 = 3D at the object's position
  bool mute = false;           // keeps playing, inaudible
  bool playOnAwake = true;     // plays the clip whenever the source becomes enabled
  float minDistance = 1.0f;    // 3D: full volume up to here, then falling off with distance
  float maxDistance = 500.0f;  // 3D: no further fall-off beyond here

  // From the start of the clip, also when already playing. Logged and ignored without a clip or on an
  // inactive source.
  void play();
  void stop();
  void pause();
  void unPause();
  // Playing and not paused.
  bool isPlaying() const;
  bool isPaused() const { return state_.paused && isPlaying_(); }
  // Position in the clip, in seconds of the clip.
  float time() const { return static_cast<float>(state_.time); }
  // Moves the playback position (clamped to the clip); kept until the next play() or stop().
  void setTime(float seconds);

  // The rate the clip runs at: pitch, kept to a range every device can play.
  float effectiveRate() const;
  // What a listener hears of it before distance: 0 when muted.
  float effectiveVolume() const;

  void onEnable() override;
  void onDisable() override;
  void describe(nlohmann::json& out) const override;

  // For the audio system.
  void advance(double realSeconds);  // moves a playing source along; stops it at the clip's end
  uint64_t playId() const { return state_.playId; }  // changes on every play and seek
  uint64_t startFrame() const { return state_.startFrame; }

 private:
  bool isPlaying_() const;
  void resetPlayback();

  // Playback is not part of a copy.
  struct Playback {
    bool registered = false;
    bool playing = false;
    bool paused = false;
    double time = 0.0;
    const AudioClip* playingClip = nullptr;  // the clip play() started; another clip means stopped
    uint64_t playId = 0;
    uint64_t startFrame = 0;
    Playback() = default;
    Playback(const Playback&) {}
    Playback& operator=(const Playback&) { return *this; }
  };
  Playback state_;
};

}  // namespace tx

#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/math/Vec.h"

namespace tx {

class AudioClip;
class AudioSource;

// What one source should sound like this frame, worked out by the audio system for every device alike.
struct VoiceParams {
  enum class State { Stopped, Playing, Paused };
  State state = State::Stopped;
  std::shared_ptr<const AudioClip> clip;
  uint64_t playId = 0;  // a new value means: start again at `time`
  double time = 0.0;    // position in the clip, seconds
  float gain = 1.0f;    // volume, 0 when muted
  float pitch = 1.0f;
  bool loop = false;
  bool positional = false;  // false: heard as-is, centred on the listener
  Vec3 position;            // world position when positional
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
};

struct ListenerParams {
  Vec3 position;
  Vec3 forward = Vec3::forward();
  Vec3 up = Vec3::up();
};

// Where sound goes. The audio system keeps the playback clock; a device only makes it heard.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  virtual bool silent() const { return false; }

  // One frame: the listener, then every enabled source, then endFrame.
  virtual void setListener(const ListenerParams& listener) = 0;
  virtual void sync(const AudioSource& source, const VoiceParams& voice) = 0;
  virtual void endFrame() {}
  // The source is disabled or gone.
  virtual void release(const AudioSource& source) = 0;
  virtual void releaseAll() = 0;
};

// Headless runs and tests: nothing is heard, but the last parameters of every voice are kept to look at.
class SilentAudioDevice : public AudioDevice {
 public:
  const char* name() const override { return "silent"; }
  bool silent() const override { return true; }
  void setListener(const ListenerParams& listener) override { listener_ = listener; }
  void sync(const AudioSource& source, const VoiceParams& voice) override { voices_[&source] = voice; }
  void release(const AudioSource& source) override { voices_.erase(&source); }
  void releaseAll() override { voices_.clear(); }

  // The parameters the source had at the end of the last frame; null if it had none.
  const VoiceParams* voice(const AudioSource& source) const {
    auto it = voices_.find(&source);
    return it == voices_.end() ? nullptr : &it->second;
  }
  const ListenerParams& listener() const { return listener_; }
  size_t voiceCount() const { return voices_.size(); }

 private:
  std::unordered_map<const AudioSource*, VoiceParams> voices_;
  ListenerParams listener_;
};

}  // namespace tx

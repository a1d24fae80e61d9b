#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace tx {

class AudioSource;
class SceneObject;

// Moves every playing source along on the real clock and hands the result to the active device, once a
// frame at the end of the frame. Process-wide; it joins the running engine's frame by itself the first
// time a source is enabled there. The silent device is the default.
class AudioSystem : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Audio; }
  static AudioSystem& get();
  // False once the process-wide system has been destroyed at exit.
  static bool alive();

  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void useSilent();
  // Opens the default output through OpenAL. When that fails: one warning, the silent device, false.
  bool useOpenAL();
  AudioDevice& device() { return *device_; }
  bool isSilent() const { return device_->silent(); }
  // The silent device when it is active, else null (tests look at its voices).
  SilentAudioDevice* silentDevice();

  // The listener follows this object while it lives (a camera sets it), else the fixed pose below.
  void setListener(SceneObject* object);
  SceneObject* listener() const { return listenerObject_.get(); }
  void setListenerPosition(const Vec3& position) { listenerPosition_ = position; }
  void setListenerRotation(const Quat& rotation) { listenerRotation_ = rotation; }
  Vec3 listenerPosition() const;

  // Sources register themselves while enabled.
  void registerSource(AudioSource& source);
  void unregisterSource(AudioSource& source);
  size_t sourceCount() const { return sources_.size(); }

  // Joins the running engine's frame (idempotent). Sources call it when they are enabled.
  void attach();

  void endFrame() override;
  // One audio frame of `realSeconds` (endFrame passes the real frame delta).
  void update(double realSeconds);

 private:
  VoiceParams voiceOf(const AudioSource& source, const Vec3& listener) const;
  void setDevice(std::unique_ptr<AudioDevice> device);

  std::unique_ptr<AudioDevice> device_;
  std::vector<AudioSource*> sources_;
  Ref<SceneObject> listenerObject_;
  Vec3 listenerPosition_;
  Quat listenerRotation_;
};

}  // namespace tx

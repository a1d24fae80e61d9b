/*
 * Runs the audio pass of a frame: it advances the registered sources, settles the listener's pose,
 * turns each source into voice parameters and syncs them to the device. Positions live in the
 * sources, so the device can be swapped in the middle of a sound. The source list holds plain
 * pointers without ownership, so a source has to unregister before it is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace tx {

namespace {
bool g_systemGone = false;  // after static destruction, late source destructors must not reach it
}

AudioSystem& AudioSystem::get() {
  static AudioSystem system;
  return system;
}

bool AudioSystem::alive() { return !g_systemGone; }

AudioSystem::AudioSystem() : device_(std::make_unique<SilentAudioDevice>()) {}

AudioSystem::~AudioSystem() {
  device_->releaseAll();
  device_.reset();
  g_systemGone = true;
}

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
  // The old device drops its voices while it still exists; the sources stay registered and need no
  // change.
  device_->releaseAll();
  device_ = std::move(device);
  // The new device picks up every playing source where it is on the next update.
}

void AudioSystem::useSilent() {
  if (device_->silent()) return;
  setDevice(std::make_unique<SilentAudioDevice>());
}

bool AudioSystem::useOpenAL() {
  if (dynamic_cast<OpenALAudioDevice*>(device_.get())) return true;
  auto device = std::make_unique<OpenALAudioDevice>();
  std::string error;
  // The new device is opened before the current one is replaced, so a failure never leaves device_
  // empty.
  if (!device->open(error)) {
    Log::warning("audio: no sound device (" + error + "), playing silently");
    useSilent();
    return false;
  }
  Log::info(std::string("audio: playing on ") + device->deviceName());
  setDevice(std::move(device));
  return true;
}

SilentAudioDevice* AudioSystem::silentDevice() { return dynamic_cast<SilentAudioDevice*>(device_.get()); }

void AudioSystem::setListener(SceneObject* object) { listenerObject_ = object; }

Vec3 AudioSystem::listenerPosition() const {
  if (SceneObject* o = listenerObject_.get()) return o->transform().position();
  return listenerPosition_;
}

void AudioSystem::registerSource(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::unregisterSource(AudioSource& source) {
  auto it = std::find(sources_.begin(), sources_.end(), &source);
  if (it == sources_.end()) return;
  sources_.erase(it);
  // Devices key their voices by the source's address, so the voice must go before another source
  // can reuse that address.
  device_->release(source);
}

void AudioSystem::attach() { engine().addSubsystem(this); }

void AudioSystem::endFrame() { update(clock().unscaledDeltaTime); }

void AudioSystem::update(double realSeconds) {
  const uint64_t frame = clock().frameCount;
  // A source started or resumed in this frame gets 0 seconds, because the frame's delta covers
  // time before the call. With a delta of 0.016 it is still at 0 after play().
  for (AudioSource* s : sources_) s->advance(s->startFrame() == frame ? 0.0 : realSeconds);

  ListenerParams listener;
  if (SceneObject* o = listenerObject_.get()) {
    listener.position = o->transform().position();
    listener.forward = o->transform().forward();
    listener.up = o->transform().up();
  } else {
    listener.position = listenerPosition_;
    listener.forward = listenerRotation_ * Vec3::forward();
    listener.up = listenerRotation_ * Vec3::up();
  }
  device_->setListener(listener);
  for (AudioSource* s : sources_) device_->sync(*s, voiceOf(*s, listener.position));
  device_->endFrame();
}

VoiceParams AudioSystem::voiceOf(const AudioSource& s, const Vec3& listener) const {
  VoiceParams v;
  if (s.isPlaying())
    v.state = VoiceParams::State::Playing;
  else if (s.isPaused())
    v.state = VoiceParams::State::Paused;
  // A stopped voice carries no clip, so a device that stores the parameters does not keep the clip
  // alive.
  if (v.state != VoiceParams::State::Stopped) v.clip = s.clip;
  v.playId = s.playId();
  v.time = s.time();
  v.gain = s.effectiveVolume();
  v.pitch = s.effectiveRate();
  v.loop = s.loop;
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  v.positional = blend > 0.0f;
  // With the listener at x = 0, the object at x = 10 and a blend of 0.5, the voice is placed at x
  // = 5.
  if (v.positional) {
    // A partly 3D source sits between the listener and the object, so it is panned and faded by part.
    v.position = listener + (s.transform().position() - listener) * blend;
  }
  // The floor keeps the reference distance above zero, and the next line keeps the range in order:
  // a minimum of 5 with a maximum of 2 gives 5 and 5.
  v.minDistance = std::max(0.01f, s.minDistance);
  v.maxDistance = std::max(v.minDistance, s.maxDistance);
  return v;
}

}  // namespace tx

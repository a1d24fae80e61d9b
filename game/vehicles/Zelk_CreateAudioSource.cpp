/*
 * Builds sound-playing child objects for cars. NewAudioSource finds or makes a holder object under
 * the owner, hangs a new object from it at the owner's pose, fills in the source, and then starts
 * it or schedules its removal as asked. SoundVolume is multiplied in once, at creation, so nothing
 * here carries a later change of the setting to sources already made.
 */
#include "game/vehicles/Zelk_CreateAudioSource.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/data/SetManager.h"

namespace {
constexpr const char* kAllAudioSources = "All Audio Sources";
}

float Zelk_CreateAudioSource::SoundVolume() {
  return SetManager::Instance ? SetManager::Instance->SoundVolume() : 1.0f;
}

tx::AudioSource* Zelk_CreateAudioSource::NewAudioSource(tx::SceneObject& go, const std::string& audioName,
                                                        float minDistance, float maxDistance, float volume,
                                                        const std::shared_ptr<tx::AudioClip>& audioClip,
                                                        bool loop, bool playNow, bool destroyAfterFinished) {
  tx::SceneObject* holder = go.find(kAllAudioSources);
  if (!holder) {
    holder = go.createChild(kAllAudioSources);
    holder->transform().setLocalPosition({});
    holder->transform().setLocalRotation({});
  }
  tx::SceneObject* obj = holder->createChild(audioName);
  obj->transform().setPosition(go.transform().position());
  obj->transform().setRotation(go.transform().rotation());

  auto* source = obj->addComponent<tx::AudioSource>();
  source->playOnAwake = false;  // started below, or by whoever owns it
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  source->volume = SoundVolume() * volume;
  source->clip = audioClip;
  source->loop = loop;
  source->spatialBlend = (minDistance != 0.0f || maxDistance != 0.0f) ? 1.0f : 0.0f;
  if (playNow && audioClip) source->play();
  // The delay comes from the clip's length whether or not playback was started, so a looping
  // source also goes after one pass.
  if (destroyAfterFinished) tx::engine().destroy(obj, audioClip ? audioClip->length() : 0.0f);
  return source;
}

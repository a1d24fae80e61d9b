/*
 * Plays sound through three sources that Init adds to the component's own object: one for looping
 * music, one for effects that cut each other off, and one for effects that must finish. Init has
 * to run first, since the playing methods return quietly while their source is null. Clips are
 * loaded by name through ResManager under ResDir, and volumes follow SetManager through its change
 * events. The mute flag is tested at each start of a sound.
 */
#include "game/shell/SoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/data/SaveStore.h"
#include "game/data/SetManager.h"
#include "game/shell/ResManager.h"

namespace {

// Without a ResManager the result is null, which callers treat like a wrong path.
std::shared_ptr<tx::AudioClip> loadClip(const std::string& path) {
  if (!ResManager::Instance) return nullptr;
  return ResManager::Instance->LoadPrefab<tx::AudioClip>(path);
}

tx::AudioSource* addSource(tx::SceneObject& obj, bool loop, bool playOnAwake, float volume) {
  auto* s = obj.addComponent<tx::AudioSource>();
  s->spatialBlend = 0.0f;
  s->loop = loop;
  s->playOnAwake = playOnAwake;
  s->volume = volume;
  if (SetManager::Instance) SetManager::Instance->audioList.emplace_back(s);
  return s;
}

// The name is taken by value because the routine runs on after the caller's string may be gone.
tx::Routine delayedPlay(SoundManager* self, std::string name, float waitTime) {
  co_await tx::seconds(waitTime);
  self->PlayAudio(name);
}

}  // namespace

void SoundManager::Init() {
  Instance = this;
  SetManager* settings = SetManager::Instance;
  float music = settings ? settings->MusicVolume() : 0.5f;
  float effects = settings ? settings->SoundVolume() : 1.0f;
  musicAudioCSource = addSource(object(), true, true, music);
  btnAudioSource = addSource(object(), false, false, effects);
  soundAudioSource = addSource(object(), false, false, effects);
  mute = settings ? settings->SoundMute() : false;
  if (settings) {
    // The listeners hold a Ref: the settings may outlive this component.
    tx::Ref<SoundManager> self(this);
    settings->MusicVolumeChanged.addListener([self](float v) {
      if (self) self->SetBGMVolume(v);
    });
    settings->SoundVolumeChanged.addListener([self](float v) {
      if (self) self->SetEffectsVolume(v);
    });
  }
  // StopBGM clears the clip, so it comes before PlayBGM, which sets one again even when muted but
  // does not play it.
  if (mute) StopBGM();
  PlayBGM(MusicName::BGMName0);
}

void SoundManager::PlayBGM(const std::string& name) {
  if (!musicAudioCSource) return;
  if (auto clip = loadClip(ResDir + name))
    musicAudioCSource->clip = clip;
  else
    tx::Log::error("路径存在错误");
  // The saved volume is read again here, so a level given to SetBGMVolume lasts only until the
  // next named start when settings exist.
  musicAudioCSource->volume = SetManager::Instance ? SetManager::Instance->MusicVolume() : musicAudioCSource->volume;
  if (!mute) musicAudioCSource->play();
}

void SoundManager::PlayBGM() {
  if (!musicAudioCSource || !musicAudioCSource->clip) return;
  if (mute)
    musicAudioCSource->stop();
  else
    musicAudioCSource->play();
}

void SoundManager::StopBGM() {
  if (!musicAudioCSource) return;
  musicAudioCSource->clip = nullptr;
  musicAudioCSource->stop();
}

bool SoundManager::isBGMPlaying() const { return musicAudioCSource && musicAudioCSource->isPlaying(); }

float SoundManager::BGMVolume() const { return musicAudioCSource ? musicAudioCSource->volume : 0.0f; }

void SoundManager::SetBGMVolume(float v) {
  if (musicAudioCSource) musicAudioCSource->volume = v;
}

void SoundManager::SetEffectsVolume(float v) {
  if (btnAudioSource) btnAudioSource->volume = v;
  if (soundAudioSource) soundAudioSource->volume = v;
}

void SoundManager::PlayAudio(const std::string& name) {
  if (mute || !btnAudioSource) return;
  auto clip = loadClip(ResDir + name);
  if (!clip) {
    tx::Log::error("路径存在错误");
    return;
  }
  // One source serves these effects, so a new sound ends the one before it.
  btnAudioSource->stop();
  btnAudioSource->clip = clip;
  btnAudioSource->play();
}

void SoundManager::PlayAudio(const std::string& naem, float waitTime) {
  startRoutine(delayedPlay(this, naem, waitTime));
}

void SoundManager::PlayAudioUninterrupted(const std::string& name, bool) {
  // A request made while the source is busy is dropped, not queued, and no clip is loaded for it.
  if (mute || !soundAudioSource || soundAudioSource->isPlaying()) return;
  auto clip = loadClip(ResDir + name);
  if (!clip) {
    tx::Log::error(name + "__路径存在错误");
    return;
  }
  soundAudioSource->clip = clip;
  soundAudioSource->play();
}

void SoundManager::SetMute(bool v) {
  mute = v;
  SaveStore::SetBool(STR_MUTE, v);
  if (v) StopBGM();
}

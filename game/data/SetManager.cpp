/*
 * Changes a setting and then passes it on: mute to the listed audio sources, language to the text
 * tables and registered texts, volumes to the event listeners, which therefore run after the new
 * value is stored.
 */
#include "game/data/SetManager.h"

#include "engine/audio/AudioSource.h"
#include "game/data/TextLuangerManager.h"

SetManager::SetManager() { Instance = this; }

SetManager::~SetManager() {
  // A newer manager may have taken over Instance; its pointer must survive this one's end.
  if (Instance == this) Instance = nullptr;
}

void SetManager::SetSoundMute(bool v) {
  set.SetMute(v);
  SetMetu(v);
}

void SetManager::SetMetu(bool b) {
  for (auto& src : audioList)
    if (src) src->mute = b;
  set.SetMute(b);
}

void SetManager::SetLanguage(int v) {
  set.SetLanguage(v);
  TextLuangerManager::ChangeLuanage(static_cast<LanguageType>(v));
}

void SetManager::SetMusicVolume(float v) {
  set.SetMusicVolume(v);
  MusicVolumeChanged.invoke(v);
}

void SetManager::SetSoundVolume(float v) {
  set.SetSoundVolume(v);
  SoundVolumeChanged.invoke(v);
}

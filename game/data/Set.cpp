/*
 * Keeps the player's settings in memory and in the preference store. The constructor reads each
 * key with a default; after that the getters answer from the fields, and a setter changes field
 * and key together. The two switches go through SaveStore, which stores them as text, so reading
 * them as numbers would not match.
 */
#include "game/data/Set.h"

#include "engine/prefs/PrefStore.h"
#include "game/data/SaveStore.h"
#include "game/data/TextLuangerManager.h"

namespace {
tx::PrefStore& prefs() { return tx::PrefStore::get(); }
}  // namespace

Set::Set() {
  mute = SaveStore::GetBool(STR_MUTE, false);
  blur = SaveStore::GetBool(STR_BLUR, true);
  controlType = prefs().getInt(STR_CONTROL, 0);
  cameraPoint = prefs().getInt(STR_CAMERA, 0);
  language = prefs().getInt(STR_LANGUAGE, kDefaultLanguage);
  musicVolume = prefs().getFloat(STR_MUSIC_VOLUME, 0.5f);
  soundVolume = prefs().getFloat(STR_SOUND_VOLUME, 1.0f);
}

void Set::PickFirstLanguage(std::string_view desktopLanguage) {
  // Writes only the store: a Set built earlier keeps its old language, so this has to run before
  // construction to take effect.
  if (prefs().hasKey(STR_LANGUAGE)) return;
  auto lt = LanguageForCode(desktopLanguage);
  prefs().setInt(STR_LANGUAGE, lt ? static_cast<int>(*lt) : kDefaultLanguage);
}

void Set::SetMute(bool v) { SaveStore::SetBool(STR_MUTE, mute = v); }
void Set::SetBlur(bool v) { SaveStore::SetBool(STR_BLUR, blur = v); }
void Set::SetControlType(int v) { prefs().setInt(STR_CONTROL, controlType = v); }
void Set::SetCameraPoint(int v) { prefs().setInt(STR_CAMERA, cameraPoint = v); }
void Set::SetLanguage(int v) { prefs().setInt(STR_LANGUAGE, language = v); }
void Set::SetMusicVolume(float v) { prefs().setFloat(STR_MUSIC_VOLUME, musicVolume = v); }
void Set::SetSoundVolume(float v) { prefs().setFloat(STR_SOUND_VOLUME, soundVolume = v); }

/*
 * Declares the clip names and the component that plays them. Callers pass a MusicName constant,
 * which is appended to ResDir to form the resource path: "Sound/" and "voice/perfect" give
 * "Sound/voice/perfect". Music, interrupting effects and uninterrupted effects each have their own
 * source, so a button click never stops the music.
 */
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class AudioSource;
}

// Clip names of the game.
struct MusicName {
  static constexpr const char* BGMName0 = "BGM0";
  static constexpr const char* begin = "begin";
  static constexpr const char* unlock = "unlock";
  static constexpr const char* click = "click";
  static constexpr const char* ClockTicking = "ClockTicking";
  static constexpr const char* open = "open";
  static constexpr const char* lottery = "lottery";
  static constexpr const char* start = "start";
  static constexpr const char* car = "car";
  static constexpr const char* eat = "eat";
  static constexpr const char* smallnos = "smallnos";
  static constexpr const char* bignos = "bignos";
  static constexpr const char* paint = "paint";
  static constexpr const char* upgrade = "upgrade";
  static constexpr const char* go1 = "go1";
  static constexpr const char* go4 = "go4";
  static constexpr const char* wrong = "wrong";
  static constexpr const char* lucky = "lucky";
  static constexpr const char* result = "result";
  static constexpr const char* count = "count";
  static constexpr const char* engine = "engine";
  static constexpr const char* timeout = "timeout";
  static constexpr const char* racerout = "racerout";
  static constexpr const char* reward = "reward";
  static constexpr const char* confirm = "confirm";
  static constexpr const char* fail = "fail";
  static constexpr const char* Horn0 = "Horn0";
  static constexpr const char* Horn1 = "Horn1";
  static constexpr const char* gogogo = "voice/gogogo";
  static constexpr const char* perfect = "voice/perfect";
  static constexpr const char* voice_hey = "voice/voice_hey";
  static constexpr const char* voice_uoh = "voice/voice_uoh";
  static constexpr const char* voice_ola = "voice/voice_ola";
  static constexpr const char* voice_wow = "voice/voice_wow";
  static constexpr const char* voice_yaho = "voice/voice_yaho";
  static constexpr const char* voice_yahaho = "voice/voice_yahaho";
  static constexpr const char* voice_yeah = "voice/voice_yeah";
};

// Background music and sound effects by name, on the application root for the whole run.
class SoundManager : public tx::Component {
  TX_COMPONENT(SoundManager)
 public:
  // Set by Init, so it is empty until then and callers must test it.
  static inline tx::Ref<SoundManager> Instance;
  static constexpr const char* STR_MUTE = "Mute";

  std::string ResDir = "Sound/";

  void Init();
  void PlayBGM(const std::string& name);
  // Resumes or restarts the clip already set, or stops it when muted. It does nothing without a
  // clip.
  void PlayBGM();
  // Drops the clip as well as stopping, so the next start has to name one.
  void StopBGM();
  bool isBGMPlaying() const;
  float BGMVolume() const;
  void SetBGMVolume(float v);
  // Volume of both effect sources.
  void SetEffectsVolume(float v);
  void PlayAudio(const std::string& name);
  // Plays after waitTime seconds. Mute is tested when the wait ends, not when the call is made.
  void PlayAudio(const std::string& naem, float waitTime);
  // The second argument has no effect on the result.
  void PlayAudioUninterrupted(const std::string& name, bool retu = false);
  bool Mute() const { return mute; }
  // Saves the flag under STR_MUTE. Muting stops the music, while unmuting starts nothing: the
  // caller has to call PlayBGM with a name.
  void SetMute(bool v);

  tx::AudioSource* musicSource() const { return musicAudioCSource.get(); }
  tx::AudioSource* buttonSource() const { return btnAudioSource.get(); }
  tx::AudioSource* uninterruptedSource() const { return soundAudioSource.get(); }

 private:
  bool mute = false;
  // These are empty until Init adds the sources.
  tx::Ref<tx::AudioSource> musicAudioCSource;
  tx::Ref<tx::AudioSource> btnAudioSource;
  tx::Ref<tx::AudioSource> soundAudioSource;
};

#pragma once
#include <string_view>

// The player's settings; every setter writes its key at once.
class Set {
 public:
  static constexpr const char* STR_MUTE = "Mute";
  static constexpr const char* STR_BLUR = "STR_BLUR";
  static constexpr const char* STR_CONTROL = "STR_CONTROL";
  static constexpr const char* STR_CAMERA = "STR_CAMERA";
  static constexpr const char* STR_MUSIC_VOLUME = "STR_MUSIC_VOLUME";
  static constexpr const char* STR_SOUND_VOLUME = "STR_SOUND_VOLUME";
  static constexpr const char* STR_LANGUAGE = "STR_LANGUAGE";

  Set();

  // On the first start (no language stored yet) stores the language of the desktop, given as its
  // ISO 639 code ("fr"), when the text tables have it, else the default; a stored choice stays.
  static void PickFirstLanguage(std::string_view desktopLanguage);

  bool Mute() const { return mute; }
  void SetMute(bool v);
  bool Blur() const { return blur; }
  void SetBlur(bool v);
  int ControlType() const { return controlType; }
  void SetControlType(int v);
  int CameraPoint() const { return cameraPoint; }
  void SetCameraPoint(int v);
  int Language() const { return language; }
  void SetLanguage(int v);
  float MusicVolume() const { return musicVolume; }
  void SetMusicVolume(float v);
  float SoundVolume() const { return soundVolume; }
  void SetSoundVolume(float v);

 private:
  bool mute = false;
  bool blur = true;
  int controlType = 0;
  int cameraPoint = 0;
  static constexpr int kDefaultLanguage = 1;  // Chinese

  int language = kDefaultLanguage;
  float musicVolume = 0.5f;
  float soundVolume = 1.0f;
};

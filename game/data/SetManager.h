#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Event.h"
#include "game/data/Set.h"

namespace tx {
class AudioSource;
}

// The settings facade: the settings and pause screens change the player's settings through it,
// the race, the camera and the sound service read them.
class SetManager {
 public:
  static inline SetManager* Instance = nullptr;

  SetManager();
  ~SetManager();

  Set set;
  std::vector<tx::Ref<tx::AudioSource>> audioList;  // sources that follow the mute switch

  bool SoundMute() const { return set.Mute(); }
  void SetSoundMute(bool v);
  void SetMetu(bool b);
  bool Blur() const { return set.Blur(); }
  void SetBlur(bool v) { set.SetBlur(v); }
  int ControlType() const { return set.ControlType(); }
  void SetControlType(int v) { set.SetControlType(v); }
  int CameraType() const { return set.CameraPoint(); }
  void SetCameraType(int v) { set.SetCameraPoint(v); }
  int Language() const { return set.Language(); }
  void SetLanguage(int v);
  float MusicVolume() const { return set.MusicVolume(); }
  void SetMusicVolume(float v);
  float SoundVolume() const { return set.SoundVolume(); }
  void SetSoundVolume(float v);

  // Told after each volume change; the sound service listens.
  tx::Event<float> MusicVolumeChanged;
  tx::Event<float> SoundVolumeChanged;
};

#pragma once
#include <memory>
#include <string>

namespace tx {
class AudioClip;
class AudioSource;
class SceneObject;
}  // namespace tx

// Sound sources of the cars: each one a child object under the owner's "All Audio Sources".
class Zelk_CreateAudioSource {
 public:
  // A child named audioName at the owner's pose with a source playing audioClip. Volume is the sound-volume
  // setting times volume; the source is positional when either distance is non-zero and flat otherwise.
  // With destroyAfterFinished the object goes once the clip has played (at once when there is no clip).
  static tx::AudioSource* NewAudioSource(tx::SceneObject& go, const std::string& audioName, float minDistance,
                                         float maxDistance, float volume,
                                         const std::shared_ptr<tx::AudioClip>& audioClip, bool loop,
                                         bool playNow, bool destroyAfterFinished);

  // The sound-volume setting, 1 without a settings manager.
  static float SoundVolume();
};

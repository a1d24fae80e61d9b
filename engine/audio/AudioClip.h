#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/assets/Asset.h"

namespace tx {

class ResourceStore;

// Decoded sound: interleaved 16-bit PCM, mono or stereo. Clips are shared between sources and never
// change once made.
class AudioClip : public Asset {
 public:
  // Throws AssetError for a channel count other than 1 or 2, a sample rate outside 1000..384000 Hz,
  // or a sample count that is not a whole number of frames.
  AudioClip(std::vector<int16_t> samples, int channels, int sampleRate);

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
  // Seconds at pitch 1.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return static_cast<double>(frames()) / sampleRate_; }
  const std::vector<int16_t>& samples() const { return samples_; }

  // RIFF/WAVE with PCM 8 or 16 bit (plain or extensible header). Throws AssetError saying what is wrong.
  static std::shared_ptr<AudioClip> fromWav(std::span<const uint8_t> bytes);
  static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file);
  // Ogg Vorbis through libvorbisfile. Throws AssetError saying what is wrong.
  static std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file);

 private:
  std::vector<int16_t> samples_;
  int channels_;
  int sampleRate_;
};

// Teaches the store to load ".ogg" and ".wav" files as clips (Ogg is tried first for a name that has both).
void registerAudioLoaders(ResourceStore& store);

}  // namespace tx

#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace tx {

class ResourceStore;

// Sound as interleaved 16-bit PCM, mono or stereo. Clips are shared between sources and never change
// once made. A clip from an Ogg file knows its format and length from the file's header and decodes
// its samples on first use (a headless run never decodes one).
class AudioClip : public Asset {
 public:
  // Throws AssetError for a channel count other than 1 or 2, a sample rate outside 1000..384000 Hz,
  // or a sample count that is not a whole number of frames.
  AudioClip(std::vector<int16_t> samples, int channels, int sampleRate);
  // Decoded on first use by `decode`, which gives the interleaved samples (or throws). `frames` is the
  // length the header promises; the decoded sound is fitted to it. `source` names the file in errors.
  using Decoder = std::function<std::vector<int16_t>()>;
  AudioClip(int channels, int sampleRate, size_t frames, Decoder decode, std::string source);

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  size_t frames() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return static_cast<double>(frames()) / sampleRate_; }
  // Decodes on the first call. A file that turns out not to decode is logged as an error naming it
  // (once) and the clip is silence of its length.
  const std::vector<int16_t>& samples() const;
  bool decoded() const { return decoded_.load(std::memory_order_acquire); }

  // RIFF/WAVE with PCM 8 or 16 bit (plain or extensible header). Throws AssetError saying what is wrong.
  static std::shared_ptr<AudioClip> fromWav(std::span<const uint8_t> bytes);
  static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file);
  // Ogg Vorbis through libvorbisfile: the header is read now (throws AssetError saying what is wrong),
  // the samples on first use.
  static std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file);

 private:
  void check() const;

  int channels_;
  int sampleRate_;
  size_t frames_;
  mutable Decoder decode_;  // dropped once used
  std::string source_;
  mutable std::once_flag decodeOnce_;
  mutable std::atomic<bool> decoded_{false};
  mutable std::vector<int16_t> samples_;
};

// Teaches the store to load ".ogg" and ".wav" files as clips (Ogg is tried first for a name that has both).
void registerAudioLoaders(ResourceStore& store);

}  // namespace tx

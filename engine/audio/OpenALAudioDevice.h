#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioDevice.h"

namespace tx {

// Keeps OpenAL Soft's and ALSA's own error lines out of the terminal (without a sound device they print
// nine lines before the game's one warning): sets ALSOFT_LOGLEVEL to 0 and gives the ALSA library a
// silent error handler. Does nothing when ALSOFT_LOGLEVEL is already set, so a developer who asks
// OpenAL for its log gets ALSA's too. Runs once, before the first device opens (open calls it).
void quietSoundLibraries();

// Sound through OpenAL Soft: one OpenAL source per enabled AudioSource, one buffer per clip (uploaded
// on first use, freed once the clip is gone). Stereo clips are heard as they are; only mono clips are
// placed in 3D, as OpenAL does.
class OpenALAudioDevice : public AudioDevice {
 public:
  OpenALAudioDevice();
  ~OpenALAudioDevice() override;
  OpenALAudioDevice(const OpenALAudioDevice&) = delete;
  OpenALAudioDevice& operator=(const OpenALAudioDevice&) = delete;

  // Opens the default output; false with the reason in `error` when there is none.
  bool open(std::string& error);
  bool isOpen() const;
  std::string deviceName() const;

  const char* name() const override { return "openal"; }
  void setListener(const ListenerParams& listener) override;
  void sync(const AudioSource& source, const VoiceParams& voice) override;
  void endFrame() override;
  void release(const AudioSource& source) override;
  void releaseAll() override;

  size_t voiceCount() const;
  size_t bufferCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tx

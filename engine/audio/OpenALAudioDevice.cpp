/*
 * Turns each frame's voice parameters into OpenAL calls. After open() succeeds, sync() creates an
 * OpenAL source the first time a voice is heard, refreshes its settings every frame, and restarts
 * it only when the play id or clip changes. Buffers are cached per clip and shared by voices,
 * while endFrame() frees those whose clip has gone. A buffer must be detached from its sources
 * before it is deleted, and the context must outlive both.
 */
#include "engine/audio/OpenALAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace tx {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietSoundLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  // Someone who set OpenAL's log level is looking into the sound: let both libraries speak.
  if (std::getenv("ALSOFT_LOGLEVEL")) return;
  // The last argument 0 means an existing value is not overwritten.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // OpenAL Soft loads libasound itself; this opens the same library, whose error handler is process-wide.
  // The library stays loaded: the handler must outlive every call into it.
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(&ignoreAlsaError);
  }
}

struct OpenALAudioDevice::Impl {
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;  // a new clip at a freed clip's address must not reuse its buffer
    ALuint id = 0;
  };
  struct Voice {
    ALuint source = 0;
    uint64_t failedPlayId = 0;  // OpenAL had no source left for this play; the next play tries again
    uint64_t playId = 0;
    // Used only to compare identity and never dereferenced, since the clip may already be gone.
    const AudioClip* clip = nullptr;
    VoiceParams::State state = VoiceParams::State::Stopped;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unordered_map<const AudioClip*, Buffer> buffers;
  std::unordered_map<const AudioSource*, Voice> voices;
  bool warnedNoSources = false;

  // Returns the cached buffer or uploads the clip, and gives 0 on failure. Failures are not
  // cached, so a later play tries the upload again.
  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      if (!it->second.clip.expired()) return it->second.id;
      deleteBuffer(it->first, it->second.id);
      buffers.erase(it);
    }
    // OpenAL keeps an error until it is read; clearing it here makes the check below speak for
    // alGenBuffers alone.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
      Log::error("audio: no OpenAL buffer for clip '" + clip->name + "'");
      return 0;
    }
    // This may be the clip's first use, in which case the whole file is decoded here, within the
    // frame.
    const auto& pcm = clip->samples();
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
    alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      Log::error("audio: OpenAL refused the samples of clip '" + clip->name + "'");
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  // Keeps the OpenAL source for later plays but frees its buffer. Real play ids start at 1, so
  // resetting to 0 makes the next audible sync() take the restart path.
  void detach(Voice& v) {
    if (v.source) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
    }
    v.state = VoiceParams::State::Stopped;
    v.clip = nullptr;
    v.playId = 0;
  }

  // OpenAL refuses to delete a buffer that is still attached to a source, so the voices using it
  // are detached first. The map entry is left for the caller to erase.
  void deleteBuffer(const AudioClip* key, ALuint id) {
    for (auto& [src, v] : voices)
      if (v.clip == key) detach(v);
    alDeleteBuffers(1, &id);
  }

  void deleteVoice(Voice& v) {
    if (!v.source) return;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    v.source = 0;
  }
};

OpenALAudioDevice::OpenALAudioDevice() : impl_(std::make_unique<Impl>()) {}

OpenALAudioDevice::~OpenALAudioDevice() {
  if (!isOpen()) return;
  // Sources and buffers are deleted while the context is still current; then the context is
  // released and destroyed before its device is closed.
  releaseAll();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

bool OpenALAudioDevice::open(std::string& error) {
  if (isOpen()) return true;
  quietSoundLibraries();
  impl_->device = alcOpenDevice(nullptr);
  if (!impl_->device) {
    error = "cannot open the default audio output";
    return false;
  }
  impl_->context = alcCreateContext(impl_->device, nullptr);
  if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
    error = "cannot create an OpenAL context";
    if (impl_->context) alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
    // Both pointers return to null so that isOpen() reports false, the destructor skips teardown
    // and open() can be tried again.
    impl_->context = nullptr;
    impl_->device = nullptr;
    return false;
  }
  // Full volume up to the source's minimum distance, then 1/d, flat beyond its maximum distance.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alGetError();
  return true;
}

bool OpenALAudioDevice::isOpen() const { return impl_->context != nullptr; }

std::string OpenALAudioDevice::deviceName() const {
  if (!impl_->device) return {};
  const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

void OpenALAudioDevice::setListener(const ListenerParams& l) {
  if (!isOpen()) return;
  // The scene is left-handed (z forward), OpenAL right-handed: mirror z.
  const ALfloat orientation[6] = {l.forward.x, l.forward.y, -l.forward.z, l.up.x, l.up.y, -l.up.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
}

void OpenALAudioDevice::sync(const AudioSource& key, const VoiceParams& p) {
  if (!isOpen()) return;
  Impl::Voice& v = impl_->voices[&key];
  if (!v.source) {
    // A source that has not been heard yet takes up no OpenAL source, and a play that failed to
    // get one is not retried every frame.
    if (p.state == VoiceParams::State::Stopped || v.failedPlayId == p.playId) return;
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      v.source = 0;
      v.failedPlayId = p.playId;
      if (!impl_->warnedNoSources)
        Log::warning("audio: OpenAL has no more sources; some sounds are not heard");
      impl_->warnedNoSources = true;
      return;
    }
  }
  const ALuint s = v.source;

  // The stored state makes the detach happen once, not in every frame the source stays stopped.
  if (p.state == VoiceParams::State::Stopped) {
    if (v.state != VoiceParams::State::Stopped) impl_->detach(v);
    return;
  }

  alSourcef(s, AL_GAIN, p.gain);
  alSourcef(s, AL_PITCH, p.pitch);
  alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
  alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
  // A rolloff of 0 switches distance fading off. With 1, a minimum distance of 2 and a listener 8
  // away, the gain factor is 2 / (2 + (8 - 2)) = 0.25.
  alSourcef(s, AL_ROLLOFF_FACTOR, p.positional ? 1.0f : 0.0f);
  if (p.positional) {
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
  } else {
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }

  // While neither changes, OpenAL runs on by itself and p.time is not applied.
  if (v.playId != p.playId || v.clip != p.clip.get()) {
    // Started again, seeked or given another clip: restart the OpenAL source at the clock's position.
    alSourceStop(s);
    const ALuint buffer = impl_->bufferFor(p.clip);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    // Recorded after bufferFor(), which may detach this very voice while dropping a stale buffer
    // and would wipe these fields. They are set even without a buffer, so a failed upload is not
    // repeated each frame.
    v.playId = p.playId;
    v.clip = p.clip.get();
    v.state = p.state;
    if (!buffer) return;
    alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(p.time));
    alSourcePlay(s);
    // Pausing acts only on a playing source, so a voice that begins paused is started first; a
    // later alSourcePlay then resumes from the offset.
    if (p.state == VoiceParams::State::Paused) alSourcePause(s);
  } else if (v.state != p.state) {
    if (p.state == VoiceParams::State::Paused)
      alSourcePause(s);
    else
      alSourcePlay(s);
    v.state = p.state;
  }
}

void OpenALAudioDevice::endFrame() {
  if (!isOpen()) return;
  for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
    if (it->second.clip.expired()) {
      impl_->deleteBuffer(it->first, it->second.id);
      // erase() returns the next entry, which keeps the loop valid while it removes.
      it = impl_->buffers.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenALAudioDevice::release(const AudioSource& key) {
  auto it = impl_->voices.find(&key);
  if (it == impl_->voices.end()) return;
  if (isOpen()) impl_->deleteVoice(it->second);
  impl_->voices.erase(it);
}

void OpenALAudioDevice::releaseAll() {
  if (isOpen()) {
    // Voices go first, because buffers still attached to them could not be deleted.
    for (auto& [key, v] : impl_->voices) impl_->deleteVoice(v);
    for (auto& [key, b] : impl_->buffers) alDeleteBuffers(1, &b.id);
  }
  impl_->voices.clear();
  impl_->buffers.clear();
}

size_t OpenALAudioDevice::voiceCount() const {
  size_t n = 0;
  // Entries without an OpenAL source, such as those never played, are not counted.
  for (auto& [key, v] : impl_->voices) n += v.source != 0;
  return n;
}

size_t OpenALAudioDevice::bufferCount() const { return impl_->buffers.size(); }

}  // namespace tx

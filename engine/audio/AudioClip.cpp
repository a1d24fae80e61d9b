/*
 * Loads WAV and Ogg Vorbis files into clips of interleaved 16-bit samples, mono or stereo. A WAV
 * is checked and converted in full at load time. An Ogg file with a known length is only opened
 * for its format and frame count; its clip keeps a decoder that the first `samples()` call runs
 * once, reopening the file. Load failures throw `AssetError`, whereas a failure in that later
 * decode is logged and leaves silence of the announced length. `registerAudioLoaders` connects
 * both paths to the store.
 */
#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace tx {

namespace {

// Accepted sample rates in Hz, both ends included, shared by the constructors, the WAV parser and
// the Ogg opener.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// Reads little-endian fields byte by byte, so neither alignment nor the host's byte order matters:
// 0x44 0xAC gives 0xAC44, or 44100. The caller must have checked that the bytes exist.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Marked noreturn so that `fromWav` can end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& what) { throw AssetError("WAV: " + what); }

// Chunk names come straight from the file, so bytes outside printable ASCII become '?' before they
// enter an error text.
std::string chunkName(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(p[i]);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// The KSDATAFORMAT_SUBTYPE_PCM tail shared by every extensible PCM header.
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::vector<uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError("cannot open file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw AssetError("read error");
  return bytes;
}

}  // namespace

// Takes samples that are already decoded. The flag set at the end makes `samples()` return them
// without looking for a decoder.
AudioClip::AudioClip(std::vector<int16_t> samples, int channels, int sampleRate)
    : channels_(channels), sampleRate_(sampleRate), frames_(0), samples_(std::move(samples)) {
  // Must run before the division below: a channel count of 0 would divide by zero. Six stereo
  // samples then make 3 frames.
  check();
  if (samples_.size() % static_cast<size_t>(channels_) != 0)
    throw AssetError("sample count is not a whole number of frames");
  frames_ = samples_.size() / static_cast<size_t>(channels_);
  decoded_ = true;
}

// Takes the frame count on the caller's word; `samples()` later fits the decoded data to it.
// `source` only labels the log line if decoding fails.
AudioClip::AudioClip(int channels, int sampleRate, size_t frames, Decoder decode, std::string source)
    : channels_(channels), sampleRate_(sampleRate), frames_(frames), decode_(std::move(decode)),
      source_(std::move(source)) {
  check();
  if (!decode_) throw AssetError("no decoder");
}

void AudioClip::check() const {
  if (channels_ != 1 && channels_ != 2)
    throw AssetError("unsupported channel count " + std::to_string(channels_) + " (mono or stereo only)");
  if (sampleRate_ < kMinRate || sampleRate_ > kMaxRate)
    throw AssetError("unsupported sample rate " + std::to_string(sampleRate_) + " Hz");
}

// The first caller decodes while other threads wait in `call_once`; later calls take the early
// return. Whatever the decoder delivers is fitted to the frame count: for 1000 stereo frames, 1900
// samples gain 100 zeros and 2100 lose the last 100.
const std::vector<int16_t>& AudioClip::samples() const {
  if (decoded()) return samples_;
  std::call_once(decodeOnce_, [this] {
    try {
      samples_ = decode_();
    } catch (const std::exception& e) {
      // Caught here because an exception leaving `call_once` would leave it unfinished, and every
      // later call would try the decode again. The resize below fills the cleared vector with
      // zeros.
      Log::error(source_ + ": " + e.what() + "; the clip plays as silence");
      samples_.clear();
    }
    // Sources were timed by the header's length: the sound keeps to it.
    samples_.resize(frames_ * static_cast<size_t>(channels_), 0);
    decode_ = nullptr;  // the file may be closed and gone now
    // Stored last, with release order, so that a thread reading the flag with acquire order also
    // sees the finished samples.
    decoded_.store(true, std::memory_order_release);
  });
  return samples_;
}

// Walks the RIFF chunks until the first 'data' chunk, which ends the parse; chunks other than 'fmt
// ' and 'data' are skipped. The result owns its samples, so `bytes` need only live for the call.
std::shared_ptr<AudioClip> AudioClip::fromWav(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  const uint8_t* d = bytes.data();
  if (n < 12) fail("file too short for a RIFF header (" + std::to_string(n) + " bytes)");
  if (std::memcmp(d, "RIFF", 4) != 0) fail("not a RIFF file");
  if (std::memcmp(d + 8, "WAVE", 4) != 0) fail("RIFF file is not WAVE");
  // The size field leaves out the first 8 bytes. The sum is 64-bit because 0xFFFFFFFF + 8 would
  // wrap to 7 in 32 bits and pass the length test. Bytes after this end are ignored.
  const uint64_t riffEnd = 8ull + u32(d + 4);
  if (riffEnd > n)
    fail("truncated: header promises " + std::to_string(riffEnd) + " bytes, file has " + std::to_string(n));

  bool haveFormat = false;
  int channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (pos + 8 <= riffEnd) {
    const uint8_t* h = d + pos;
    const uint32_t size = u32(h + 4);
    const uint64_t bodyEnd = pos + 8ull + size;
    // Keeps every read of the chunk's `size` bytes inside the buffer; the code below relies on it.
    if (bodyEnd > riffEnd)
      fail("truncated '" + chunkName(h) + "' chunk: needs " + std::to_string(size) + " bytes, " +
           std::to_string(riffEnd - pos - 8) + " present");
    const uint8_t* body = h + 8;

    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) fail("'fmt ' chunk too short (" + std::to_string(size) + " bytes)");
      uint16_t format = u16(body);
      channels = u16(body + 2);
      rate = u32(body + 4);
      const uint32_t byteRate = u32(body + 8);
      blockAlign = u16(body + 12);
      bits = u16(body + 14);
      // An extensible header holds the real format code in the first two bytes of a 16-byte GUID
      // at offset 24. The other 14 bytes must match the PCM tail, and 26 + 14 gives the 40 bytes
      // required.
      if (format == 0xFFFE) {
        if (size < 40) fail("extensible 'fmt ' chunk too short (" + std::to_string(size) + " bytes)");
        if (std::memcmp(body + 26, kPcmGuidTail, sizeof kPcmGuidTail) != 0)
          fail("extensible format is not PCM");
        format = u16(body + 24);
      }
      if (format != 1) fail("unsupported encoding " + std::to_string(format) + " (PCM only)");
      if (channels != 1 && channels != 2) fail("unsupported channel count " + std::to_string(channels));
      if (bits != 8 && bits != 16)
        fail("unsupported sample size " + std::to_string(bits) + " bits (8 or 16)");
      if (rate < static_cast<uint32_t>(kMinRate) || rate > static_cast<uint32_t>(kMaxRate))
        fail("unsupported sample rate " + std::to_string(rate) + " Hz");
      // Stereo at 16 bits must give 2 * 16 / 8 = 4 bytes per frame. Passing this also means
      // `blockAlign` is not zero when the 'data' branch divides by it.
      if (blockAlign != channels * bits / 8)
        fail("block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
             " channel(s) of " + std::to_string(bits) + " bits");
      if (byteRate != rate * static_cast<uint32_t>(blockAlign))
        fail("byte rate " + std::to_string(byteRate) + " does not match the sample rate");
      haveFormat = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      // Before a 'fmt ' chunk, `bits` and `blockAlign` are still 0 and the divisions below would
      // fail.
      if (!haveFormat) fail("'data' chunk before the 'fmt ' chunk");
      if (size == 0) fail("no samples");
      if (size % static_cast<uint32_t>(blockAlign) != 0)
        fail("'data' size " + std::to_string(size) + " is not a whole number of " +
             std::to_string(blockAlign) + "-byte frames");
      // Counts samples over all channels, not frames: 8 bytes of 16-bit stereo are 4 samples, or 2
      // frames.
      std::vector<int16_t> samples(size / static_cast<uint32_t>(bits / 8));
      // The 8-bit branch widens to the 16-bit scale: 0 becomes -32768, 128 becomes 0 and 255
      // becomes 32512.
      if (bits == 16) {
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(u16(body + 2 * i));
      } else {
        // 8-bit WAV is unsigned around 128.
        for (size_t i = 0; i < samples.size(); ++i)
          samples[i] = static_cast<int16_t>((static_cast<int>(body[i]) - 128) * 256);
      }
      return std::make_shared<AudioClip>(std::move(samples), channels, static_cast<int>(rate));
    }
    // A 5-byte chunk at 12 has its body end at 25, so the next one starts at 26. The pad byte may
    // be absent after the last chunk, leaving `pos` one past the end.
    pos = bodyEnd + (size & 1u);  // chunks are padded to an even length
  }
  // Reached only when no 'data' chunk was found. One to seven leftover bytes are reported as a
  // cut-off header rather than as a missing chunk.
  if (pos < riffEnd && pos + 8 > riffEnd) fail("truncated chunk header at byte " + std::to_string(pos));
  fail(haveFormat ? "no 'data' chunk" : "no 'fmt ' chunk");
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file) {
  auto bytes = readFile(file);
  return fromWav(bytes);
}

namespace {

const char* vorbisError(long code) {
  switch (code) {
    case OV_EREAD:
      return "read error";
    case OV_ENOTVORBIS:
      return "not Ogg Vorbis data";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    case OV_EBADHEADER:
      return "invalid Vorbis header";
    case OV_EFAULT:
      return "decoder fault";
    case OV_EBADLINK:
      return "corrupt stream link";
    case OV_EINVAL:
      return "invalid stream";
    default:
      return "decoding failed";
  }
}

// Ties `ov_clear` to scope exit. `open` stays false until the open succeeds, so a failed one is
// not cleared here.
struct VorbisFile {
  OggVorbis_File vf{};
  bool open = false;
  ~VorbisFile() {
    if (open) ov_clear(&vf);
  }
};

}  // namespace

namespace {

// An open Ogg Vorbis file and its format.
struct OggStream {
  VorbisFile v;
  int channels = 0;
  long rate = 0;

  explicit OggStream(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) throw AssetError("cannot open file");
    // OV_CALLBACKS_DEFAULT closes the file with ov_clear; on a failed open the file stays ours.
    int rc = ov_open_callbacks(f, &v.vf, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (rc < 0) {
      std::fclose(f);
      throw AssetError(std::string("Ogg: ") + vorbisError(rc));
    }
    // Set before the checks below: if one throws, the destructor of the finished member `v` still
    // closes the file.
    v.open = true;
    vorbis_info* info = ov_info(&v.vf, -1);
    if (!info) throw AssetError("Ogg: no stream information");
    channels = info->channels;
    rate = info->rate;
    if (channels != 1 && channels != 2)
      throw AssetError("Ogg: unsupported channel count " + std::to_string(channels) + " (mono or stereo only)");
    if (rate < kMinRate || rate > kMaxRate)
      throw AssetError("Ogg: unsupported sample rate " + std::to_string(rate) + " Hz");
  }

  // Reads from the current position to the end, so it gives the whole clip only on a freshly
  // opened stream.
  std::vector<int16_t> decode() {
    std::vector<int16_t> samples;
    ogg_int64_t total = ov_pcm_total(&v.vf, -1);
    // The total only sizes the reservation; it can be negative when the length is unknown, and the
    // loop does not depend on it.
    if (total > 0) samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels));
    char buffer[16384];
    int section = 0;
    for (;;) {
      // Asks for little-endian (0), 16-bit (2), signed (1) samples, which the copy below takes
      // over as they are, so it expects a little-endian host. `got` counts bytes and may be less
      // than the buffer: 4096 bytes are 2048 samples.
      long got = ov_read(&v.vf, buffer, sizeof buffer, 0, 2, 1, &section);
      if (got == 0) break;
      if (got == OV_HOLE) continue;  // a gap in the data: the decoder resyncs
      if (got < 0) throw AssetError(std::string("Ogg: ") + vorbisError(got));
      vorbis_info* now = ov_info(&v.vf, section);
      // A chained file can switch format between sections, but a clip has one channel count and
      // one rate for all its samples.
      if (!now || now->channels != channels || now->rate != rate)
        throw AssetError("Ogg: chained streams with different formats");
      const size_t count = static_cast<size_t>(got) / 2;
      const size_t at = samples.size();
      samples.resize(at + count);
      std::memcpy(samples.data() + at, buffer, count * 2);
    }
    if (samples.empty()) throw AssetError("Ogg: no samples");
    if (samples.size() % static_cast<size_t>(channels) != 0) throw AssetError("Ogg: truncated last frame");
    return samples;
  }
};

}  // namespace

// The stream opened here is closed on return, so a clip waiting to be decoded holds no open file.
std::shared_ptr<AudioClip> AudioClip::loadOgg(const std::filesystem::path& file) {
  OggStream stream(file);
  const ogg_int64_t total = ov_pcm_total(&stream.v.vf, -1);
  if (total <= 0) {
    // No length in the header (or an empty stream): decode now to know it.
    return std::make_shared<AudioClip>(stream.decode(), stream.channels, static_cast<int>(stream.rate));
  }
  // Copied out because the decoder outlives `stream`; the lambda must capture values, not a
  // reference to it.
  const int channels = stream.channels;
  const long rate = stream.rate;
  return std::make_shared<AudioClip>(
      channels, static_cast<int>(rate), static_cast<size_t>(total),
      [file, channels, rate] {
        // Runs inside `samples()`, perhaps long after loading, so errors here end as a log line
        // and silence. The clip's format is already fixed and must match; a changed length is not
        // an error, as `samples()` pads or cuts.
        OggStream again(file);
        if (again.channels != channels || again.rate != rate)
          throw AssetError("Ogg: the file changed since it was loaded");
        return again.decode();
      },
      file.string());
}

// The order counts: the store tries extensions as registered, so when a folder holds both files
// for a name, the .ogg wins over the .wav.
void registerAudioLoaders(ResourceStore& store) {
  store.registerLoader(".ogg",
                       [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Asset> {
                         return AudioClip::loadOgg(file);
                       });
  store.registerLoader(".wav",
                       [](const std::filesystem::path& file, const std::string&) -> std::shared_ptr<Asset> {
                         return AudioClip::loadWav(file);
                       });
}

}  // namespace tx

/*
 * Tests decoding of WAV and Ogg clips, first directly and then through the resource store. WAV
 * input is assembled in memory, byte by byte where a fault is wanted, and is decoded at once, so a
 * bad file throws. Ogg input is a recorded tone stored beside the tests; loading it reads the
 * header for the length, and the samples are decoded at their first use. A failure at that late
 * point can no longer refuse the load, so it is logged and replaced with silence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/WavBytes.h"

namespace fs = std::filesystem;
using tx::AudioClip;

namespace {

// Derived from the path this source had when it was compiled, so the data folder must still be
// there when the tests run.
const fs::path kData = fs::path(__FILE__).parent_path() / "data";

// Returns interleaved samples. Channels after the first carry the inverted tone, so swapped or
// mixed channels show up in a comparison. The peak of 12000 leaves room in 16 bits, and negating
// it cannot overflow.
std::vector<int16_t> sine(double seconds, int rate, double hz, int channels = 1) {
  // Rounding keeps a product that lands just below a whole number from losing a frame; 0.5 s at
  // 22050 Hz gives 11025.
  const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) out.push_back(c == 0 ? v : static_cast<int16_t>(-v));
  }
  return out;
}

// Upward zero crossings per second of the first channel: the tone's frequency.
double frequency(const AudioClip& clip) {
  const auto& s = clip.samples();
  int crossings = 0;
  // Starts at the second frame and steps by the channel count, so each comparison is between
  // neighbouring samples of the first channel. A clip of one frame gives no crossings.
  for (size_t i = clip.channels(); i < s.size(); i += clip.channels())
    if (s[i - clip.channels()] < 0 && s[i] >= 0) ++crossings;
  return crossings / clip.lengthSeconds();
}

// A folder that lives as long as the object. Its name depends on the process id alone, so one
// process may hold just one at a time: a second would wipe the first one's files.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("tx_audio_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_ / "Sound");
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // Replaces a file that already exists. The parent folder must exist too; the constructor makes
  // Sound. The stream closes on return, so the bytes can be read straight afterwards.
  void write(const fs::path& rel, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_ / rel, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  fs::path path_;
};

}  // namespace

TEST(WavDecode, SineMono16RoundTrips) {
  auto samples = sine(0.5, 22050, 440);
  auto clip = AudioClip::fromWav(wavtest::wav16(samples, 1, 22050));
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->frames(), 11025u);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->samples(), samples);
}

TEST(WavDecode, EightBitStereoExtensibleAndPaddedChunks) {
  // 8-bit unsigned stereo behind an odd-sized LIST chunk (with its pad byte), 16-bit in an extensible header.
  wavtest::Format f8;
  f8.channels = 2;
  f8.bits = 8;
  f8.rate = 8000;
  // The three LIST bytes are followed by a pad byte. A reader that skips three instead of four
  // would look for the next chunk one byte too early.
  auto eight = wavtest::riff({wavtest::chunk("LIST", {'a', 'b', 'c'}), wavtest::fmtChunk(f8),
                              wavtest::chunk("data", {0, 255, 128, 192})});
  auto clip = AudioClip::fromWav(eight);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frames(), 2u);
  // Unsigned 8-bit values are centred on 128 and scaled by 256: 0 becomes -32768, 255 becomes 127
  // * 256 = 32512, 128 becomes 0 and 192 becomes 64 * 256 = 16384.
  EXPECT_EQ(clip->samples(), (std::vector<int16_t>{-32768, 32512, 0, 16384}));

  wavtest::Format fx;
  fx.extensible = true;
  fx.channels = 2;
  auto samples = sine(0.1, 22050, 1000, 2);
  auto ext = AudioClip::fromWav(
      wavtest::riff({wavtest::fmtChunk(fx), wavtest::chunk("data", wavtest::pcm16(samples))}));
  EXPECT_EQ(ext->samples(), samples);
  // The tone starts at zero, which is not counted as a crossing, so 100 periods in 0.1 s give 99
  // crossings and 990 Hz. The tolerance has to cover that.
  EXPECT_NEAR(frequency(*ext), 1000.0, 20.0);
}

TEST(WavDecode, BrokenFilesAreRejectedWithTheReason) {
  const auto good = wavtest::wav16(sine(0.1, 8000, 300), 1, 8000);
  // Applies one edit to an otherwise valid format and adds 64 zero bytes of data, so the edited
  // field is the reason for the refusal.
  auto withFormat = [](auto edit) {
    wavtest::Format f;
    edit(f);
    return wavtest::riff({wavtest::fmtChunk(f), wavtest::chunk("data", std::vector<uint8_t>(64, 0))});
  };
  auto cut = good;
  // The size in the RIFF header stays as it was, so it now promises 100 bytes more than there are.
  cut.resize(good.size() - 100);
  auto longData = good;  // the data chunk claims more than the RIFF size leaves
  // Bytes 40 to 43 hold the data size, low byte first. Setting the lower two makes it 65535, while
  // the clip has 800 frames, or 1600 bytes.
  longData[40] = 0xFF;
  longData[41] = 0xFF;
  auto badAlign = good;
  badAlign[32] = 3;  // block align 3 for mono 16-bit

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // The reason is a fragment looked for in the message, not the whole text. In the last case three
  // data bytes cannot be divided into whole 16-bit frames.
  const std::vector<Case> cases = {
      {"empty", {}, "too short"},
      {"not riff", std::vector<uint8_t>(good.size(), 'x'), "not a RIFF file"},
      {"not wave",
       [&] {
         auto b = good;
         b[8] = 'A';
         return b;
       }(),
       "not WAVE"},
      {"cut short", cut, "truncated"},
      {"data past end", longData, "truncated 'data' chunk"},
      {"24 bit", withFormat([](auto& f) { f.bits = 24; }), "unsupported sample size 24"},
      {"float", withFormat([](auto& f) {
         f.encoding = 3;
         f.bits = 32;
       }),
       "unsupported"},
      {"3 channels", withFormat([](auto& f) { f.channels = 3; }), "channel count 3"},
      {"block align", badAlign, "block size"},
      {"data first", wavtest::riff({wavtest::chunk("data", {0, 0}), wavtest::fmtChunk({})}),
       "before the 'fmt '"},
      {"no data", wavtest::riff({wavtest::fmtChunk({})}), "no 'data' chunk"},
      {"no samples", wavtest::riff({wavtest::fmtChunk({}), wavtest::chunk("data", {})}), "no samples"},
      {"half frame", wavtest::riff({wavtest::fmtChunk({}), wavtest::chunk("data", {1, 2, 3})}),
       "whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      AudioClip::fromWav(c.bytes);
      // Reached when the bytes were accepted. It records a failure without throwing, so the
      // handler below does not swallow it; an exception of another type escapes and fails the
      // test.
      ADD_FAILURE() << "accepted";
    } catch (const tx::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(OggDecode, CommittedToneDecodesToItsLengthAndPitch) {
  auto clip = AudioClip::loadOgg(kData / "tone440.ogg");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->frames(), 11025u);  // the exact length survives the codec
  // Over half a second each crossing counts for 2 Hz, so a miscount of one or two stays within the
  // tolerance.
  EXPECT_NEAR(frequency(*clip), 440.0, 10.0);
  int peak = 0;
  for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 12000);  // -6 dB of full scale, give or take the codec
  EXPECT_LT(peak, 20000);
}

TEST(OggDecode, TheHeaderGivesTheLengthAndTheSamplesWaitForFirstUse) {
  auto clip = AudioClip::loadOgg(kData / "tone440.ogg");
  EXPECT_FALSE(clip->decoded());
  EXPECT_EQ(clip->frames(), 11025u);
  EXPECT_DOUBLE_EQ(clip->lengthSeconds(), 0.5);
  // Kept as a reference so that the address can be compared below: a second call must return the
  // same vector, not decode into a new one.
  const std::vector<int16_t>& first = clip->samples();
  EXPECT_TRUE(clip->decoded());
  EXPECT_EQ(first.size(), 11025u);
  EXPECT_EQ(&clip->samples(), &first) << "decoded once";
  EXPECT_EQ(AudioClip::loadOgg(kData / "tone440.ogg")->samples(), first);
}

TEST(OggDecode, AFileThatNoLongerDecodesIsAnErrorNamingItAndSilence) {
  TempDir dir;
  const fs::path file = dir.path() / "Sound/tone.ogg";
  fs::copy_file(kData / "tone440.ogg", file);
  auto clip = AudioClip::loadOgg(file);
  // The clip already has its length from the header but not its samples, so swapping the file here
  // makes the decode fail after a successful load.
  dir.write("Sound/tone.ogg", std::vector<uint8_t>(500, 0x5A));  // replaced before its first use
  tx::LogCapture log;
  const std::vector<int16_t>& s = clip->samples();
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, file.string()));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "not Ogg Vorbis"));
  // Code that has already used the length for timing stays correct, because the silence fills
  // exactly the announced 11025 frames.
  EXPECT_EQ(s.size(), 11025u) << "as long as the header said";
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
  // A second use must return the silence without another attempt that logs again.
  clip->samples();
  EXPECT_EQ(log.count(tx::LogLevel::Error), 1) << "logged once";
}

TEST(AudioLoaders, StoreLoadsBothFormatsAndNamesBrokenFiles) {
  TempDir dir;
  dir.write("Sound/beep.wav", wavtest::wav16(sine(0.2, 22050, 880), 1, 22050));
  fs::copy_file(kData / "tone440.ogg", dir.path() / "Sound/tone.ogg");
  auto broken = wavtest::wav16(sine(0.2, 22050, 880), 1, 22050);
  // Half the bytes are gone while the header still states the full size, so the store has to
  // report the file as truncated.
  broken.resize(broken.size() / 2);
  dir.write("Sound/broken.wav", broken);
  dir.write("Sound/noise.ogg", std::vector<uint8_t>(500, 0x5A));

  tx::ResourceStore store;
  store.setRoot(dir.path());
  // Must come before the loads below, which depend on the .wav and .ogg loaders it registers.
  tx::registerAudioLoaders(store);

  auto beep = store.load<AudioClip>("Sound/beep");
  ASSERT_TRUE(beep);
  EXPECT_FLOAT_EQ(beep->length(), 0.2f);
  auto tone = store.load<AudioClip>("Sound/tone");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->name, "Sound/tone");

  tx::LogCapture log;
  EXPECT_FALSE(store.load<AudioClip>("Sound/broken"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "broken.wav"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "truncated"));
  // Here the Ogg file is bad from the start, so reading its header fails and the load itself gives
  // null, unlike a file replaced after loading.
  EXPECT_FALSE(store.load<AudioClip>("Sound/noise"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "noise.ogg"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "not Ogg Vorbis"));
}

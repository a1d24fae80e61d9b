/*
 * Loads the game's sound files through a ResourceStore and checks that each listed clip opens, is
 * mono and has a length that suits its use. The store gets its root and the audio loaders before
 * the first load. Numbered BGM clips and effects go through separate loops because their limits
 * differ, and a final walk over the directory caps the total size on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"

// The committed clips: every name the game plays exists, decodes and fits its use.
TEST(SoundAssets, EveryGameClipDecodes) {
  // Names are paths below Sound/ without a file extension, so voice clips carry their voice/
  // folder. A new clip is checked only once its name is added here.
  const std::vector<std::string> effects = {"click",
                                            "confirm",
                                            "wrong",
                                            "unlock",
                                            "upgrade",
                                            "paint",
                                            "open",
                                            "reward",
                                            "lottery",
                                            "lucky",
                                            "begin",
                                            "count",
                                            "go1",
                                            "go4",
                                            "start",
                                            "fail",
                                            "result",
                                            "timeout",
                                            "ClockTicking",
                                            "racerout",
                                            "eat",
                                            "smallnos",
                                            "bignos",
                                            "car",
                                            "engine",
                                            "Horn0",
                                            "Horn1",
                                            "engine_loop",
                                            "skid",
                                            "crash",
                                            "nitro_loop",
                                            "voice/gogogo",
                                            "voice/perfect",
                                            "voice/voice_yeah",
                                            "voice/voice_wow",
                                            "voice/voice_hey",
                                            "voice/voice_ola",
                                            "voice/voice_uoh",
                                            "voice/voice_yaho",
                                            "voice/voice_yahaho"};
  tx::ResourceStore store;
  store.setRoot(TARVIX_ASSETS_DIR);
  tx::registerAudioLoaders(store);

  for (int i = 0; i <= 4; ++i) {
    const std::string name = "Sound/BGM" + std::to_string(i);
    SCOPED_TRACE(name);
    auto clip = store.load<tx::AudioClip>(name);
    // ASSERT ends the whole test at a clip that fails to load, since the lines below read through
    // the pointer. The EXPECT checks let the loop go on to the next clip.
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->decoded()) << "loading reads the header only";
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GE(clip->length(), 20.0f);
    EXPECT_LE(clip->length(), 40.0f);
  }
  for (const auto& e : effects) {
    SCOPED_TRACE(e);
    auto clip = store.load<tx::AudioClip>("Sound/" + e);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->decoded()) << "loading reads the header only";
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_TRUE(clip->sampleRate() == 22050 || clip->sampleRate() == 44100);
    // Both bounds are exclusive, so an effect of exactly 4 seconds fails, while the loop above
    // accepts exactly 20 or 40.
    EXPECT_GT(clip->length(), 0.03f);
    EXPECT_LT(clip->length(), 4.0f);
  }

  // Counts every regular file in the tree, including subfolders and files not listed above, so an
  // unused clip also eats into the budget of 5 * 1024 * 1024 = 5242880 bytes.
  std::uintmax_t bytes = 0;
  for (auto& f :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(TARVIX_ASSETS_DIR) / "Sound"))
    if (f.is_regular_file()) bytes += f.file_size();
  EXPECT_LT(bytes, 5u * 1024 * 1024);
}

// The sound service on the silent device, which keeps time like a real one.
#include <gtest/gtest.h>

#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/data/SetManager.h"
#include "game/shell/SoundManager.h"
#include "tests/support/GameFixture.h"

namespace {

// Registers an in-memory clip of `seconds` under "Sound/<name>".
void addClip(const std::string& name, double seconds) {
  // The factory keeps its own copy of the length, and the clip takes the full name it was asked
  // for. Tests therefore compare names with the "Sound/" prefix.
  tx::ResourceStore::get().registerFactory("Sound/" + name, [seconds](const std::string& n) {
    // One zero sample per 1/8000 second, so 0.5 s gives 4000 mono samples.
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * 8000), 0);
    auto clip = std::make_shared<tx::AudioClip>(std::move(pcm), 1, 8000);
    clip->name = n;
    return clip;
  });
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<GameFixture>();
    tx::AudioSystem::get().useSilent();
    // Only these names resolve. "BGM9" and "nothing" are left out on purpose, for the missing-clip
    // test.
    for (auto* n : {"BGM0", "BGM1", "click", "wrong", "engine", "voice/gogogo", "reward"}) addClip(n, 0.5);
    tx::engine().registerScene("Root", [](tx::Scene& s) { s.createObject("Root")->addComponent<SoundManager>(); });
    tx::engine().loadScene("Root");
    // One frame lets the new component start before the tests call it.
    tx::engine().frame(dt);
    sound_ = tx::engine().findByName("Root")->getComponent<SoundManager>();
  }
  void TearDown() override { game_.reset(); }

  void run(float seconds) {
    // Adding a half rounds to the nearest frame, so a quotient just under 10 for 0.2 s still gives
    // 10 frames.
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) tx::engine().frame(dt);
  }

  static constexpr float dt = 0.02f;
  std::unique_ptr<GameFixture> game_;
  SoundManager* sound_ = nullptr;
};

TEST_F(SoundTest, InitPlaysMenuMusicAtTheStoredVolume) {
  game_->settings().SetMusicVolume(0.2f);
  game_->settings().SetSoundVolume(0.7f);
  sound_->Init();
  EXPECT_EQ(SoundManager::Instance.get(), sound_);
  EXPECT_TRUE(sound_->isBGMPlaying());
  EXPECT_FLOAT_EQ(sound_->BGMVolume(), 0.2f);
  EXPECT_FLOAT_EQ(sound_->buttonSource()->volume, 0.7f);
  EXPECT_FLOAT_EQ(sound_->uninterruptedSource()->volume, 0.7f);
  EXPECT_EQ(game_->settings().audioList.size(), 3u);
  // Changed after Init, so the music source has to follow the settings without a second call.
  game_->settings().SetMusicVolume(0.9f);
  EXPECT_FLOAT_EQ(sound_->BGMVolume(), 0.9f);
}

TEST_F(SoundTest, MutedServiceSetsMusicButPlaysNothing) {
  game_->settings().SetSoundMute(true);
  sound_->Init();
  EXPECT_FALSE(sound_->isBGMPlaying());
  // The clip is assigned even though nothing plays; muting later, by contrast, drops it.
  EXPECT_TRUE(sound_->musicSource()->clip);
  sound_->PlayAudio("click");
  EXPECT_FALSE(sound_->buttonSource()->isPlaying());
}

TEST_F(SoundTest, SecondEffectReplacesTheFirst) {
  sound_->Init();
  sound_->PlayAudio("click");
  // Leaves the 0.5 s click still sounding, so the next call has to cut it off.
  run(0.2f);
  sound_->PlayAudio("wrong");
  EXPECT_EQ(sound_->buttonSource()->clip->name, "Sound/wrong");
  EXPECT_NEAR(sound_->buttonSource()->time(), 0.0f, 1e-6f);
}

TEST_F(SoundTest, UninterruptedChannelWaitsForItsClip) {
  sound_->Init();
  sound_->PlayAudioUninterrupted("engine");
  run(0.2f);
  sound_->PlayAudioUninterrupted(MusicName::gogogo);
  EXPECT_EQ(sound_->uninterruptedSource()->clip->name, "Sound/engine");
  // 0.6 s in total outlasts the 0.5 s clip. The refused request was dropped, not queued, so the
  // channel is silent afterwards.
  run(0.4f);
  EXPECT_FALSE(sound_->uninterruptedSource()->isPlaying());
  sound_->PlayAudioUninterrupted(MusicName::gogogo);
  EXPECT_EQ(sound_->uninterruptedSource()->clip->name, "Sound/voice/gogogo");
}

TEST_F(SoundTest, MissingClipsAreLoggedAndChangeNothing) {
  sound_->Init();
  tx::LogCapture log;
  sound_->PlayBGM("BGM9");
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "路径存在错误"));
  // The failed lookup leaves the menu music's clip in place.
  EXPECT_EQ(sound_->musicSource()->clip->name, "Sound/BGM0");
  sound_->PlayAudioUninterrupted("nothing");
  EXPECT_TRUE(log.contains("nothing__路径存在错误"));
}

TEST_F(SoundTest, DelayedEffectWaitsItsTime) {
  sound_->Init();
  sound_->PlayAudio("reward", 1.0f);
  run(0.9f);
  EXPECT_FALSE(sound_->buttonSource()->isPlaying());
  // Now 1.1 s in: past the 1 s delay, but still within the 0.5 s clip, so it is heard playing.
  run(0.2f);
  EXPECT_TRUE(sound_->buttonSource()->isPlaying());
}

TEST_F(SoundTest, MutingStopsTheMusicAndUnmutingDoesNotRestartIt) {
  sound_->Init();
  sound_->SetMute(true);
  EXPECT_FALSE(sound_->isBGMPlaying());
  // The clip itself is released, which leaves unmuting nothing to resume.
  EXPECT_FALSE(sound_->musicSource()->clip);
  sound_->SetMute(false);
  EXPECT_FALSE(sound_->isBGMPlaying());
}

}  // namespace

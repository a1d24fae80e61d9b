/*
 * Drives audio sources through engine frames with the silent device, which needs no sound hardware
 * but keeps time and records a voice for a source. The fixture resets the engine and audio system,
 * the tests create sources on scene objects, and each frame advances playback by a chosen step.
 * Calls such as play, pause and stop change the source at once, whereas voice settings are read
 * after a frame has passed them to the device. Many checks therefore count frames: one that must
 * still be playing, and the next that must end it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using tx::AudioClip;
using tx::AudioSource;
using tx::VoiceParams;

namespace {

// At the default rate one frame is a millisecond, so 0.5 s is 500 samples. The vector fills them
// with zeros.
std::shared_ptr<AudioClip> silence(double seconds, int rate = 1000) {
  return std::make_shared<AudioClip>(std::vector<int16_t>(static_cast<size_t>(std::lround(seconds * rate))),
                                     1, rate);
}

class SilentAudio : public ::testing::Test {
 protected:
  // The engine and the audio system are shared by the whole process, so a listener or source from
  // an earlier test would otherwise carry over.
  void SetUp() override {
    tx::Engine::reset();
    tx::AudioSystem::get().useSilent();
    tx::AudioSystem::get().setListener(nullptr);
    tx::AudioSystem::get().setListenerPosition({});
  }

  AudioSource* source(double seconds, bool loop = false, const char* name = "Speaker") {
    auto* obj = tx::engine().keepAliveScene().createObject(name);
    auto* s = obj->addComponent<AudioSource>();
    s->clip = silence(seconds);
    s->loop = loop;
    return s;
  }
  static void frames(int n, float step = 0.1f) {
    for (int i = 0; i < n; ++i) tx::engine().frame(step);
  }
  // Gives null when the device holds no voice for the source, as after it is disabled, so tests
  // run a frame after play() before they dereference the result.
  static const VoiceParams* voice(const AudioSource& s) {
    return tx::AudioSystem::get().silentDevice()->voice(s);
  }
};

}  // namespace

TEST_F(SilentAudio, ClipPlaysForExactlyItsLengthOverPitch) {
  struct Case {
    float pitch;
    float step;
    int lastPlayingFrame;  // still playing after this many frames, stopped after one more
  };
  // The playing time is 0.5 s divided by the pitch. At pitch 2 that is 0.25 s: with steps of 0.1 s
  // the source still plays at 0.2 s and has stopped at 0.3 s, so the last playing frame is 2.
  // Thirty float steps of 1/60 may not add up to exactly 0.5, yet the clip must end on the
  // thirtieth.
  const Case cases[] = {
      {1.0f, 0.1f, 4},        // 0.5 s
      {1.0f, 1.0f / 60, 29},  // 0.5 s in 30 frames, despite rounding of the steps
      {2.0f, 0.1f, 2},        // 0.25 s
      {0.5f, 0.1f, 9},        // 1.0 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " step " << c.step);
    // Run again for each case so that it starts with a fresh engine and no source from the case
    // before.
    SetUp();
    auto* s = source(0.5);
    s->pitch = c.pitch;
    s->play();
    frames(c.lastPlayingFrame, c.step);
    EXPECT_TRUE(s->isPlaying());
    // time() is the position in the clip, not the elapsed time: two frames of 0.1 s at pitch 2
    // give 0.4.
    EXPECT_NEAR(s->time(), c.lastPlayingFrame * c.step * c.pitch, 1e-4);
    frames(1, c.step);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    frames(3, c.step);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(SilentAudio, TimeScaleDoesNotPauseButPauseDoes) {
  auto* s = source(0.5);
  s->play();
  // Playback follows real frame time, so the two frames below still advance it to 0.2 s although
  // scaled time stands still.
  tx::clock().timeScale = 0.0f;
  frames(2);
  s->pause();
  frames(10);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_NEAR(s->time(), 0.2f, 1e-5);
  EXPECT_EQ(voice(*s)->state, VoiceParams::State::Paused);
  // Resumes at 0.2 s, since the ten paused frames added nothing. Two more frames reach 0.4 s, and
  // the third ends the clip.
  s->unPause();
  frames(2);
  EXPECT_TRUE(s->isPlaying());
  frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->isPaused());
}

TEST_F(SilentAudio, LoopPlaysUntilStopped) {
  auto* s = source(0.5, true);
  s->play();
  frames(27);  // 2.7 s: five and a bit times round
  EXPECT_TRUE(s->isPlaying());
  // Looping wraps the position: 2.7 s is five rounds of 0.5 s plus 0.2 s.
  EXPECT_NEAR(s->time(), 0.2f, 1e-4);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  frames(1);
  EXPECT_EQ(voice(*s)->state, VoiceParams::State::Stopped);
}

TEST_F(SilentAudio, PlayRestartsFromTheStart) {
  auto* s = source(0.5);
  s->play();
  frames(3);
  // Both plays report isPlaying(), so the id is what tells a restart from a sound that simply went
  // on.
  const auto firstPlay = s->playId();
  s->play();
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  EXPECT_NE(s->playId(), firstPlay);  // the device restarts its voice
  frames(4);
  EXPECT_TRUE(s->isPlaying());  // 0.7 s after the first start
  frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, MuteSilencesButKeepsTime) {
  auto* s = source(0.5);
  s->volume = 0.6f;
  s->play();
  frames(1);
  EXPECT_FLOAT_EQ(voice(*s)->gain, 0.6f);
  // Muting sends a gain of 0 to the voice and leaves the clock running: one frame before it and
  // three after it make 0.4 s, and the next frame ends the clip on time.
  s->mute = true;
  frames(3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(voice(*s)->gain, 0.0f);
  EXPECT_NEAR(s->time(), 0.4f, 1e-5);
  frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, SoundStartedDuringAFrameCountsFromTheNextFrame) {
  struct Starter : tx::Component {
    TX_COMPONENT(Starter)
   public:
    tx::Ref<AudioSource> target;
    uint64_t atFrame = 0;
    // Starts the sound from inside a frame, as game code does, instead of between frames.
    void onFrame() override {
      if (tx::clock().frameCount == atFrame) target->play();
    }
  };
  auto* s = source(0.5);
  auto* starter = s->object().addComponent<Starter>();
  starter->target = s;
  starter->atFrame = 3;
  frames(3);
  EXPECT_TRUE(s->isPlaying());
  // The frame that started the sound does not count towards it. If it did, 0.1 s would be cut off
  // and the clip would end after four more frames instead of five.
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  frames(4);
  EXPECT_TRUE(s->isPlaying());
  frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, ChangingTheClipOrDisablingStops) {
  auto* a = source(1.0);
  a->play();
  frames(2);
  a->clip = silence(1.0);
  // The new clip has the same length, so the source must notice the change of clip itself, and
  // must do so before another frame runs.
  EXPECT_FALSE(a->isPlaying());
  frames(1);
  EXPECT_EQ(voice(*a)->state, VoiceParams::State::Stopped);
  EXPECT_FLOAT_EQ(a->time(), 0.0f);

  auto* b = source(1.0, true, "Other");
  b->play();
  frames(1);
  ASSERT_NE(voice(*b), nullptr);
  b->object().setActive(false);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(voice(*b), nullptr);  // its voice is released

  tx::LogCapture log;
  // Playing on an inactive object is refused with a warning and leaves the source stopped.
  b->play();
  EXPECT_FALSE(b->isPlaying());
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "not active"));
  a->clip = nullptr;
  a->play();
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "without a clip"));

  tx::engine().destroy(&a->object());
  // Destruction is checked after a frame has run, and a must not be used from here on. The count
  // reaches 0 although b still exists, so a disabled source is not counted.
  frames(1);
  EXPECT_EQ(tx::AudioSystem::get().sourceCount(), 0u);
}

TEST_F(SilentAudio, CopiesTakeSettingsNotPlayback) {
  auto* original = source(1.0, true);
  original->volume = 0.3f;
  original->pitch = 1.5f;
  // Without this the copy would start by itself when it becomes live, and the check that playback
  // is not copied would fail.
  original->playOnAwake = false;
  original->play();
  frames(2);
  auto* copyObj = tx::engine().instantiate(original->object());
  auto* copy = copyObj->getComponent<AudioSource>();
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_FLOAT_EQ(copy->time(), 0.0f);
  EXPECT_FLOAT_EQ(copy->volume, 0.3f);
  EXPECT_FLOAT_EQ(copy->pitch, 1.5f);
  EXPECT_TRUE(copy->loop);
  EXPECT_EQ(copy->clip, original->clip);

  // A template that plays on awake starts as soon as its copy is live, and again on each re-enable.
  auto* tmpl = tx::engine().templateScene().createObject("Horn");
  // A component in the template scene does not start, even with play on awake set; its live copy
  // does.
  auto* ts = tmpl->addComponent<AudioSource>();
  ts->clip = silence(0.3);
  auto* live = tx::engine().instantiate(*tmpl)->getComponent<AudioSource>();
  EXPECT_FALSE(ts->isPlaying());
  EXPECT_TRUE(live->isPlaying());
  frames(3);
  EXPECT_FALSE(live->isPlaying());
  live->object().setActive(false);
  live->object().setActive(true);
  EXPECT_TRUE(live->isPlaying());
}

TEST_F(SilentAudio, SpatialBlendPlacesTheVoice) {
  auto* listener = tx::engine().keepAliveScene().createObject("Camera");
  listener->transform().setPosition({10, 0, 0});
  tx::AudioSystem::get().setListener(listener);

  struct Case {
    float blend;
    bool positional;
    tx::Vec3 heardAt;
  };
  // The voice is placed between listener and source according to the blend. With the listener at
  // (10, 0, 0) and the source at (20, 0, 4), a blend of 0.5 gives the midpoint (15, 0, 2) and 1
  // gives the source's own place. At 0 the voice is not positional, so its position is not
  // checked.
  const Case cases[] = {{0.0f, false, {}}, {1.0f, true, {20, 0, 4}}, {0.5f, true, {15, 0, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    auto* s = source(1.0, true);
    s->transform().setPosition({20, 0, 4});
    s->spatialBlend = c.blend;
    s->play();
    frames(1);
    EXPECT_EQ(voice(*s)->positional, c.positional);
    if (c.positional) {
      EXPECT_NEAR(tx::Vec3::distance(voice(*s)->position, c.heardAt), 0.0f, 1e-4);
    }
  }
  EXPECT_EQ(tx::AudioSystem::get().silentDevice()->listener().position, (tx::Vec3{10, 0, 0}));
  // The audio system must let go of a destroyed listener and return to the fixed position that
  // SetUp set.
  tx::engine().destroy(listener);
  frames(1);
  EXPECT_EQ(tx::AudioSystem::get().listenerPosition(), tx::Vec3{});  // back to the fixed listener
}

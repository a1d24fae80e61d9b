#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// OpenAL Soft picks its backend once per process, so each case runs in a child process of its own
// with the backend chosen by ALSOFT_DRIVERS: none that exists, or the null backend (no hardware needed).

namespace {

std::shared_ptr<tx::AudioClip> silence(double seconds) {
  return std::make_shared<tx::AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * 8000)), 1, 8000);
}

// Exit codes tell which check failed.
[[noreturn]] void fallbackChild() {
  setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  tx::Engine::reset();
  tx::LogCapture log;
  auto& audio = tx::AudioSystem::get();
  if (audio.useOpenAL()) std::_Exit(2);
  if (!audio.isSilent()) std::_Exit(3);
  if (log.count(tx::LogLevel::Warning) != 1 || !log.contains(tx::LogLevel::Warning, "no sound device"))
    std::_Exit(4);
  auto* s = tx::engine().keepAliveScene().createObject("S")->addComponent<tx::AudioSource>();
  s->clip = silence(0.5);
  s->play();
  for (int i = 0; i < 6; ++i) tx::engine().frame(0.1f);
  std::_Exit(s->isPlaying() ? 5 : 0);  // the silent fallback still keeps time
}

[[noreturn]] void nullBackendChild() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  tx::Engine::reset();
  auto& audio = tx::AudioSystem::get();
  if (!audio.useOpenAL()) std::_Exit(2);
  auto* device = dynamic_cast<tx::OpenALAudioDevice*>(&audio.device());
  if (!device) std::_Exit(3);

  auto shared = silence(1.0);
  auto* a = tx::engine().keepAliveScene().createObject("A")->addComponent<tx::AudioSource>();
  auto* b = tx::engine().keepAliveScene().createObject("B")->addComponent<tx::AudioSource>();
  a->clip = b->clip = shared;
  a->loop = true;
  b->spatialBlend = 1.0f;
  a->play();
  b->play();
  tx::engine().frame(0.1f);
  if (device->voiceCount() != 2) std::_Exit(4);
  if (device->bufferCount() != 1) std::_Exit(5);  // one upload for the shared clip
  a->play();                                      // restart and seek go through without a new buffer
  a->setTime(0.5f);
  a->pause();
  tx::engine().frame(0.1f);
  if (device->bufferCount() != 1) std::_Exit(6);

  b->object().setActive(false);
  if (device->voiceCount() != 1) std::_Exit(7);
  a->clip = b->clip = nullptr;
  shared.reset();
  tx::engine().frame(0.1f);
  if (device->bufferCount() != 0) std::_Exit(8);  // the clip is gone, so is its buffer

  // Switching devices carries a playing source over.
  a->clip = silence(1.0);
  a->play();
  tx::engine().frame(0.1f);
  audio.useSilent();
  tx::engine().frame(0.1f);
  if (!audio.silentDevice() || !audio.silentDevice()->voice(*a)) std::_Exit(9);
  if (!a->isPlaying()) std::_Exit(10);
  std::_Exit(0);
}

// Through the ALSA backend, which on a machine without a sound card prints ALSA's and OpenAL's own
// errors; whatever the machine has, none of their lines may reach the terminal.
[[noreturn]] void quietChild(const char* logFile) {
  unsetenv("ALSOFT_LOGLEVEL");
  setenv("ALSOFT_DRIVERS", "alsa", 1);
  tx::Engine::reset();
  int saved = dup(2);
  int file = open(logFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved < 0 || file < 0) std::_Exit(2);
  dup2(file, 2);
  tx::AudioSystem::get().useOpenAL();  // opens or falls back; either way the libraries stay quiet
  dup2(saved, 2);
  const char* level = std::getenv("ALSOFT_LOGLEVEL");
  if (!level || std::string(level) != "0") std::_Exit(3);
  std::stringstream printed;
  printed << std::ifstream(logFile).rdbuf();
  if (printed.str().find("ALSA lib") != std::string::npos) std::_Exit(4);
  if (printed.str().find("AL lib") != std::string::npos) std::_Exit(5);
  std::_Exit(0);
}

// A log level the developer chose is theirs.
[[noreturn]] void chosenLevelChild() {
  setenv("ALSOFT_LOGLEVEL", "2", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  tx::Engine::reset();
  tx::AudioSystem::get().useOpenAL();
  const char* level = std::getenv("ALSOFT_LOGLEVEL");
  std::_Exit(level && std::string(level) == "2" ? 0 : 2);
}

}  // namespace

TEST(OpenALDevice, TheSoundLibrariesOwnErrorsStayOutOfTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string log = testing::TempDir() + "openal-quiet-" + std::to_string(getpid()) + ".txt";
  EXPECT_EXIT(quietChild(log.c_str()), testing::ExitedWithCode(0), "");
  std::remove(log.c_str());
  EXPECT_EXIT(chosenLevelChild(), testing::ExitedWithCode(0), "");
}

TEST(OpenALDevice, FailingToOpenWarnsOnceAndFallsBackToSilent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fallbackChild(), testing::ExitedWithCode(0), "");
}

TEST(OpenALDevice, SourcesAndBuffersFollowTheScene) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(nullBackendChild(), testing::ExitedWithCode(0), "");
}

#pragma once
// What the fuzz targets share: their entry points, the check that turns a broken promise into a
// crash, and quiet, private set-up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "engine/core/Log.h"

namespace fuzz {

// One entry per target. libFuzzer calls it through LLVMFuzzerTestOneInput; the regression test
// (tests/fuzz) runs every committed corpus file and crash input through the same function.
int tableInput(const uint8_t* data, size_t size);
int scriptInput(const uint8_t* data, size_t size);
int bridgeInput(const uint8_t* data, size_t size);
int richTextInput(const uint8_t* data, size_t size);

// A promise of the code under test that an input broke.
struct Violation : std::logic_error {
  using std::logic_error::logic_error;
};

// In a fuzz target a broken promise aborts on the spot, so libFuzzer keeps the input and the stack;
// in the regression test it throws, so one bad file fails its own test only. `detail` says what
// was seen instead.
inline void check(bool ok, std::string_view promise, std::string_view detail = {}) {
  if (ok) return;
  std::string text(promise);
  if (!detail.empty()) text.append(" (").append(detail).append(")");
#ifdef TARVIX_FUZZ_TARGET
  std::fprintf(stderr, "fuzz: broken promise: %s\n", text.c_str());
  std::abort();
#else
  throw Violation(text);
#endif
}

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Drops every log line from here on: each input logs its refusals, millions of times over.
inline void silenceLog() {
  static const int sink = tx::Log::addSink([](const tx::LogEntry&) {});
  (void)sink;
}

// A folder of this process below the temporary directory, made on first use, removed at exit.
inline const std::filesystem::path& scratchDir() {
  // Never destroyed: the removal at exit still needs the name.
  static const std::filesystem::path* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvix-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    auto* made = new std::filesystem::path(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratchDir(), ec);
    });
    return made;
  }();
  return *dir;
}

}  // namespace fuzz

#ifdef TARVIX_FUZZ_TARGET
#define TARVIX_FUZZ_ENTRY(fn) \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fn(data, size); }
#else
#define TARVIX_FUZZ_ENTRY(fn)
#endif

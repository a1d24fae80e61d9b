#include "game/common/Help.h"

#include "engine/core/Format.h"

namespace {

// Whole hundredths of a second, from the product in single precision as the clock's float gives
// it (0.29 reads .29). A negative or non-number time counts as 0 and an absurdly long one is capped,
// so the text never shows minus signs or overflowed counters.
long long hundredthsOf(float elapsed) {
  constexpr float kMax = 1e12f;
  float h = elapsed * 100.0f;
  if (!(h > 0)) return 0;
  if (h > kMax) h = kMax;
  return static_cast<long long>(h);
}

}  // namespace

int Help::Minutes(float elapsed) { return static_cast<int>(hundredthsOf(elapsed) / 6000); }

int Help::Seconds(float elapsed) { return static_cast<int>(hundredthsOf(elapsed) % 6000 / 100); }

int Help::Hundredths(float elapsed) { return static_cast<int>(hundredthsOf(elapsed) % 100); }

std::string Help::FormatSeconds(float elapsed) {
  long long h = hundredthsOf(elapsed);
  return tx::text::composite("{0:00}:{1:00}.{2:00}", {h / 6000, h % 6000 / 100, h % 100});
}

/*
 * Draws all values from one generator built on first use, so the same seed and the same order of
 * calls repeat the same sequence.
 */
#include "engine/core/Random.h"

namespace tx {
namespace {
uint64_t g_seed = 1;
std::mt19937_64& gen() {
  static std::mt19937_64 g(g_seed);
  return g;
}
}  // namespace

void Random::seed(uint64_t s) {
  g_seed = s;
  gen().seed(s);
}
uint64_t Random::currentSeed() { return g_seed; }
std::mt19937_64& Random::engine() { return gen(); }

float Random::value() {
  // 24 random bits give every float in [0, 1) on a uniform grid.
  return static_cast<float>(gen()() >> 40) / static_cast<float>(1u << 24);
}
float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }
int Random::range(int lo, int hi) {
  // An empty range draws nothing, so the sequence does not advance.
  if (hi <= lo) return lo;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return lo + static_cast<int>(gen()() % span);
}

}  // namespace tx

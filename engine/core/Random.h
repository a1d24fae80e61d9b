#pragma once
#include <cstdint>
#include <random>

namespace tx {

// The one source of randomness; seeded once per run so that a run can be replayed.
class Random {
 public:
  static void seed(uint64_t s);
  static uint64_t currentSeed();
  // [0, 1)
  static float value();
  // [minInclusive, maxInclusive]
  static float range(float minInclusive, float maxInclusive);
  // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int range(int minInclusive, int maxExclusive);
  static std::mt19937_64& engine();
};

}  // namespace tx

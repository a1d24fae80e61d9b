#pragma once
#include <initializer_list>
#include <vector>

namespace tx {

// One key of a curve. Tangents are slopes (value per second); an infinite tangent holds the
// key's value until the next key (a step).
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
  bool operator==(const Keyframe&) const = default;
};

// What a curve does before its first and after its last key.
enum class WrapMode { Clamp, Loop, PingPong };

// A value over time: cubic Hermite segments between keys kept sorted by time.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1), flat at both ends.
  static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
  // `value` from t0 to t1.
  static AnimationCurve constant(float t0, float t1, float value);

  // 0 for a curve without keys.
  float evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Index of the new key, or -1 when a key already sits at that time.
  int addKey(const Keyframe& key);
  int addKey(float time, float value) { return addKey(Keyframe(time, value)); }
  // Replaces the key at index (re-sorting); returns its new index, -1 when out of range or when
  // another key already sits at the new time.
  int moveKey(int index, const Keyframe& key);
  void removeKey(int index);

  // Smooths both tangents of one key: weight 0 gives the average of its own two tangents,
  // weight 1 the slope through its neighbours (through its one neighbour at an end), in between a blend.
  void smoothTangents(int index, float weight = 0.0f);
  // Every key gets the slope through its neighbours: a smooth curve through all keys.
  void smoothTangents();

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

 private:
  float neighbourSlope(int index) const;
  std::vector<Keyframe> keys_;
};

}  // namespace tx

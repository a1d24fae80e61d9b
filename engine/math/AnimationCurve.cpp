/*
 * Evaluates a value over time from keys sorted by time, and edits those keys while keeping the
 * order. evaluate first brings a time outside the keys back into range by the wrap mode, then
 * finds the surrounding pair by binary search and blends their values and tangents. The search
 * depends on the sorting, so edits go through addKey or leave times alone.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Position inside [start, start + length] after wrapping.
float wrap(float t, float start, float length, WrapMode mode) {
  float x = t - start;
  if (mode == WrapMode::Loop) {
    x = std::fmod(x, length);
    // fmod keeps the sign of its input, so negative times are shifted up. On a curve from 0 to 2,
    // t = -0.5 becomes 1.5.
    if (x < 0) x += length;
  } else {
    x = std::fmod(x, 2 * length);
    if (x < 0) x += 2 * length;
    // The second half of the double period runs backwards: on a curve from 0 to 2, t = 3 becomes 4
    // - 3 = 1.
    if (x > length) x = 2 * length - x;
  }
  return start + x;
}
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // The stable sort keeps keys of equal time in the order given. Such a pair makes a jump, and
  // evaluating exactly at that time uses the later one.
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero below, so the curve becomes a single key.
  if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
  float slope = (v1 - v0) / (t1 - t0);
  // With both inner tangents equal to the slope, the cubic reduces to a straight line.
  return AnimationCurve{Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)};
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
  return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
  if (t0 == t1) return AnimationCurve{Keyframe(t0, value)};
  return AnimationCurve{Keyframe(t0, value), Keyframe(t1, value)};
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // NaN fails every comparison, so it is caught before the range checks and the search.
  if (keys_.size() == 1 || std::isnan(t)) return first.value;
  float length = last.time - first.time;
  if (t < first.time) {
    // An infinite time has no place within a period, so it clamps in every mode.
    if (preWrapMode == WrapMode::Clamp || length <= 0 || !std::isfinite(t)) return first.value;
    t = wrap(t, first.time, length, preWrapMode);
  } else if (t > last.time) {
    if (postWrapMode == WrapMode::Clamp || length <= 0 || !std::isfinite(t)) return last.value;
    t = wrap(t, first.time, length, postWrapMode);
  }
  // First key after t; the segment is [hi - 1, hi].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), Keyframe(t, 0), earlier);
  // Reached when t equals the last key's time, as the search looks for a strictly later key.
  if (it == keys_.end()) return last.value;
  if (it == keys_.begin()) return first.value;
  const Keyframe& k0 = *(it - 1);
  const Keyframe& k1 = *it;
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  // Must precede the blend, where an infinite tangent times a zero weight would give NaN.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite weights for the two values and two tangents. Halfway, at s = 0.5, they are 0.5,
  // 0.125, 0.5 and -0.125, so flat tangents give the mean of the values. Tangents are per unit of
  // time, hence the factor dt.
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::addKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key, earlier);
  if (it != keys_.end() && it->time == key.time) return -1;
  auto placed = keys_.insert(it, key);
  return static_cast<int>(placed - keys_.begin());
}

int AnimationCurve::moveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return -1;
  // Checked before the erase, so a refused move leaves the curve unchanged.
  for (int i = 0; i < length(); ++i)
    if (i != index && keys_[static_cast<size_t>(i)].time == key.time) return -1;
  keys_.erase(keys_.begin() + index);
  return addKey(key);
}

void AnimationCurve::removeKey(int index) {
  if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

// At an end the key itself stands in for the missing neighbour. For keys (0, 0), (1, 2), (3, 3)
// the slopes are 2, 1 and 0.5.
float AnimationCurve::neighbourSlope(int i) const {
  int n = length();
  if (n < 2) return 0.0f;
  const Keyframe& a = keys_[static_cast<size_t>(std::max(i - 1, 0))];
  const Keyframe& b = keys_[static_cast<size_t>(std::min(i + 1, n - 1))];
  float dt = b.time - a.time;
  return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

void AnimationCurve::smoothTangents(int index, float weight) {
  if (index < 0 || index >= length()) return;
  Keyframe& k = keys_[static_cast<size_t>(index)];
  float average = (k.inTangent + k.outTangent) * 0.5f;
  // Step tangents have no finite average, so they count as flat.
  if (!std::isfinite(average)) average = 0.0f;
  float w = std::clamp(weight, 0.0f, 1.0f);
  // An average of 1 and a neighbour slope of 3 with weight 0.5 give 2.
  float tangent = average + (neighbourSlope(index) - average) * w;
  k.inTangent = k.outTangent = tangent;
}

// Overwrites both tangents of each key, so steps are smoothed away too.
void AnimationCurve::smoothTangents() {
  std::vector<float> slopes;
  for (int i = 0; i < length(); ++i) slopes.push_back(neighbourSlope(i));
  for (int i = 0; i < length(); ++i) keys_[static_cast<size_t>(i)].inTangent = keys_[static_cast<size_t>(i)].outTangent = slopes[static_cast<size_t>(i)];
}

}  // namespace tx

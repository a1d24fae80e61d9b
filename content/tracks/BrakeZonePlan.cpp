#include "content/tracks/BrakeZonePlan.h"

#include <algorithm>
#include <cmath>

#include "content/tracks/TrackLayoutData.h"
#include "engine/math/Vec.h"

namespace {

constexpr float kMinZoneSpeed = 35.0f;    // km/h
constexpr float kSharpMaxSpeed = 180.0f;  // km/h, the sharp-corner rule's fastest target
// A corner is taken flat out when its speed is within this of the top speed.
constexpr float kFlatOutMargin = 5.0f;  // km/h
// Braking and acceleration the sized rule assumes of the fastest car. The drivers brake in a zone by
// (v - target) / target of full braking, about 16 m/s² for every car of the tables (it overstates the
// distance a little, which is the safe side); they pull away at about 13 m/s², fading towards their
// top speed.
constexpr float kFullBrake = 16.0f;      // m/s²
constexpr float kBodyDrag = 0.05f;       // 1/s, the rigid body's drag (the car controller sets it)
constexpr float kLaunch = 13.0f;         // m/s²
constexpr float kArrivalMargin = 1.05f;  // no zone when the car arrives within 5 % of the corner speed

// The sized rule's corner speed is sqrt(mu g R) with mu 1.7. The cars hold 1.5 to 1.7 g in a steady
// bend; in a zone a driver's gas fades to nothing at the target (1 - v / target), so it settles about a
// tenth below it, near 1.4 g. (The sharp-corner rule and the driving lines keep mu 1.1.)
constexpr float kZoneGrip = 1.7f;

struct Run {
  int a, b, apex;  // unwrapped waypoint indices
};

// Maximal runs of waypoints that `tight` holds for, starting after the first waypoint it does not.
template <class F>
std::vector<Run> runsOf(const std::vector<float>& radius, F&& tight) {
  const int n = static_cast<int>(radius.size());
  std::vector<Run> runs;
  int first = -1;
  for (int i = 0; i < n; ++i)
    if (!tight(i)) {
      first = i;
      break;
    }
  if (first < 0) return runs;  // one endless corner: no entry to brake for
  for (int k = 0; k < n;) {
    int i = first + k;
    if (!tight(i % n)) {
      ++k;
      continue;
    }
    int b = i;
    while (b + 1 < first + n && tight((b + 1) % n)) ++b;
    int apex = i;
    for (int j = i; j <= b; ++j)
      if (radius[j % n] < radius[apex % n]) apex = j;
    runs.push_back({i, b, apex});
    k = b - first + 1;
  }
  return runs;
}

std::vector<BrakeZonePlan> sharpCornerZones(const std::vector<float>& radius, const BrakeZoneRules& rules) {
  const int n = static_cast<int>(radius.size());
  std::vector<BrakeZonePlan> zones;
  for (const Run& r : runsOf(radius, [&](int i) { return radius[i] < rules.sharpCornerRadius; })) {
    float rad = radius[r.apex % n];
    float v = tx::clamp(cornerSpeedKmh(rad), kMinZoneSpeed, kSharpMaxSpeed);
    float vRef = 220.0f / 3.6f, vc = v / 3.6f;
    float brakeLength = tx::clamp((vRef * vRef - vc * vc) / (2 * 10.0f), 20.0f, 120.0f);
    int start = r.a - static_cast<int>(std::ceil(brakeLength / rules.spacing));
    zones.push_back({start, std::max(r.apex, start + 2), v, rad});
  }
  // Zones must not touch: a car leaving one while already inside the next would lose the second.
  for (size_t z = 1; z < zones.size(); ++z) {
    BrakeZonePlan& prev = zones[z - 1];
    BrakeZonePlan& cur = zones[z];
    if (cur.start <= prev.end + 1) {
      cur.start = prev.end + 2;
      if (cur.end - cur.start < 2) {
        prev.end = cur.end;
        prev.speed = std::min(prev.speed, cur.speed);
        prev.radius = std::min(prev.radius, cur.radius);
        zones.erase(zones.begin() + static_cast<long>(z));
        --z;
      }
    }
  }
  if (zones.size() > 1) {
    BrakeZonePlan& last = zones.back();
    BrakeZonePlan& head = zones.front();
    if (last.end + 1 >= head.start + n) {
      last.end = std::min(last.end, head.start + n - 2);
      if (last.end - last.start < 2) zones.pop_back();
    }
  }
  return zones;
}

// Where two zones meet: a slower corner's zone may reach back into a faster one's (the driver takes the
// target of the zone it entered last, so it brakes on for the slower corner); a faster corner's zone
// starts after the slower one ends, or is dropped when nothing is left of it (the car leaves the slower
// corner slower than this one asks anyway). A zone that swallows an earlier, faster one replaces it.
void resolveSized(std::vector<BrakeZonePlan>& zones, int n) {
  for (size_t z = 1; z < zones.size(); ++z) {
    BrakeZonePlan& prev = zones[z - 1];
    BrakeZonePlan& cur = zones[z];
    if (cur.start > prev.end + 1) continue;
    if (cur.speed < prev.speed) {
      if (cur.start <= prev.start) {
        zones.erase(zones.begin() + static_cast<long>(z) - 1);
        z = 0;  // look at the new neighbours again
      }
      continue;
    }
    cur.start = prev.end + 2;
    if (cur.end - cur.start < 2) {
      zones.erase(zones.begin() + static_cast<long>(z));
      --z;
    }
  }
  // The same over the line: the first zone of the next lap against the last of this one.
  while (zones.size() > 1) {
    const BrakeZonePlan& last = zones.back();
    BrakeZonePlan& head = zones.front();
    if (head.start + n > last.end + 1) break;
    if (head.speed < last.speed) {
      if (head.start + n > last.start) break;
      zones.pop_back();
    } else {
      head.start = last.end - n + 2;
      if (head.end - head.start >= 2) break;
      zones.erase(zones.begin());
    }
  }
}

std::vector<BrakeZonePlan> sizedZones(const std::vector<float>& radius, const BrakeZoneRules& rules) {
  const int n = static_cast<int>(radius.size());
  const float top = rules.fastestCar;
  std::vector<float> cap(n);
  for (int i = 0; i < n; ++i) cap[i] = std::min(top, brakeZoneSpeed(radius[i]));
  // One waypoint further at full throttle, from `kmh`.
  auto accelerate = [&](float kmh) {
    float v = kmh / 3.6f, share = kmh / top;
    float a = kLaunch * std::max(0.0f, 1.0f - share * share);
    return std::min(top, std::sqrt(v * v + 2 * a * rules.spacing) * 3.6f);
  };
  // The fastest car round the lap: at each point no faster than the point allows, pulling away from
  // every corner towards its top speed (the braking before corners is what the zones add).
  const int slowest = static_cast<int>(std::min_element(cap.begin(), cap.end()) - cap.begin());
  std::vector<float> reach(n);
  reach[slowest] = cap[slowest];
  for (int k = 1; k < 2 * n; ++k) {
    int i = (slowest + k) % n;
    reach[i] = std::min(cap[i], accelerate(reach[(i + n - 1) % n]));
  }

  std::vector<BrakeZonePlan> zones;
  for (const Run& r : runsOf(radius, [&](int i) { return cap[i] < top - kFlatOutMargin; })) {
    // The car comes down to the speed of the run's tightest point before the run; out of that point it
    // accelerates, and where the rest of the run (a bend straight after a chicane) asks for less than it
    // then has, that rest is a corner of its own.
    int from = r.a;
    float arrive = reach[(r.a + n - 1) % n];
    while (from <= r.b) {
      int apex = from;
      for (int j = from; j <= r.b; ++j)
        if (radius[j % n] < radius[apex % n]) apex = j;
      float rad = radius[apex % n];
      float v = tx::clamp(brakeZoneSpeed(rad), kMinZoneSpeed, top);
      // The tight part goes on as long as the bend stays about as tight (a bend of one radius).
      int end = apex;
      while (end + 1 <= r.b && cap[(end + 1) % n] <= v * kArrivalMargin) ++end;
      if (arrive > v * kArrivalMargin) {
        int start = from - static_cast<int>(std::ceil(brakeZoneDistance(arrive, v) / rules.spacing));
        zones.push_back({start, std::max(end, start + 2), v, rad});
      }
      float speed = v;
      int next = -1;
      for (int j = end + 1; j <= r.b && next < 0; ++j) {
        speed = accelerate(speed);
        if (speed > cap[j % n] * kArrivalMargin) next = j;
      }
      if (next < 0) break;
      from = next;
      arrive = speed;
    }
  }
  resolveSized(zones, n);
  return zones;
}

}  // namespace

float brakeZoneSpeed(float radius) { return std::sqrt(kZoneGrip * 9.81f * std::max(0.0f, radius)) * 3.6f; }

float brakeZoneDistance(float fromKmh, float targetKmh) {
  const float t = std::max(1.0f, targetKmh / 3.6f), dt = 0.02f;
  float v = fromKmh / 3.6f, s = 0;
  while (v > t * kArrivalMargin && s < 5000.0f) {
    float pedal = tx::clamp01((v - t) / t);
    v -= (kFullBrake * pedal + kBodyDrag * v) * dt;
    s += v * dt;
  }
  return s;
}

std::vector<BrakeZonePlan> planBrakeZones(const std::vector<float>& radius, const BrakeZoneRules& rules) {
  if (radius.empty()) return {};
  return rules.fastestCar > 0 ? sizedZones(radius, rules) : sharpCornerZones(radius, rules);
}

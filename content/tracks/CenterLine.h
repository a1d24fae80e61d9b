#pragma once
#include <optional>
#include <string>
#include <vector>

#include "content/tracks/TrackAsset.h"
#include "engine/math/Vec.h"

// One evenly spaced point of a route's centre line with its frame.
struct CenterSample {
  tx::Vec3 position;  // road surface on the centre line
  tx::Vec3 tangent;   // unit, along the direction of travel (slope included)
  tx::Vec3 right;     // unit, across the surface towards the right edge (banking included)
  tx::Vec3 up;        // unit, surface normal
  tx::Vec3 flatRight; // unit, horizontal, to the right
  float width = 12.0f;
  float banking = 0.0f;
  float s = 0.0f;          // metres from the first sample
  float curvature = 0.0f;  // horizontal, 1/m, positive turning right; smoothed over a few metres
  int segment = 0;         // control point the sample follows (in the route's own order)
  int bridge = -1;         // index of the bridge span it belongs to, or -1

  tx::Vec3 at(float lateral) const { return position + right * lateral; }
  tx::Quat rotation() const;
};

// A closed centre line: a centripetal Catmull-Rom loop through the control points, resampled
// evenly by arc length. Index k+1 follows k and index 0 follows the last.
struct CenterLine {
  std::vector<CenterSample> samples;
  float length = 0.0f;
  float step = 0.0f;  // length / samples

  int count() const { return static_cast<int>(samples.size()); }
  int wrap(int i) const {
    int n = count();
    return ((i % n) + n) % n;
  }
  float wrapS(float s) const;
  // The frame at any arc position (linear between samples).
  CenterSample sampleAt(float s) const;
  // Shortest distance along the loop between two arc positions.
  float loopDistance(float a, float b) const;
};

struct CenterLineOptions {
  float step = 2.0f;
  bool reversed = false;
  float wallOffset = 1.5f;     // the loop must leave room for shoulders and walls
  float wallThickness = 0.6f;
  float bridgeClearance = 6.0f;
  float deckThickness = 1.0f;
};

// What the checks found about bridges: the lowest headroom under each bridge span (infinite
// when it crosses nothing).
struct CenterLineReport {
  std::vector<float> bridgeClearances;
};

// Builds and checks the loop. Refused (with the reason in `error`): fewer than three points, two
// neighbouring points in the same place, a width or banking out of range, a loop too short, a
// corner too tight for the road's width, a slope too steep, or the road meeting itself other than
// under a marked bridge with enough headroom.
std::optional<CenterLine> buildCenterLine(const TrackRoute& route, const CenterLineOptions& options,
                                          std::string& error, CenterLineReport* report = nullptr);

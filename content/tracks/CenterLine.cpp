/*
 * Builds the closed centre line of a race route from its control points and reads positions off
 * the result. buildCenterLine works in stages that depend on each other: check the points, trace a
 * dense spline, resample it at even arc steps, derive tangents, curvature and banked frames, then
 * judge slope, corner radius and crossings. A failed stage ends the build with a reason naming the
 * route. Reversing comes last, so the checks and bridge spans work in the route's own order. The
 * CenterLine methods treat arc positions as a loop, and the crossing check relies on loopDistance
 * for the same purpose.
 */
#include "content/tracks/CenterLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

namespace {

// Double-precision vector for the spline and the arc length sums, where thousands of short steps
// add up; the finished positions are stored as floats.
struct D3 {
  double x = 0, y = 0, z = 0;
  D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
};

D3 toD(const tx::Vec3& v) { return {v.x, v.y, v.z}; }
tx::Vec3 toF(const D3& d) { return {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)}; }

// Smoothstep over 0..1. Its slope is zero at both ends, so width and banking pass through a
// control point without a kink: u = 0.25 gives 0.156, u = 0.5 gives 0.5.
double smooth(double u) { return u * u * (3.0 - 2.0 * u); }

// A spline point before resampling; `segment` is the control point that its stretch starts from.
struct Dense {
  D3 p;
  float width;
  float banking;
  int segment;
};

// Barry-Goldman evaluation of the centripetal Catmull-Rom segment P1..P2 at knot t.
D3 catmullRom(const D3& p0, const D3& p1, const D3& p2, const D3& p3, double t0, double t1, double t2, double t3,
              double t) {
  // Every division is by a gap between knots, so no two neighbouring control points may coincide;
  // buildCenterLine refuses those before calling. At t = t1 the blends collapse to p1 and at t =
  // t2 to p2, so the curve passes through the control points.
  D3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
  D3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
  D3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
  D3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
  D3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
  return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// The span is half-open and may run over the loop's closure: from 8 to 2 on a ten-point route
// covers segments 8, 9, 0 and 1. Equal ends would match every segment, which is why readRoute
// refuses them.
bool inBridge(const TrackBridge& b, int segment) {
  if (b.from < b.to) return segment >= b.from && segment < b.to;
  return segment >= b.from || segment < b.to;
}

std::string at(const tx::Vec3& p) { return fmt::format("({:.0f}, {:.0f})", p.x, p.z); }

}  // namespace

tx::Quat CenterSample::rotation() const { return tx::Quat::lookRotation(tangent, up); }

// fmod keeps the sign of `s`, so a negative remainder is lifted by one lap: on a 100 m loop, -30
// becomes 70.
float CenterLine::wrapS(float s) const {
  if (length <= 0) return 0;
  float r = std::fmod(s, length);
  return r < 0 ? r + length : r;
}

// The shorter way round: on a 100 m loop, 5 and 95 differ by 90 but lie 10 m apart.
float CenterLine::loopDistance(float a, float b) const {
  float d = std::fabs(wrapS(a) - wrapS(b));
  return std::min(d, length - d);
}

// The line must have samples. Past the last sample it blends towards sample 0, which closes the
// loop.
CenterSample CenterLine::sampleAt(float s) const {
  s = wrapS(s);
  float fk = s / step;
  // Float rounding near the end of the lap can bring the quotient up to count(), hence the cap on
  // the index.
  int k = std::min(static_cast<int>(fk), count() - 1);
  float f = fk - static_cast<float>(k);
  const CenterSample& a = samples[k];
  const CenterSample& b = samples[wrap(k + 1)];
  // Starting from a copy of `a` carries over `segment` and `bridge`, which are indices and cannot
  // be blended.
  CenterSample out = a;
  out.position = a.position + (b.position - a.position) * f;
  out.tangent = (a.tangent + (b.tangent - a.tangent) * f).normalized();
  out.right = (a.right + (b.right - a.right) * f).normalized();
  out.up = (a.up + (b.up - a.up) * f).normalized();
  out.flatRight = (a.flatRight + (b.flatRight - a.flatRight) * f).normalized();
  out.width = a.width + (b.width - a.width) * f;
  out.banking = a.banking + (b.banking - a.banking) * f;
  out.curvature = a.curvature + (b.curvature - a.curvature) * f;
  out.s = s;
  return out;
}

std::optional<CenterLine> buildCenterLine(const TrackRoute& route, const CenterLineOptions& opt, std::string& error,
                                          CenterLineReport* report) {
  error.clear();
  const auto& pts = route.points;
  const int n = static_cast<int>(pts.size());
  auto fail = [&](std::string why) {
    error = "route \"" + route.id + "\": " + why;
    return std::nullopt;
  };
  if (n < 3) return fail(fmt::format("needs at least 3 control points to close a loop, has {}", n));
  float maxWidth = 0;
  for (int i = 0; i < n; ++i) {
    const TrackControlPoint& p = pts[i];
    // This comes before the range tests because a NaN compares false with every limit and would
    // slip through them.
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
        !std::isfinite(p.width) || !std::isfinite(p.banking))
      return fail(fmt::format("control point {} is not a finite number", i));
    if (p.width < 4.0f || p.width > 40.0f)
      return fail(fmt::format("control point {} has width {:g} m; a road is 4 to 40 m wide", i, p.width));
    if (std::fabs(p.banking) > 30.0f)
      return fail(fmt::format("control point {} is banked {:g} degrees; at most 30", i, p.banking));
    // The modulo also compares the last point with the first, since the loop closes between them.
    const TrackControlPoint& q = pts[(i + 1) % n];
    if ((q.position - p.position).length() < 1.0f)
      return fail(fmt::format("control points {} and {} are in the same place", i, (i + 1) % n));
    maxWidth = std::max(maxWidth, p.width);
  }

  // Dense points along the loop.
  std::vector<Dense> dense;
  for (int i = 0; i < n; ++i) {
    D3 p0 = toD(pts[(i + n - 1) % n].position), p1 = toD(pts[i].position), p2 = toD(pts[(i + 1) % n].position),
       p3 = toD(pts[(i + 2) % n].position);
    // Centripetal spacing: each knot gap is the square root of the chord, so a 25 m chord gives a
    // gap of 5.
    double t0 = 0, t1 = t0 + std::sqrt((p1 - p0).length()), t2 = t1 + std::sqrt((p2 - p1).length()),
           t3 = t2 + std::sqrt((p3 - p2).length());
    double chord = (p2 - p1).length();
    // About one point per 25 cm of chord: 10 m gives 40 points. Short chords still get 8, and the
    // cap of 4000 takes effect above 1000 m.
    int k = std::clamp(static_cast<int>(std::ceil(chord / 0.25)), 8, 4000);
    // The segment's end point is left out because the next segment begins with it.
    for (int j = 0; j < k; ++j) {
      double u = static_cast<double>(j) / k;
      double su = smooth(u);
      Dense d;
      d.p = catmullRom(p0, p1, p2, p3, t0, t1, t2, t3, t1 + u * (t2 - t1));
      d.width = static_cast<float>(pts[i].width + (pts[(i + 1) % n].width - pts[i].width) * su);
      d.banking = static_cast<float>(pts[i].banking + (pts[(i + 1) % n].banking - pts[i].banking) * su);
      d.segment = i;
      dense.push_back(d);
    }
  }
  // cum[j] is the arc length up to dense point j; the extra last entry includes the piece back to
  // point 0 and so holds the lap length.
  std::vector<double> cum(dense.size() + 1, 0.0);
  for (size_t j = 0; j < dense.size(); ++j) cum[j + 1] = cum[j] + (dense[(j + 1) % dense.size()].p - dense[j].p).length();
  const double total = cum.back();
  if (total < 100.0) return fail(fmt::format("the loop is {:.0f} m long; a race needs at least 100 m", total));

  CenterLine line;
  // The step is adjusted so that a whole number of samples fits the loop: 1001 m at a step of 2
  // gives 501 samples 1.998 m apart.
  const int m = std::max(16, static_cast<int>(std::lround(total / opt.step)));
  const double ds = total / m;
  line.length = static_cast<float>(total);
  line.step = static_cast<float>(ds);
  line.samples.resize(m);
  size_t j = 0;
  for (int k = 0; k < m; ++k) {
    // `s` only grows, so `j` carries on from the previous sample and the dense points are walked
    // once.
    double s = k * ds;
    while (j + 1 < dense.size() && cum[j + 1] <= s) ++j;
    double seg = cum[j + 1] - cum[j];
    double f = seg > 1e-12 ? (s - cum[j]) / seg : 0.0;
    const Dense& a = dense[j];
    const Dense& b = dense[(j + 1) % dense.size()];
    CenterSample& c = line.samples[k];
    c.position = toF(a.p + (b.p - a.p) * f);
    c.width = static_cast<float>(a.width + (b.width - a.width) * f);
    c.banking = static_cast<float>(a.banking + (b.banking - a.banking) * f);
    c.segment = a.segment;
    c.s = static_cast<float>(s);
  }

  // Frames and curvature.
  std::vector<float> heading(m), rawCurv(m);
  for (int k = 0; k < m; ++k) {
    CenterSample& c = line.samples[k];
    // The difference between both neighbours, not just the next one, centres the tangent on the
    // sample.
    c.tangent = (line.samples[line.wrap(k + 1)].position - line.samples[line.wrap(k - 1)].position).normalized();
    heading[k] = std::atan2(c.tangent.x, c.tangent.z) * tx::kRad2Deg;
  }
  // Headings jump between 180 and -180 degrees, so a plain subtraction would show a false turn
  // there. The neighbours are two steps apart, hence 2 * ds.
  for (int k = 0; k < m; ++k)
    rawCurv[k] = tx::deltaAngle(heading[line.wrap(k - 1)], heading[line.wrap(k + 1)]) * tx::kDeg2Rad /
                 static_cast<float>(2 * ds);
  // About 4 m to either side: with 2 m steps, five samples are averaged.
  const int window = std::max(1, static_cast<int>(std::lround(4.0 / ds)));
  for (int k = 0; k < m; ++k) {
    float sum = 0;
    for (int d = -window; d <= window; ++d) sum += rawCurv[line.wrap(k + d)];
    line.samples[k].curvature = sum / static_cast<float>(2 * window + 1);
  }
  for (CenterSample& c : line.samples) {
    tx::Vec3 r = tx::Vec3::up().cross(c.tangent).normalized();
    tx::Vec3 u = c.tangent.cross(r).normalized();
    float b = c.banking * tx::kDeg2Rad;
    c.flatRight = r;
    // Positive banking tips `right` downwards, so the right edge lies lower; at 30 degrees, 6 m
    // out is 3 m down.
    c.right = (r * std::cos(b) - u * std::sin(b)).normalized();
    c.up = (u * std::cos(b) + r * std::sin(b)).normalized();
    // Where spans overlap, the one listed last wins.
    for (size_t bi = 0; bi < route.bridges.size(); ++bi)
      if (inBridge(route.bridges[bi], c.segment)) c.bridge = static_cast<int>(bi);
  }

  // Checks on the finished loop.
  const float wallOut = opt.wallOffset + opt.wallThickness;
  for (const CenterSample& c : line.samples) {
    // tangent.y is the sine of the slope; the message converts it to rise over run, so 0.3 prints
    // as 31 %.
    if (std::fabs(c.tangent.y) > 0.25f)
      return fail(fmt::format("the road is too steep at {} ({:.0f} % grade; at most 25 %)", at(c.position),
                              100.0f * std::fabs(c.tangent.y) / std::max(0.01f, std::sqrt(1 - c.tangent.y * c.tangent.y))));
    // The inner wall must stay short of the bend's centre. A 12 m road with the default walls
    // needs 6 + 2.1 + 0.5 = 8.6 m of radius. Multiplying instead of dividing keeps straights, with
    // zero curvature, out of trouble.
    float need = c.width * 0.5f + wallOut + 0.5f;
    if (std::fabs(c.curvature) * need > 1.0f)
      return fail(fmt::format("the corner at {} is too tight: radius {:.1f} m for a road that needs {:.1f} m",
                              at(c.position), 1.0f / std::fabs(c.curvature), need));
  }
  std::vector<float> clearances(route.bridges.size(), std::numeric_limits<float>::infinity());
  // Length of a half circle at the widest road's clearance. Samples closer than this along the
  // loop belong to the same bend, so their nearness is no crossing.
  const float reach = static_cast<float>(M_PI) * (maxWidth * 0.5f + wallOut + 1.0f);
  // No smaller than the largest `limit` below, so searching a cell and its eight neighbours finds
  // every pair that is too close.
  const float cell = maxWidth + 2 * wallOut + 0.5f;
  std::unordered_map<int64_t, std::vector<int>> grid;
  // Masking `cz` stops a negative value from spreading its sign bits over the half that holds
  // `cx`.
  auto key = [&](int cx, int cz) { return (static_cast<int64_t>(cx) << 32) ^ static_cast<int64_t>(cz & 0xffffffff); };
  for (int k = 0; k < m; ++k) {
    const tx::Vec3& p = line.samples[k].position;
    // floor rather than a cast, which would put -0.5 and 0.5 into the same cell.
    grid[key(static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.z / cell)))].push_back(k);
  }
  for (int a = 0; a < m; ++a) {
    const CenterSample& ca = line.samples[a];
    int cx = static_cast<int>(std::floor(ca.position.x / cell)), cz = static_cast<int>(std::floor(ca.position.z / cell));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        auto it = grid.find(key(cx + dx, cz + dz));
        if (it == grid.end()) continue;
        for (int b : it->second) {
          // Visits each pair once and skips a sample's pairing with itself.
          if (b <= a) continue;
          const CenterSample& cb = line.samples[b];
          float hx = ca.position.x - cb.position.x, hz = ca.position.z - cb.position.z;
          float limit = (ca.width + cb.width) * 0.5f + 2 * wallOut + 0.5f;
          if (hx * hx + hz * hz >= limit * limit) continue;
          if (line.loopDistance(ca.s, cb.s) <= reach) continue;
          // A crossing needs exactly one of the two on a bridge span; both or neither is refused.
          bool ba = ca.bridge >= 0, bb = cb.bridge >= 0;
          if (ba == bb)
            return fail(fmt::format("the road meets itself at {} ({:.0f} m and {:.0f} m along the line) without a "
                                    "bridge",
                                    at(ca.position), ca.s, cb.s));
          // The bridge mark decides which is upper, not the height, so a span passing below the
          // other road gets negative headroom and is refused.
          const CenterSample& upper = ba ? ca : cb;
          const CenterSample& lower = ba ? cb : ca;
          float headroom = upper.position.y - lower.position.y - opt.deckThickness;
          float& slot = clearances[upper.bridge];
          slot = std::min(slot, headroom);
          if (headroom < opt.bridgeClearance)
            return fail(fmt::format("bridge {} leaves {:.1f} m of headroom over the road at {}; it needs {:.1f} m",
                                    upper.bridge, headroom, at(lower.position), opt.bridgeClearance));
        }
      }
  }
  if (report) report->bridgeClearances = clearances;

  if (opt.reversed) {
    std::vector<CenterSample> rev(m);
    for (int k = 0; k < m; ++k) {
      // Sample 0 stays where it was and the rest follow backwards: with 500 samples, index 1 takes
      // the old 499. `up` holds for both directions, while the signed sideways values flip.
      CenterSample c = line.samples[(m - k) % m];
      c.tangent = -c.tangent;
      c.right = -c.right;
      c.flatRight = -c.flatRight;
      c.curvature = -c.curvature;
      c.banking = -c.banking;
      c.s = static_cast<float>(k * ds);
      rev[k] = c;
    }
    line.samples = std::move(rev);
  }
  return line;
}

#include "engine/physics/BoxRay.h"

#include <algorithm>
#include <cmath>

namespace tx::physics_detail {

namespace {

// In double: the box may be kilometres wide while the margin is centimetres.
struct D3 {
  double v[3];
  double& operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
};

D3 toD(const btVector3& a) { return {{a.x(), a.y(), a.z()}}; }

struct Ray {
  D3 o, d;  // point at t: o + t·d, t in 0..1
  double at(int axis, double t) const { return o[axis] + t * d[axis]; }
};

struct Best {
  double t = 2;  // beyond the segment: nothing yet
  D3 normal{};
  void offer(double t1, const D3& n) {
    if (t1 >= 0 && t1 <= 1 && t1 < t) {
      t = t1;
      normal = n;
    }
  }
};

// Whether the segment meets the sharp box of half extents `half`; where it enters (below 0 when it
// starts inside) and the axis of the face it enters by.
bool slabEntry(const Ray& r, const D3& half, double& enter, int& axis) {
  double near = -1e300, far = 1e300;
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (r.d[i] == 0) {
      if (std::fabs(r.o[i]) > half[i]) return false;
      continue;
    }
    double t1 = (-half[i] - r.o[i]) / r.d[i], t2 = (half[i] - r.o[i]) / r.d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > near) {
      near = t1;
      axis = i;
    }
    far = std::min(far, t2);
    if (near > far) return false;
  }
  enter = near;
  return axis >= 0 && far >= 0 && near <= 1;
}

D3 faceNormal(const Ray& r, int axis) {
  D3 n{};
  n[axis] = r.d[axis] > 0 ? -1.0 : 1.0;
  return n;
}

// The ray against the round of radius `margin` about a segment along `axis` (an edge of the box).
void edge(const Ray& r, const D3& inner, double margin, int axis, double sb, double sc, Best& best) {
  const int b = (axis + 1) % 3, c = (axis + 2) % 3;
  const double qb = r.o[b] - sb * inner[b], qc = r.o[c] - sc * inner[c];
  const double A = r.d[b] * r.d[b] + r.d[c] * r.d[c];
  if (A == 0) return;  // along the edge: it meets a face or a corner first
  const double B = qb * r.d[b] + qc * r.d[c], C = qb * qb + qc * qc - margin * margin;
  const double disc = B * B - A * C;
  if (disc < 0) return;
  const double t = (-B - std::sqrt(disc)) / A;
  if (std::fabs(r.at(axis, t)) > inner[axis]) return;
  D3 n{};
  n[b] = (qb + t * r.d[b]) / margin;
  n[c] = (qc + t * r.d[c]) / margin;
  best.offer(t, n);
}

// The ray against the ball of radius `margin` about a corner.
void corner(const Ray& r, const D3& p, double margin, Best& best) {
  D3 q{{r.o[0] - p[0], r.o[1] - p[1], r.o[2] - p[2]}};
  double A = 0, B = 0, C = -margin * margin;
  for (int i = 0; i < 3; ++i) {
    A += r.d[i] * r.d[i];
    B += q[i] * r.d[i];
    C += q[i] * q[i];
  }
  const double disc = B * B - A * C;
  if (A == 0 || disc < 0) return;
  const double t = (-B - std::sqrt(disc)) / A;
  D3 n{};
  for (int i = 0; i < 3; ++i) n[i] = (q[i] + t * r.d[i]) / margin;
  best.offer(t, n);
}

}  // namespace

bool rayRoundedBox(const btVector3& from, const btVector3& to, const btVector3& innerHalf, btScalar marginIn,
                   BoxRayHit& hit) {
  const Ray r{toD(from), toD(to - from)};
  const D3 inner = toD(innerHalf);
  const double margin = marginIn;

  // Starting inside (or on the surface): the shape is not seen.
  double outside2 = 0;
  for (int i = 0; i < 3; ++i) {
    double q = std::max(std::fabs(r.o[i]) - inner[i], 0.0);
    outside2 += q * q;
  }
  if (outside2 <= margin * margin) return false;

  // The rounded box lies inside the sharp one grown by the margin. Entering that through the flat
  // part of a face is the answer; otherwise the ray passes an edge or a corner first.
  const D3 grown{{inner[0] + margin, inner[1] + margin, inner[2] + margin}};
  double enter;
  int axis;
  if (!slabEntry(r, grown, enter, axis)) return false;
  Best best;
  bool flat = enter >= 0;
  for (int i = 0; i < 3 && flat; ++i)
    if (i != axis && std::fabs(r.at(i, enter)) > inner[i]) flat = false;
  if (flat) {
    best.offer(enter, faceNormal(r, axis));
  } else {
    // The rounded box is three slabs (the box grown along one axis), twelve edge rounds and eight
    // corner balls; the first entry into any of them is the entry into the whole.
    for (int k = 0; k < 3; ++k) {
      D3 slab = inner;
      slab[k] += margin;
      double t;
      int a;
      if (slabEntry(r, slab, t, a)) best.offer(t, faceNormal(r, a));
    }
    for (int a = 0; a < 3; ++a)
      for (double sb : {-1.0, 1.0})
        for (double sc : {-1.0, 1.0}) edge(r, inner, margin, a, sb, sc, best);
    for (double sx : {-1.0, 1.0})
      for (double sy : {-1.0, 1.0})
        for (double sz : {-1.0, 1.0}) corner(r, D3{{sx * inner[0], sy * inner[1], sz * inner[2]}}, margin, best);
  }
  if (best.t > 1) return false;
  hit.fraction = static_cast<btScalar>(best.t);
  hit.normal = btVector3(static_cast<btScalar>(best.normal[0]), static_cast<btScalar>(best.normal[1]),
                         static_cast<btScalar>(best.normal[2]))
                   .normalized();
  return true;
}

}  // namespace tx::physics_detail

/*
 * Builds, blends and takes apart rotations held as unit quaternions, and turns hex colour text
 * into floats. A rotation comes from a look direction or from a pair of directions; a limited turn
 * measures the gap in degrees and hands slerp the matching fraction. The functions share no state.
 * A look or start direction too short to normalise gives the identity.
 */
#include "engine/math/Vec.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tx {

Quat Quat::lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  Vec3 f = forwardIn.normalized();
  if (f.sqrLength() < 1e-12f) return {};
  Vec3 r = upIn.cross(f);
  // With up parallel to forward there is no right axis, so world up stands in, or world forward
  // when f is within about 8 degrees of vertical.
  if (r.sqrLength() < 1e-12f) r = (std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::forward()).cross(f);
  r = r.normalized();
  Vec3 u = f.cross(r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch solves first for a component that is large here, so the divisor s stays well away
  // from zero. A half turn about y has diagonal -1, 1, -1: the trace is -1, the y branch gets s =
  // 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = a.dot(b);
  if (d > 0.999999f) return {};
  // Opposite directions have a zero cross product, so a perpendicular axis is picked; if a lies
  // along x, up serves instead.
  if (d < -0.999999f) {
    Vec3 axis = Vec3::right().cross(a);
    if (axis.sqrLength() < 1e-6f) axis = Vec3::up().cross(a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = a.cross(b);
  // c has length sin θ and w is 1 + cos θ, which normalise to the half angle. At 90 degrees both
  // are 1 and become 0.707.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(const Quat& a, const Quat& bIn, float t) {
  t = clamp01(t);
  Quat b = bIn;
  float d = a.dot(b);
  // q and -q are the same rotation; flipping one takes the shorter arc.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Near-equal rotations would divide by a sine close to zero.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::angle(const Quat& a, const Quat& b) {
  float d = std::fabs(a.dot(b));
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quat Quat::rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float a = angle(from, to);
  if (a < 1e-4f) return to;
  // A gap of 90 degrees with maxDegrees 30 gives t = 1/3.
  return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): q = Ry * Rx * Rz, read back from the rotation matrix.
  float sinx = 2.0f * (w * x - y * z);      // -m12
  float m10 = 2.0f * (x * y + w * z);       // sin z cos x
  float m11 = 1.0f - 2.0f * (x * x + z * z);  // cos z cos x
  float cosx = std::sqrt(m10 * m10 + m11 * m11);
  float ex, ey, ez;
  if (cosx < 1e-5f) {
    // Looking straight up or down: yaw and roll turn about the same axis, so roll is folded into yaw.
    ex = std::copysign(kPi / 2, sinx);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  } else {
    ex = std::atan2(sinx, cosx);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(m10, m11);
  }
  auto wrap = [](float rad) {
    float d = std::fmod(rad * kRad2Deg, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f || d == 0.0f ? 0.0f : d;  // also turns -0 and a rounded-up 360 into 0
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

bool Color::parseHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    char buf[3] = {text[1 + i * 2], text[2 + i * 2], 0};
    // strtol would take a sign or a space; a colour is hex digits only.
    if (!std::isxdigit(static_cast<unsigned char>(buf[0])) || !std::isxdigit(static_cast<unsigned char>(buf[1])))
      return false;
    char* end = nullptr;
    long c = std::strtol(buf, &end, 16);
    if (*end != 0) return false;
    v[i] = static_cast<unsigned>(c);
  }
  // Written only once every pair has parsed, so a failure leaves out untouched.
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

}  // namespace tx

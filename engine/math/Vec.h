/*
 * Value types and scalar helpers for game maths: vectors, rotations, colours and rectangles, with
 * y up, z forward and angles in degrees at the interface. The types hold plain floats and own
 * nothing, so they copy freely. Rotations are multiplied together and then applied to vectors with
 * the same operator. Most interpolation here clamps its fraction to 0..1, and normalising
 * something too short gives a fixed fallback instead of dividing by nearly zero.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace tx {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline float clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float clamp01(float x) { return clamp(x, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Works for descending ranges too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75. Equal ends give
// 0 instead of a division by zero.
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
inline float moveTowards(float cur, float target, float maxDelta) {
  // Returning target itself ends the motion exactly there, without overshoot or a rounding
  // remainder.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// Zero counts as positive, so the result is never 0.
inline float sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }
// Shortest signed difference between two angles in degrees.
inline float deltaAngle(float from, float to) {
  // fmod leaves a value strictly between -360 and 360, so one correction is enough. From 350 to 10
  // the raw -340 becomes 20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of each component, with no tolerance; a NaN makes a vector unequal even to
  // itself.
  bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // A vector of length 1e-6 or less becomes zero, not a unit vector.
  Vec2 normalized() const { float l = length(); return l > 1e-6f ? *this / l : Vec2{}; }
  static Vec2 lerp(Vec2 a, Vec2 b, float t) { t = clamp01(t); return a + (b - a) * t; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vec3&) const = default;
  // Any index other than 0 or 1 selects z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  // The order of operands sets the sign: up cross forward is right, which Quat::lookRotation
  // relies on.
  Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float sqrLength() const { return dot(*this); }
  float length() const { return std::sqrt(sqrLength()); }
  // Too short a vector comes back as zero, so callers that need a direction must test the result.
  Vec3 normalized() const { float l = length(); return l > 1e-6f ? *this / l : Vec3{}; }
  Vec3 scaled(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { t = clamp01(t); return a + (b - a) * t; }
  // onNormal need not have unit length, as its squared length is divided out: (3, 4, 0) on (2, 0,
  // 0) gives 6 / 4 = 1.5, hence (3, 0, 0).
  static Vec3 project(const Vec3& v, const Vec3& onNormal) {
    float d = onNormal.sqrLength();
    return d < 1e-12f ? Vec3{} : onNormal * (v.dot(onNormal) / d);
  }
  // With a zero normal the projection is zero and v comes back unchanged.
  static Vec3 projectOnPlane(const Vec3& v, const Vec3& n) { return v - project(v, n); }
  // Unsigned angle in degrees.
  static float angle(const Vec3& a, const Vec3& b) {
    float d = std::sqrt(a.sqrLength() * b.sqrLength());
    if (d < 1e-12f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    return std::acos(clamp(a.dot(b) / d, -1.0f, 1.0f)) * kRad2Deg;
  }
  static Vec3 moveTowards(const Vec3& cur, const Vec3& target, float maxDelta) {
    Vec3 d = target - cur;
    float l = d.length();
    // Also keeps the division below away from a length near zero.
    if (l <= maxDelta || l < 1e-9f) return target;
    return cur + d / l * maxDelta;
  }
};
inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

// The default value is the identity rotation. Applying and inverting a rotation both expect unit
// length, so normalise after editing components by hand.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  static Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 a = axis.normalized();
    // A quaternion stores half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Z, then X, then Y, in degrees (the usual game-engine order).
  static Quat euler(float ex, float ey, float ez) {
    // In a product the rightmost factor acts on a vector first, so changing the order of these
    // factors changes the rotation.
    return angleAxis(ey, Vec3::up()) * angleAxis(ex, Vec3::right()) * angleAxis(ez, Vec3::forward());
  }
  static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
  static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
  static Quat fromToRotation(const Vec3& from, const Vec3& to);
  static Quat slerp(const Quat& a, const Quat& b, float t);
  static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
  static float angle(const Quat& a, const Quat& b);

  // Composes rotations: (a * b) * v equals a * (b * v), so b is applied first. The product is not
  // commutative.
  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Rotates v with two cross products instead of two quaternion products; this holds for unit
  // length only. For 90 degrees about up and v = forward, t is (1.414, 0, 0) and the sum comes to
  // (1, 0, 0), which is right.
  Vec3 operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
  }
  bool operator==(const Quat&) const = default;
  // The conjugate, which equals the inverse only at unit length.
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion with almost no length has no direction to keep, so it becomes the identity.
    return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  float dot(const Quat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
};

// Channels are not clamped, so scaling may take them above 1. The default is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  // Alpha is scaled along with the colour channels.
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static Color lerp(const Color& x, const Color& y, float t) {
    t = clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // "#rrggbb" or "#rrggbbaa"; false when the text is not such a colour.
  static bool parseHex(const char* text, Color& out);
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  bool operator==(const Rect&) const = default;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // All four edges count as inside, so a point on a border shared by two rectangles lies in both.
  // A negative width or height contains nothing.
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

}  // namespace tx

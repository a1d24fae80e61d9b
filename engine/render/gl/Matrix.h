#pragma once
#include <array>

#include "engine/math/Vec.h"

namespace tx {
class Transform;
class Camera;
}  // namespace tx

namespace tx::gl {

// Column-major 4x4 matrix as OpenGL takes it: m[column * 4 + row].
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  static Mat4 translation(const Vec3& t);
  static Mat4 scale(const Vec3& s);
  static Mat4 rotation(const Quat& q);
  static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
  // Right-handed OpenGL projection of a vertical field of view in degrees.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
  static Mat4 orthographic(float left, float right, float bottom, float top, float nearClip, float farClip);

  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(const Vec3& p) const;  // with the perspective divide
  Vec3 transformDirection(const Vec3& d) const;
  // x, y, z, w of m * (p, 1)
  std::array<float, 4> transform4(const Vec3& p) const;
  // Inverse of a rotation + translation (+ uniform or axis scale) matrix.
  Mat4 inverseAffine() const;
  // Upper 3x3 of the inverse transpose, for normals; column-major 9 floats.
  std::array<float, 9> normalMatrix() const;
};

// The object's matrix built from its local poses up the hierarchy (scale included).
Mat4 worldMatrix(const Transform& t);

// The world as a camera sees it. The world is left-handed (x right, y up, z forward), as the game's
// scenes are laid out; the view matrix turns it into OpenGL's right-handed eye space.
struct CameraView {
  Mat4 view;
  Mat4 projection;
  Mat4 viewProjection;
  Vec3 position;
  Vec3 forward;
  float aspect = 1;
  // Frustum planes (a, b, c, d): a*x + b*y + c*z + d >= 0 inside.
  std::array<std::array<float, 4>, 6> planes{};

  static CameraView of(const Camera& camera, float aspect);
  // A sphere wholly outside the frustum is culled.
  bool sphereVisible(const Vec3& centre, float radius) const;
  // World point to pixel coordinates of a viewport of the given size (origin bottom-left); false
  // when the point is behind the camera.
  bool worldToViewport(const Vec3& world, float width, float height, Vec2& out, float* depth = nullptr) const;
  // Pixels one world unit spans one metre in front of the camera, in a viewport `height` pixels high
  // (a thing of size s at distance d is s * pixelsPerUnitAtOne / d pixels tall).
  float pixelsPerUnitAtOne(float height) const { return height * 0.5f * projection.at(1, 1); }
};

}  // namespace tx::gl

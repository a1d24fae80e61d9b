/*
 * Builds the matrices and camera views that the OpenGL drawing code works with. Mat4 values
 * multiply column vectors, so in a product the right-hand matrix acts first, and world matrices
 * are chained parent times child. CameraView::of inverts the camera's pose, joins it with a
 * projection and cuts six frustum planes out of the result. The visibility test and the pixel
 * mapping then read only those stored values, so a view has to be made afresh whenever the camera
 * moves.
 */
#include "engine/render/gl/Matrix.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace tx::gl {

Mat4 Mat4::translation(const Vec3& t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::scale(const Vec3& s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::rotation(const Quat& q) {
  // Normalised first, because a quaternion of another length could bring scale into the columns.
  // Each column is where one axis lands after the turn.
  Quat n = q.normalized();
  Vec3 cx = n * Vec3::right(), cy = n * Vec3::up(), cz = n * Vec3::forward();
  Mat4 r;
  r.at(0, 0) = cx.x, r.at(1, 0) = cx.y, r.at(2, 0) = cx.z;
  r.at(0, 1) = cy.x, r.at(1, 1) = cy.y, r.at(2, 1) = cy.z;
  r.at(0, 2) = cz.x, r.at(1, 2) = cz.y, r.at(2, 2) = cz.z;
  return r;
}

Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
  // Gives translation * rotation * scale without two full products: scaling a column stretches the
  // object along its own axis before it is turned.
  Mat4 r = rotation(q);
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) *= s.x;
    r.at(row, 1) *= s.y;
    r.at(row, 2) *= s.z;
  }
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
  // The default matrix is the identity, so its ones must go: a 1 left at (3, 3) would be added to
  // w, which has to be exactly -z.
  r.m.fill(0);
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // Maps eye z = -n to depth -1 and z = -f to 1. With n = 1 and f = 3 the two terms are -2 and -3:
  // z = -1 gives -1 over w 1, z = -3 gives 3 over w 3.
  r.at(2, 2) = (f + n) / (n - f);
  r.at(2, 3) = 2 * f * n / (n - f);
  r.at(3, 2) = -1;
  return r;
}

Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 2 / (rt - l);
  r.at(1, 1) = 2 / (t - b);
  r.at(2, 2) = -2 / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

std::array<float, 4> Mat4::transform4(const Vec3& p) const {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row)
    out[static_cast<size_t>(row)] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
  return out;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
  auto v = transform4(p);
  // A point in the plane of the eye has w near zero; it is then left undivided rather than turned
  // into infinities.
  float w = std::fabs(v[3]) > 1e-12f ? v[3] : 1.0f;
  return {v[0] / w, v[1] / w, v[2] / w};
}

Vec3 Mat4::transformDirection(const Vec3& d) const {
  // Leaves out the translation column, and the result keeps any scale, so it is not unit length in
  // general.
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

namespace {
// Inverse of the upper 3x3; zero when singular.
std::array<float, 9> inverse3(const Mat4& a) {
  float m00 = a.at(0, 0), m01 = a.at(0, 1), m02 = a.at(0, 2);
  float m10 = a.at(1, 0), m11 = a.at(1, 1), m12 = a.at(1, 2);
  float m20 = a.at(2, 0), m21 = a.at(2, 1), m22 = a.at(2, 2);
  // Cofactors of the first column serve twice: for the determinant and as the first row of the
  // inverse.
  float c00 = m11 * m22 - m12 * m21, c01 = m02 * m21 - m01 * m22, c02 = m01 * m12 - m02 * m11;
  float det = m00 * c00 + m10 * c01 + m20 * c02;
  std::array<float, 9> r{};  // row-major inverse
  if (std::fabs(det) < 1e-20f) return r;
  float k = 1.0f / det;
  r[0] = c00 * k, r[1] = c01 * k, r[2] = c02 * k;
  r[3] = (m12 * m20 - m10 * m22) * k, r[4] = (m00 * m22 - m02 * m20) * k, r[5] = (m02 * m10 - m00 * m12) * k;
  r[6] = (m10 * m21 - m11 * m20) * k, r[7] = (m01 * m20 - m00 * m21) * k, r[8] = (m00 * m11 - m01 * m10) * k;
  return r;
}
}  // namespace

Mat4 Mat4::inverseAffine() const {
  auto inv = inverse3(*this);
  Mat4 r;
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) r.at(row, c) = inv[static_cast<size_t>(row * 3 + c)];
  Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
  // Undoing y = A * x + t gives x = A^-1 * y - A^-1 * t, so the new translation needs the inverted
  // 3x3 to be in place already.
  for (int row = 0; row < 3; ++row)
    r.at(row, 3) = -(r.at(row, 0) * t.x + r.at(row, 1) * t.y + r.at(row, 2) * t.z);
  return r;
}

std::array<float, 9> Mat4::normalMatrix() const {
  auto inv = inverse3(*this);  // row-major; its transpose in column-major is the same numbers
  return inv;
}

Mat4 worldMatrix(const Transform& t) {
  Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  // Recurses to the root, which ends up leftmost. Multiplying whole matrices keeps the shear that
  // a turned child gets under an unevenly scaled parent.
  return t.parent() ? worldMatrix(*t.parent()) * local : local;
}

CameraView CameraView::of(const Camera& camera, float aspect) {
  CameraView v;
  const Transform& t = camera.transform();
  v.position = t.position();
  Quat rot = t.rotation();
  v.forward = rot * Vec3::forward();
  // Zero, negative and NaN aspects all fail this comparison and become 1, so perspective does not
  // divide by them.
  v.aspect = aspect > 0 ? aspect : 1.0f;
  // Camera-to-world without scale, then z flipped into a right-handed eye space looking down -z.
  Mat4 camToWorld = Mat4::trs(v.position, rot, Vec3::one());
  v.view = Mat4::scale({1, 1, -1}) * camToWorld.inverseAffine();
  float nearClip = camera.nearClip > 1e-4f ? camera.nearClip : 1e-4f;
  // Keeps the far plane beyond the near one, since perspective divides by n - f. A near of 0.3
  // with a far of 0.1 gives a far of 0.301.
  float farClip = camera.farClip > nearClip + 1e-3f ? camera.farClip : nearClip + 1e-3f;
  v.projection = Mat4::perspective(camera.verticalFieldOfView(v.aspect), v.aspect, nearClip, farClip);
  v.viewProjection = v.projection * v.view;
  // Gribb-Hartmann plane extraction from the combined matrix.
  const Mat4& m = v.viewProjection;
  auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  for (int i = 0; i < 4; ++i) {
    size_t k = static_cast<size_t>(i);
    // Inside the frustum -w <= x <= w, so w + x and w - x are both non-negative; y and z work
    // alike. The order is left, right, bottom, top, near, far.
    v.planes[0][k] = r3[k] + r0[k];
    v.planes[1][k] = r3[k] - r0[k];
    v.planes[2][k] = r3[k] + r1[k];
    v.planes[3][k] = r3[k] - r1[k];
    v.planes[4][k] = r3[k] + r2[k];
    v.planes[5][k] = r3[k] - r2[k];
  }
  for (auto& p : v.planes) {
    // With a unit normal, a plane's value at a point is a true distance, which sphereVisible
    // compares with a radius.
    float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (l > 1e-12f)
      for (auto& c : p) c /= l;
  }
  return v;
}

bool CameraView::sphereVisible(const Vec3& c, float radius) const {
  // Errs towards visible: a sphere near a corner can lie outside the frustum and still not be
  // wholly behind one single plane.
  for (const auto& p : planes)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
  return true;
}

bool CameraView::worldToViewport(const Vec3& world, float width, float height, Vec2& out,
                                 float* depth) const {
  auto clip = viewProjection.transform4(world);
  // w is the distance along the view direction. Points off to the side still return true, with
  // coordinates outside the viewport; on false, out and depth stay untouched.
  if (clip[3] <= 1e-6f) return false;
  float nx = clip[0] / clip[3], ny = clip[1] / clip[3];
  // Takes -1..1 to 0..size: nx = 0.5 in a width of 800 gives 0.75 * 800 = 600.
  out = {(nx * 0.5f + 0.5f) * width, (ny * 0.5f + 0.5f) * height};
  if (depth) *depth = clip[2] / clip[3];
  return true;
}

}  // namespace tx::gl

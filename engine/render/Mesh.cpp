/*
 * Edits indexed triangle meshes and generates simple shapes centred on the origin. Positions,
 * normals, uvs and colours are parallel arrays joined by vertex number. The editing methods end in
 * touch(), and code that writes the public arrays directly has to call it too. The shape builders
 * return a fresh mesh still at version 0, with no vertex colours.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace tx {

void Mesh::clear() {
  vertices.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
  touch();
}

void Mesh::recalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  // Stops at the last whole triangle: of 7 indices, the seventh is ignored.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle naming a vertex that does not exist is skipped whole, since adding its normal
    // would write past the array.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The cross product's length is twice the triangle's area, so large triangles weigh more in a
    // shared vertex's normal.
    Vec3 n = (vertices[b] - vertices[a]).cross(vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) n = n.normalized();
  touch();
}

void Mesh::bounds(Vec3& mn, Vec3& mx) const {
  if (vertices.empty()) {
    mn = mx = {};
    return;
  }
  mn = mx = vertices[0];
  for (auto& v : vertices) {
    mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
    mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
  }
}

void Mesh::append(const Mesh& o, const Vec3& offset, const Quat& rotation) {
  // Taken before any vertex is added: with 4 vertices already here, index 2 of the other mesh
  // becomes 6. Both meshes should fill the same arrays, or normals, uvs and colours no longer line
  // up with the vertices.
  uint32_t base = static_cast<uint32_t>(vertices.size());
  for (auto& v : o.vertices) vertices.push_back(offset + rotation * v);
  for (auto& n : o.normals) normals.push_back(rotation * n);
  for (auto& uv : o.uvs) uvs.push_back(uv);
  for (auto& c : o.colors) colors.push_back(c);
  for (auto i : o.indices) indices.push_back(base + i);
  touch();
}

std::shared_ptr<Mesh> Mesh::box(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  Vec3 h = size * 0.5f;
  const Vec3 dirs[6] = {Vec3::right(), Vec3::left(), Vec3::up(), Vec3::down(), Vec3::forward(), Vec3::back()};
  for (const Vec3& n : dirs) {
    // The in-plane axis must not be parallel to the normal, or the cross product below would be
    // zero.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3::right() : Vec3::up();
    Vec3 v = n.cross(u);
    uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int k = 0; k < 4; ++k) {
      float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
      float sv = (k >= 2) ? 1.0f : -1.0f;
      // A corner of a cube reaching 1 each way, then scaled: size (2, 4, 6) halves to (1, 2, 3),
      // so (1, -1, -1) becomes (1, -2, -3).
      Vec3 p = n + u * su + v * sv;
      m->vertices.push_back(p.scaled(h));
      m->normals.push_back(n);
      m->uvs.push_back({(su + 1) * 0.5f, (sv + 1) * 0.5f});
    }
    // Winding chosen so the face looks along its normal.
    m->indices.insert(m->indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::plane(float width, float depth, int segments) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(1, segments);
  for (int z = 0; z <= segments; ++z)
    for (int x = 0; x <= segments; ++x) {
      float fx = static_cast<float>(x) / segments, fz = static_cast<float>(z) / segments;
      m->vertices.push_back({(fx - 0.5f) * width, 0, (fz - 0.5f) * depth});
      m->normals.push_back(Vec3::up());
      m->uvs.push_back({fx, fz});
    }
  // A grid line has one more vertex than cells: one segment gives rows of 2 and the indices 0, 2,
  // 1, 1, 2, 3.
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int z = 0; z < segments; ++z)
    for (int x = 0; x < segments; ++x) {
      uint32_t a = static_cast<uint32_t>(z) * row + static_cast<uint32_t>(x);
      m->indices.insert(m->indices.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
    }
  return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int sides) {
  auto m = std::make_shared<Mesh>();
  sides = std::max(3, sides);
  float hh = height * 0.5f;
  // The last column repeats the first position so the texture can end at u = 1 instead of running
  // back to 0: 16 sides make 17 columns.
  for (int i = 0; i <= sides; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    Vec3 n{std::cos(a), 0, std::sin(a)};
    m->vertices.push_back({n.x * radius, -hh, n.z * radius});
    m->vertices.push_back({n.x * radius, hh, n.z * radius});
    m->normals.push_back(n);
    m->normals.push_back(n);
    m->uvs.push_back({static_cast<float>(i) / static_cast<float>(sides), 0});
    m->uvs.push_back({static_cast<float>(i) / static_cast<float>(sides), 1});
  }
  for (int i = 0; i < sides; ++i) {
    uint32_t a = static_cast<uint32_t>(i * 2);
    m->indices.insert(m->indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? hh : -hh;
    Vec3 n = cap ? Vec3::up() : Vec3::down();
    // The caps cannot reuse the side's vertices, whose normals point outwards from the axis.
    uint32_t centre = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back({0, y, 0});
    m->normals.push_back(n);
    m->uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i <= sides; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
      m->vertices.push_back({std::cos(a) * radius, y, std::sin(a) * radius});
      m->normals.push_back(n);
      m->uvs.push_back({0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (int i = 0; i < sides; ++i) {
      uint32_t a = centre + 1 + static_cast<uint32_t>(i);
      // Seen from outside, the rim runs opposite ways round on the two caps, so the order is
      // swapped to face both outwards.
      if (cap)
        m->indices.insert(m->indices.end(), {centre, a + 1, a});
      else
        m->indices.insert(m->indices.end(), {centre, a, a + 1});
    }
  }
  return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int rings, int sectors) {
  auto m = std::make_shared<Mesh>();
  rings = std::max(2, rings);
  sectors = std::max(3, sectors);
  // The first and last rows sit on the poles, a full row of vertices each, so one triangle of a
  // quad there has practically no area.
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= sectors; ++s) {
      float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(sectors);
      Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      m->vertices.push_back(n * radius);
      m->normals.push_back(n);
      m->uvs.push_back({static_cast<float>(s) / static_cast<float>(sectors),
                        static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  uint32_t row = static_cast<uint32_t>(sectors + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sectors; ++s) {
      uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      m->indices.insert(m->indices.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
    }
  return m;
}

}  // namespace tx

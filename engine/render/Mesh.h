#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vec.h"

namespace tx {

// Triangle mesh data; procedural shapes are built here and by the track builder.
class Mesh : public Asset {
 public:
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;  // optional, per vertex
  std::vector<uint32_t> indices;
  uint64_t version = 0;  // bumped on change, so a backend re-uploads

  void clear();
  void recalculateNormals();
  void touch() { ++version; }
  // Axis-aligned bounds in local space.
  void bounds(Vec3& min, Vec3& max) const;

  static std::shared_ptr<Mesh> box(const Vec3& size);
  static std::shared_ptr<Mesh> plane(float width, float depth, int segments = 1);
  static std::shared_ptr<Mesh> cylinder(float radius, float height, int sides = 16);  // axis y
  static std::shared_ptr<Mesh> sphere(float radius, int rings = 8, int sectors = 12);
  // Appends other (moved by offset and rotated) to this mesh.
  void append(const Mesh& other, const Vec3& offset = {}, const Quat& rotation = {});
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace tx

#pragma once
// Internal to engine/physics: the triangles of the static meshes, in world space, filed in a
// uniform grid over the ground plane (x, z). A ray walks only the cells under its path, nearest
// first, and stops once its nearest hit lies within the cells walked: a wheel's short ray down
// meets one cell and a handful of triangles, where Bullet would walk the tree of every mesh piece
// whose box the ray is in. Rebuilt when first asked for after a mesh joined or left.
//
// Cells: square, `cell_` metres a side, a quarter of the typical triangle (so the small road
// triangles a wheel stands on are few to a cell, while the big ground triangles lie in many), made
// larger when the cells or the references to triangles would take too much memory. A triangle is
// filed in every cell its (x, z) shadow overlaps. A cell whose triangles all lie above or below the
// ray's piece in it is passed by; in a cell, a triangle whose bounds miss the bounds of the ray's
// piece is not tested (a feeler above the road passes the road's and the ground's triangles by).
// Hits follow Bullet's own ray-triangle test (the plane crossing,
// then the point inside every edge within a relative tolerance), so a ray finds here what it found
// in the mesh trees.
#include <cstdint>
#include <vector>

#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

class TriangleGrid {
 public:
  // What a ray asks of the grid. Triangles belong to owners (the objects' tags: every piece of one
  // collider has the same); `sees` is asked once an owner per ray.
  struct Ray {
    virtual ~Ray() = default;
    virtual bool sees(const ObjTag& owner) = 0;
    // A hit nearer than `reach`, as a fraction of the segment; the normal faces the segment's start,
    // not normalised. The ray may lower `reach`.
    virtual void hit(const ObjTag& owner, btScalar fraction, const btVector3& normal) = 0;
    btScalar reach = 1;
  };

  // Whether the grid can hold the object: a static triangle mesh, scaled or not, with a tag.
  static bool holds(const btCollisionObject& o);
  void add(const btCollisionObject& o);
  void remove(const btCollisionObject& o);

  // Every hit on the segment from..to nearer than ray.reach, nearest cells first; cells beyond the
  // nearest hit so far are not walked.
  void raycast(const btVector3& from, const btVector3& to, Ray& ray) const;
  // Whether the object is in the grid (its user index 2 says so, set by add and remove).
  static bool inGrid(const btCollisionObject& o) { return o.getUserIndex2() == kInGrid; }
  // Whether any triangle of the owner has bounds meeting lo..hi.
  bool anyTriangleNear(const ObjTag& owner, const btVector3& lo, const btVector3& hi) const;

 private:
  struct Triangle {
    float lo[3], hi[3];  // bounds
    float a[3], b[3], c[3];
    float n[3];       // (b - a) x (c - a)
    float tolerance;  // how far outside an edge still counts, scaled like the inside test
    uint32_t owner;
  };
  // The piece of a ray inside one cell.
  struct Piece {
    const float* from;
    const float* to;
    float lo[3], hi[3];
  };

  static constexpr int kInGrid = 0x67726964;
  void rebuild() const;
  void collect(const btCollisionObject& o, uint32_t owner) const;
  void file() const;
  // Files every triangle, or stops and says false once the references would pass `budget`.
  bool fileAt(float cell, size_t budget) const;
  void testCell(size_t cell, const Piece& piece, Ray& ray, std::vector<int8_t>& seen) const;

  std::vector<const btCollisionObject*> objects_;
  mutable bool dirty_ = false;
  mutable std::vector<const ObjTag*> owners_;
  mutable std::vector<Triangle> triangles_;
  mutable std::vector<uint32_t> cellStart_;  // cell k holds cellTriangles_[cellStart_[k] .. cellStart_[k + 1])
  mutable std::vector<uint32_t> cellTriangles_;
  mutable std::vector<float> cellHeights_;  // the lowest and highest point of each cell's triangles
  mutable std::vector<uint64_t> cellOwners_;  // which owners have triangles in each cell (owner i: bit min(i, 63))
  mutable float min_[3]{}, max_[3]{};  // the triangles' bounds
  mutable float cell_ = 1, inverseCell_ = 1;
  mutable int columns_ = 0, rows_ = 0;  // cells along x and along z
};

}  // namespace tx::physics_detail

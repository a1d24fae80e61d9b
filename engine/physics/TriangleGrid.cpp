/*
 * Answers ray and box queries against static mesh triangles through a flat grid over x and z. add
 * and remove only change the object list and mark it dirty; the next query rebuilds, copying
 * world-space triangles, choosing a cell size and filing each triangle into the cells under its
 * shadow. raycast then walks the cells along the segment and passes those at a fitting height to
 * testCell, while anyTriangleNear looks through the cells under a box. Queries are const yet may
 * rebuild shared mutable state, so the first one after a change must not run alongside another.
 */
#include "engine/physics/TriangleGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tx::physics_detail {

namespace {

constexpr float kMinCell = 0.5f, kMaxCell = 64.0f;
constexpr size_t kMaxCells = size_t{1} << 20;
// References to triangles the cells may hold, per triangle, on top of one per cell.
constexpr size_t kReferencesPerTriangle = 24;
// Cells a triangle's shadow must overlap by to be filed there: a ray along a cell border still
// finds a triangle touching it from either side.
constexpr float kFileSlack = 1e-3f;

inline float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void sub(const float* a, const float* b, float* out) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}
// (a x b) . n
inline float crossDot(const float* a, const float* b, const float* n) {
  return (a[1] * b[2] - a[2] * b[1]) * n[0] + (a[2] * b[0] - a[0] * b[2]) * n[1] + (a[0] * b[1] - a[1] * b[0]) * n[2];
}

// The x range of a triangle's (x, z) shadow within the band loZ..hiZ: its corners inside the band
// and its edges' crossings of the band's borders. False when the shadow misses the band.
bool shadowInBand(const float (&x)[3], const float (&z)[3], float loZ, float hiZ, float& loX, float& hiX) {
  loX = std::numeric_limits<float>::max();
  hiX = std::numeric_limits<float>::lowest();
  auto take = [&](float v) {
    loX = std::min(loX, v);
    hiX = std::max(hiX, v);
  };
  for (int i = 0; i < 3; ++i) {
    if (z[i] >= loZ && z[i] <= hiZ) take(x[i]);
    const int j = (i + 1) % 3;
    // Ends on different sides of the border cannot have equal z, so there is no division by zero.
    // An edge from (0, 0) to (8, 4) in (x, z) crosses border 1 at x = 2.
    for (float border : {loZ, hiZ})
      if ((z[i] < border) != (z[j] < border)) take(x[i] + (x[j] - x[i]) * (border - z[i]) / (z[j] - z[i]));
  }
  return loX <= hiX;
}

// The cell along one axis holding v, for cells from `origin` at `inverse` cells a metre; points
// outside fall in the edge cells.
int cellAt(float v, float origin, float inverse, int cells) {
  // With origin 0 and 2 m cells, 5.2 lands in cell 2, and -3 is clamped to cell 0.
  return std::clamp(static_cast<int>(std::floor((v - origin) * inverse)), 0, cells - 1);
}

// Owners 63 and up share the last bit, so a set bit only says that the owner may be in the cell.
uint64_t ownerBit(uint32_t owner) { return uint64_t{1} << std::min<uint32_t>(owner, 63); }

}  // namespace

bool TriangleGrid::holds(const btCollisionObject& o) {
  const int type = o.getCollisionShape()->getShapeType();
  return o.getUserPointer() && o.isStaticObject() &&
         (type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE);
}

void TriangleGrid::add(const btCollisionObject& o) {
  const_cast<btCollisionObject&>(o).setUserIndex2(kInGrid);
  objects_.push_back(&o);
  dirty_ = true;
}

void TriangleGrid::remove(const btCollisionObject& o) {
  auto it = std::find(objects_.begin(), objects_.end(), &o);
  if (it == objects_.end()) return;
  const_cast<btCollisionObject&>(o).setUserIndex2(-1);
  objects_.erase(it);
  dirty_ = true;
}

void TriangleGrid::collect(const btCollisionObject& o, uint32_t owner) const {
  struct Collector : btTriangleCallback {
    const btTransform& at;
    std::vector<Triangle>& out;
    uint32_t owner;
    Collector(const btTransform& t, std::vector<Triangle>& v, uint32_t w) : at(t), out(v), owner(w) {}
    void processTriangle(btVector3* v, int, int) override {
      Triangle t;
      // Vertices are stored in world space, so they hold only while the object stays where it was
      // at the rebuild.
      const btVector3 p[3] = {at(v[0]), at(v[1]), at(v[2])};
      const btVector3 n = (p[1] - p[0]).cross(p[2] - p[0]);
      if (!(n.length2() > 0)) return;  // no area: no ray can hit it
      for (int i = 0; i < 3; ++i) {
        t.a[i] = p[0][i];
        t.b[i] = p[1][i];
        t.c[i] = p[2][i];
        t.n[i] = n[i];
      }
      for (int i = 0; i < 3; ++i) {
        t.lo[i] = std::min({t.a[i], t.b[i], t.c[i]});
        t.hi[i] = std::max({t.a[i], t.b[i], t.c[i]});
      }
      // For a point in the plane, the three edge products in testCell add up to the squared length
      // of n, so this lets a point lie outside an edge by 0.0001 of that total. It keeps rays on a
      // shared edge from slipping between neighbours.
      t.tolerance = n.length2() * btScalar(-0.0001);
      t.owner = owner;
      out.push_back(t);
    }
  };
  const auto& shape = static_cast<const btConcaveShape&>(*o.getCollisionShape());
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 slack(1, 1, 1);
  Collector collector(o.getWorldTransform(), triangles_, owner);
  shape.processAllTriangles(&collector, lo - slack, hi + slack);
}

void TriangleGrid::rebuild() const {
  dirty_ = false;
  owners_.clear();
  triangles_.clear();
  for (const btCollisionObject* o : objects_) {
    const ObjTag* tag = tagOf(o);
    auto it = std::find(owners_.begin(), owners_.end(), tag);
    const auto owner = static_cast<uint32_t>(it - owners_.begin());
    if (it == owners_.end()) owners_.push_back(tag);
    collect(*o, owner);
  }
  file();
}

void TriangleGrid::file() const {
  cellStart_.assign(1, 0);
  cellTriangles_.clear();
  cellHeights_.clear();
  cellOwners_.clear();
  columns_ = rows_ = 0;
  if (triangles_.empty()) return;

  std::vector<float> extents;
  extents.reserve(triangles_.size());
  for (int i = 0; i < 3; ++i) {
    min_[i] = std::numeric_limits<float>::max();
    max_[i] = std::numeric_limits<float>::lowest();
  }
  for (const Triangle& t : triangles_) {
    for (int i = 0; i < 3; ++i) {
      min_[i] = std::min(min_[i], t.lo[i]);
      max_[i] = std::max(max_[i], t.hi[i]);
    }
    extents.push_back(std::max(t.hi[0] - t.lo[0], t.hi[2] - t.lo[2]));
  }
  std::nth_element(extents.begin(), extents.begin() + extents.size() / 2, extents.end());
  // A quarter of the median footprint: 8 m triangles give 2 m cells. Using the median keeps a few
  // huge triangles from setting the size for the rest.
  float cell = std::clamp(0.25f * extents[extents.size() / 2], kMinCell, kMaxCell);
  // The loop below ends because fileAt accepts any number of references once cells reach kMaxCell.
  const size_t budget = kReferencesPerTriangle * triangles_.size() + kMaxCells;
  while (!fileAt(cell, budget)) cell *= 1.5f;
}

bool TriangleGrid::fileAt(float cell, size_t budget) const {
  const float width = max_[0] - min_[0], depth = max_[2] - min_[2];
  int columns = 0, rows = 0;
  // Coarsens until the cell count fits: 4000 m by 4000 m at 2 m would need 4 million cells, at 3 m
  // still about 1.8 million, and at 4.5 m the 889 by 889 cells fit.
  while (true) {
    columns = std::max(1, static_cast<int>(std::ceil(width / cell)));
    rows = std::max(1, static_cast<int>(std::ceil(depth / cell)));
    if (static_cast<size_t>(columns) * static_cast<size_t>(rows) <= kMaxCells) break;
    cell *= 1.5f;
  }
  const float inverse = 1.0f / cell;

  // Two passes: count each cell's triangles, then place them.
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  // Counts are kept one slot along, so the running sum turns them into start offsets: cells with
  // 2, 0 and 3 triangles give 0, 2, 2, 5.
  std::vector<uint32_t> count(cells + 1, 0);
  // Visits the cells under a triangle row by row, taking in each row only the x range its shadow
  // has there; a long diagonal triangle is thus kept out of the empty corners of its box.
  auto eachCell = [&](const Triangle& t, auto&& visit) {
    const float x[3] = {t.a[0], t.b[0], t.c[0]}, z[3] = {t.a[2], t.b[2], t.c[2]};
    const int z0 = cellAt(t.lo[2] - kFileSlack, min_[2], inverse, rows);
    const int z1 = cellAt(t.hi[2] + kFileSlack, min_[2], inverse, rows);
    for (int r = z0; r <= z1; ++r) {
      const float loZ = min_[2] + static_cast<float>(r) * cell - kFileSlack;
      float loX, hiX;
      if (!shadowInBand(x, z, loZ, loZ + cell + 2 * kFileSlack, loX, hiX)) continue;
      const int x0 = cellAt(loX - kFileSlack, min_[0], inverse, columns);
      const int x1 = cellAt(hiX + kFileSlack, min_[0], inverse, columns);
      for (int c = x0; c <= x1; ++c)
        visit(static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c));
    }
  };
  for (const Triangle& t : triangles_) eachCell(t, [&](size_t k) { ++count[k + 1]; });
  for (size_t k = 0; k < cells; ++k) count[k + 1] += count[k];
  const size_t references = count[cells];
  // None of the members has changed yet, so the caller can retry with larger cells.
  if (references > budget && cell < kMaxCell) return false;

  cell_ = cell;
  inverseCell_ = inverse;
  columns_ = columns;
  rows_ = rows;
  // Copied before placing, because the second pass moves the entries of count forward as write
  // positions.
  cellStart_ = count;
  cellTriangles_.resize(references);
  for (uint32_t i = 0; i < triangles_.size(); ++i)
    eachCell(triangles_[i], [&](size_t k) { cellTriangles_[count[k]++] = i; });
  cellHeights_.assign(2 * cells, 0.0f);
  cellOwners_.assign(cells, 0);
  for (size_t k = 0; k < cells; ++k) {
    // An empty cell keeps this inverted range, which fails the height tests of both queries.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (uint32_t i = cellStart_[k]; i < cellStart_[k + 1]; ++i) {
      const Triangle& t = triangles_[cellTriangles_[i]];
      lo = std::min(lo, t.lo[1]);
      hi = std::max(hi, t.hi[1]);
      cellOwners_[k] |= ownerBit(t.owner);
    }
    cellHeights_[2 * k] = lo;
    cellHeights_[2 * k + 1] = hi;
  }
  return true;
}

// Works on the whole segment and uses the piece's box only to skip triangles. Fractions therefore
// need no conversion, and a triangle filed in several cells can be met more than once.
void TriangleGrid::testCell(size_t cell, const Piece& piece, Ray& ray, std::vector<int8_t>& seen) const {
  const float* from = piece.from;
  const float* to = piece.to;
  float d[3];
  sub(to, from, d);
  for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
    const Triangle& t = triangles_[cellTriangles_[k]];
    if (t.hi[1] < piece.lo[1] || t.lo[1] > piece.hi[1] || t.hi[0] < piece.lo[0] || t.lo[0] > piece.hi[0] ||
        t.hi[2] < piece.lo[2] || t.lo[2] > piece.hi[2])
      continue;
    int8_t& visible = seen[t.owner];
    if (visible < 0) visible = ray.sees(*owners_[t.owner]) ? 1 : 0;
    if (!visible) continue;
    float fa[3], ta[3];
    sub(from, t.a, fa);
    sub(to, t.a, ta);
    const float distFrom = dot(t.n, fa), distTo = dot(t.n, ta);
    if (distFrom * distTo >= 0) continue;  // both ends on one side, or on the plane
    // Signed distances 3 and -1 put the crossing at 3 / 4 = 0.75 of the segment. Both are scaled
    // by the length of n, which cancels out.
    const float fraction = distFrom / (distFrom - distTo);
    if (!(fraction < ray.reach)) continue;
    const float p[3] = {from[0] + d[0] * fraction, from[1] + d[1] * fraction, from[2] + d[2] * fraction};
    float pa[3], pb[3], pc[3];
    sub(t.a, p, pa);
    sub(t.b, p, pb);
    sub(t.c, p, pc);
    if (crossDot(pa, pb, t.n) < t.tolerance || crossDot(pb, pc, t.n) < t.tolerance ||
        crossDot(pc, pa, t.n) < t.tolerance)
      continue;
    const btVector3 n(t.n[0], t.n[1], t.n[2]);
    // The normal is turned to the side the ray comes from and is not of unit length.
    ray.hit(*owners_[t.owner], fraction, distFrom > 0 ? n : -n);
  }
}

void TriangleGrid::raycast(const btVector3& fromBt, const btVector3& toBt, Ray& ray) const {
  if (dirty_) rebuild();
  if (triangles_.empty()) return;
  const float from[3] = {fromBt.x(), fromBt.y(), fromBt.z()}, to[3] = {toBt.x(), toBt.y(), toBt.z()};
  float d[3];
  sub(to, from, d);

  // The part of the segment inside the triangles' bounds.
  float enter = 0, leave = ray.reach;
  // Clips the segment to the bounds axis by axis, narrowing enter..leave. An axis without movement
  // is settled by position alone, since its border fractions would divide by zero.
  for (int i = 0; i < 3; ++i) {
    const float lo = min_[i] - kFileSlack, hi = max_[i] + kFileSlack;
    if (d[i] == 0) {
      if (from[i] < lo || from[i] > hi) return;
      continue;
    }
    float t0 = (lo - from[i]) / d[i], t1 = (hi - from[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return;

  thread_local std::vector<int8_t> seen;
  seen.assign(owners_.size(), -1);

  // Cells in the order the segment crosses them (x and z only: up and down stay in a cell).
  int c = cellAt(from[0] + d[0] * enter, min_[0], inverseCell_, columns_);
  int r = cellAt(from[2] + d[2] * enter, min_[2], inverseCell_, rows_);
  constexpr float kNever = std::numeric_limits<float>::infinity();
  auto firstBorder = [&](int axis, int index) {
    if (d[axis] == 0) return kNever;
    // Fraction at which the segment reaches the border ahead: from x = 1 with d = 8 and 2 m cells
    // starting at 0, (2 - 1) / 8 = 0.125. Further borders in x then follow 2 / 8 = 0.25 apart.
    const float border = min_[axis] + static_cast<float>(d[axis] > 0 ? index + 1 : index) * cell_;
    return (border - from[axis]) / d[axis];
  };
  float nextX = firstBorder(0, c), nextZ = firstBorder(2, r);
  const float stepX = d[0] == 0 ? kNever : cell_ / std::abs(d[0]);
  const float stepZ = d[2] == 0 ? kNever : cell_ / std::abs(d[2]);
  const int dirX = d[0] > 0 ? 1 : -1, dirZ = d[2] > 0 ? 1 : -1;
  Piece piece{from, to, {}, {}};
  float pieceEnter = enter;
  while (true) {
    const float exit = std::min(nextX, nextZ);
    const float pieceLeave = std::min({exit, leave, ray.reach});
    for (int i = 0; i < 3; ++i) {
      const float p0 = from[i] + d[i] * pieceEnter, p1 = from[i] + d[i] * pieceLeave;
      piece.lo[i] = std::min(p0, p1) - kFileSlack;
      piece.hi[i] = std::max(p0, p1) + kFileSlack;
    }
    const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
    if (cellHeights_[2 * cell + 1] >= piece.lo[1] && cellHeights_[2 * cell] <= piece.hi[1])
      testCell(cell, piece, ray, seen);
    // A hit beyond this cell may have been found already, so the walk goes on until the cell's
    // exit passes the reach; nearer triangles can still turn up before that.
    if (exit >= std::min(leave, ray.reach)) return;
    pieceEnter = exit;
    // The nearer border decides the step; on a tie the row changes first and the column follows
    // after a piece of no length.
    if (nextX < nextZ) {
      c += dirX;
      if (c < 0 || c >= columns_) return;
      nextX += stepX;
    } else {
      r += dirZ;
      if (r < 0 || r >= rows_) return;
      nextZ += stepZ;
    }
  }
}

bool TriangleGrid::anyTriangleNear(const ObjTag& owner, const btVector3& lo, const btVector3& hi) const {
  if (dirty_) rebuild();
  if (triangles_.empty()) return false;
  const auto it = std::find(owners_.begin(), owners_.end(), &owner);
  if (it == owners_.end()) return false;
  const auto index = static_cast<uint32_t>(it - owners_.begin());
  const uint64_t bit = ownerBit(index);
  // Needed before cellAt, which would clamp a box outside the bounds into the edge cells.
  if (hi.x() < min_[0] || lo.x() > max_[0] || hi.z() < min_[2] || lo.z() > max_[2] || hi.y() < min_[1] ||
      lo.y() > max_[1])
    return false;
  const int c0 = cellAt(lo.x(), min_[0], inverseCell_, columns_), c1 = cellAt(hi.x(), min_[0], inverseCell_, columns_);
  const int r0 = cellAt(lo.z(), min_[2], inverseCell_, rows_), r1 = cellAt(hi.z(), min_[2], inverseCell_, rows_);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
      if (!(cellOwners_[cell] & bit) || cellHeights_[2 * cell + 1] < lo.y() || cellHeights_[2 * cell] > hi.y())
        continue;
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const Triangle& t = triangles_[cellTriangles_[k]];
        // Compares boxes only, so true means that a triangle may be touched, not that it is. The
        // owner is checked again because several owners can share a bit.
        if (t.owner == index && t.hi[0] >= lo.x() && t.lo[0] <= hi.x() && t.hi[1] >= lo.y() && t.lo[1] <= hi.y() &&
            t.hi[2] >= lo.z() && t.lo[2] <= hi.z())
          return true;
      }
    }
  return false;
}

}  // namespace tx::physics_detail

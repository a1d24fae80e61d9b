/*
 * Turns basic shapes, a height grid and a track's center line into vertex, normal, uv and index
 * arrays. Shapes, ribbons, walls and embankments go through triangle() or quad(), which give each
 * face its own vertices and settle the winding from the normal passed in; the road surface and the
 * ground share vertices between neighbouring faces instead. The builders append to the mesh they
 * are given, so many pieces can be gathered in one. Terrain::build must run before heightAt, mesh
 * and buildEmbankment, which depend on the heights it fills in.
 */
#include "content/tracks/TrackMeshes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

using tx::Quat;
using tx::Vec2;
using tx::Vec3;

namespace {

// Faces look along their normal with the winding the engine's own shapes use.
void triangle(TrackMeshData& m, Vec3 a, Vec3 b, Vec3 c, const Vec3& n, Vec2 ua, Vec2 ub, Vec2 uc) {
  // A cross product along n means the corners run the wrong way round, so two of them trade places
  // together with their uvs. Callers can therefore pass corners in either order, but n must point
  // out of the visible side.
  if ((b - a).cross(c - a).dot(n) > 0) {
    std::swap(b, c);
    std::swap(ub, uc);
  }
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c});
  m.normals.insert(m.normals.end(), {n, n, n});
  m.uvs.insert(m.uvs.end(), {ua, ub, uc});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

Vec3 place(const trackmesh::Placement& at, const Vec3& p) { return at.position + at.rotation * p; }

float smoothstep01(float t) {
  t = tx::clamp01(t);
  return t * t * (3 - 2 * t);
}

// A grid of rows (along the road) by columns (across), quads between neighbours; rows wrap when closed.
template <class Point, class Normal>
void grid(TrackMeshData& m, int rows, int cols, bool closed, Point point, Normal normal, float vScale,
          const std::vector<float>& rowV) {
  // Vertices are stored row by row, so vertex (k, c) is base + k * cols + c and neighbouring quads
  // share it. rowV needs one entry per row.
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (int k = 0; k < rows; ++k)
    for (int c = 0; c < cols; ++c) {
      m.vertices.push_back(point(k, c));
      m.normals.push_back(normal(k, c));
      m.uvs.push_back({static_cast<float>(c) / std::max(1, cols - 1), rowV[k] * vScale});
    }
  // A closed grid has one more span, from the last row back to row 0 through k2: 4 rows give 4
  // spans closed, 3 open.
  int spans = closed ? rows : rows - 1;
  for (int k = 0; k < spans; ++k) {
    int k2 = (k + 1) % rows;
    for (int c = 0; c + 1 < cols; ++c) {
      uint32_t a = base + k * cols + c, b = base + k * cols + c + 1, d = base + k2 * cols + c, e = base + k2 * cols + c + 1;
      Vec3 n = m.normals[a];
      // Orient both triangles of the quad the same way.
      if ((m.vertices[b] - m.vertices[a]).cross(m.vertices[e] - m.vertices[a]).dot(n) > 0)
        m.indices.insert(m.indices.end(), {a, e, b, a, d, e});
      else
        m.indices.insert(m.indices.end(), {a, b, e, a, e, d});
    }
  }
}

}  // namespace

// Splits the quad along a-c. The corners may run round the edge in either direction, since
// triangle() turns each half to suit n.
void TrackMeshData::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n, float u0, float u1,
                         float v0, float v1) {
  triangle(*this, a, b, c, n, {u0, v0}, {u1, v0}, {u1, v1});
  triangle(*this, a, c, d, n, {u0, v0}, {u1, v1}, {u0, v1});
}

void TrackMeshData::append(const TrackMeshData& o, const Vec3& offset, const Quat& rotation) {
  // Taken before any vertex is added: the other mesh's indices count from 0 and must be shifted
  // past the vertices already here. With 24 present, its index 2 becomes 26.
  uint32_t base = static_cast<uint32_t>(vertices.size());
  for (const Vec3& v : o.vertices) vertices.push_back(offset + rotation * v);
  for (const Vec3& n : o.normals) normals.push_back(rotation * n);
  uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
  for (uint32_t i : o.indices) indices.push_back(base + i);
}

namespace trackmesh {

// The state moves on by a fixed odd step and only the returned copy is scrambled, so the sequence
// depends on nothing but the starting state and passes through all 2^64 states before repeating.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and cannot
// round up to 1.
float Rng::value() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }

// The starting value h is folded into the result, so a hash can be continued from an earlier one.
// Terrain::build seeds its hills this way from the asset name; renaming an asset therefore
// reshapes its hills.
uint64_t hashText(const std::string& s, uint64_t h) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Colours that round to the same 8 bits per channel share a batch: 0.500 and 0.501 both give 128.
// The first caller's name and exact colour stay on the batch. The reference points into batches_,
// so it must not be used after take().
TrackMeshData& ColorBatches::of(const tx::Color& c, const std::string& name) {
  auto q = [](float f) { return static_cast<uint32_t>(std::lround(tx::clamp01(f) * 255.0f)); };
  uint32_t key = q(c.r) << 24 | q(c.g) << 16 | q(c.b) << 8 | q(c.a);
  TrackMeshData& m = batches_[key];
  if (m.name.empty()) {
    m.name = name;
    m.color = c;
  }
  return m;
}

// Batches that were asked for but never filled are dropped. Clearing the map afterwards matters
// because its meshes have been moved from.
std::vector<TrackMeshData> ColorBatches::take() {
  std::vector<TrackMeshData> out;
  for (auto& [key, m] : batches_)
    if (!m.empty()) out.push_back(std::move(m));
  batches_.clear();
  return out;
}

void addBox(TrackMeshData& m, const Vec3& center, const Vec3& size, const Placement& at) {
  Vec3 h = size * 0.5f;
  const Vec3 dirs[6] = {Vec3::right(), Vec3::left(), Vec3::up(), Vec3::down(), Vec3::forward(), Vec3::back()};
  for (const Vec3& n : dirs) {
    // u must not be parallel to n or the cross product below would be zero, so the top and bottom
    // faces use right instead of up.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3::right() : Vec3::up();
    Vec3 v = n.cross(u);
    Vec3 p[4];
    for (int k = 0; k < 4; ++k) {
      // k = 0..3 gives the signs (-,-), (+,-), (+,+), (-,+), which walks round the face as quad()
      // expects. For a size of (2, 4, 6) h is (1, 2, 3), so the top face lies at y = +2 from the
      // center.
      float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
      float sv = (k >= 2) ? 1.0f : -1.0f;
      p[k] = place(at, center + (n + u * su + v * sv).scaled(h));
    }
    m.quad(p[0], p[1], p[2], p[3], at.rotation * n);
  }
}

// base is the centre of the lower circle, in the frame of `at`. The top gets a fan of triangles
// but the bottom stays open, so the underside has to be hidden by whatever the cylinder stands on.
void addCylinder(TrackMeshData& m, const Vec3& base, float r, float height, int sides, const Placement& at) {
  Vec3 top = base + Vec3{0, height, 0};
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * tx::kPi * i / sides, a1 = 2 * tx::kPi * (i + 1) / sides;
    Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
    Vec3 n = (d0 + d1).normalized();
    m.quad(place(at, base + d0 * r), place(at, base + d1 * r), place(at, top + d1 * r), place(at, top + d0 * r),
           at.rotation * n);
    triangle(m, place(at, top), place(at, top + d0 * r), place(at, top + d1 * r), at.rotation * Vec3::up(), {0.5f, 0.5f},
             {0, 0}, {1, 0});
  }
}

void addCone(TrackMeshData& m, const Vec3& base, float r, float height, int sides, const Placement& at) {
  Vec3 tip = base + Vec3{0, height, 0};
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * tx::kPi * i / sides, a1 = 2 * tx::kPi * (i + 1) / sides;
    Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
    Vec3 mid = (d0 + d1).normalized();
    // Perpendicular to the slope from rim to tip: with r = 1 and height = 2 the slope runs (-1, 2)
    // and the normal (2, 1), whose dot product is 0.
    Vec3 n = (mid * height + Vec3{0, r, 0}).normalized();
    triangle(m, place(at, base + d0 * r), place(at, base + d1 * r), place(at, tip), at.rotation * n, {0, 0}, {1, 0},
             {0.5f, 1});
    triangle(m, place(at, base), place(at, base + d1 * r), place(at, base + d0 * r), at.rotation * Vec3::down(),
             {0.5f, 0.5f}, {1, 0}, {0, 0});
  }
}

void addSphere(TrackMeshData& m, const Vec3& c, float radius, int rings, int sectors, const Placement& at) {
  auto point = [&](int i, int j) {
    float th = tx::kPi * i / rings, ph = 2 * tx::kPi * j / sectors;
    return Vec3{std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)};
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      // In the first and last ring two corners meet at the pole, so one triangle of each quad
      // there has no area. The index count stays at 6 per quad all the same.
      Vec3 a = point(i, j), b = point(i, j + 1), d = point(i + 1, j + 1), e = point(i + 1, j);
      Vec3 n = (a + b + d + e).normalized();
      m.quad(place(at, c + a * radius), place(at, c + b * radius), place(at, c + d * radius), place(at, c + e * radius),
             at.rotation * n);
    }
}

// Builds a closed lump from 5 rows of 7 points. Each of the 3 inner rows calls rng.range 7 times,
// so a rock uses 21 calls; changing rings or sectors also changes everything drawn from the same
// rng afterwards.
void addRock(TrackMeshData& m, const Vec3& c, const Vec3& radii, Rng& rng, const Placement& at) {
  const int rings = 4, sectors = 7;
  std::vector<Vec3> pts((rings + 1) * sectors);
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      // Odd rows are turned by half a sector, so the corners of neighbouring rows do not line up.
      float th = tx::kPi * i / rings, ph = 2 * tx::kPi * (j + 0.5f * (i % 2)) / sectors;
      // The poles keep a factor of 1 because all 7 copies of a pole must coincide; different
      // factors would tear the rock open there.
      float lump = (i == 0 || i == rings) ? 1.0f : rng.range(0.75f, 1.15f);
      Vec3 d{std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)};
      pts[i * sectors + j] = c + d.scaled(radii) * lump;
    }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      int j2 = (j + 1) % sectors;
      Vec3 a = pts[i * sectors + j], b = pts[i * sectors + j2], d = pts[(i + 1) * sectors + j2],
           e = pts[(i + 1) * sectors + j];
      Vec3 mid = (a + b + d + e) * 0.25f - c;
      // The four corners are seldom in one plane, so each half gets its own normal, flipped where
      // it points towards the centre.
      Vec3 n1 = (b - a).cross(d - a).normalized();
      if (n1.dot(mid) < 0) n1 = -n1;
      Vec3 n2 = (d - a).cross(e - a).normalized();
      if (n2.dot(mid) < 0) n2 = -n2;
      triangle(m, place(at, a), place(at, b), place(at, d), at.rotation * n1, {0, 0}, {1, 0}, {1, 1});
      triangle(m, place(at, a), place(at, d), place(at, e), at.rotation * n2, {0, 0}, {1, 1}, {0, 1});
    }
}

// ---- terrain ----

namespace {

// The value depends only on the corner and the seed, so the cells that meet at a corner agree on
// it. Going through uint32_t gives negative coordinates a well-defined pattern too.
float latticeNoise(int x, int z, uint64_t seed) {
  uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(z)) * 0xC2B2AE3D27D4EB4Full);
  Rng r(h);
  return r.value();
}

float valueNoise(float x, float z, uint64_t seed) {
  // floor rather than a plain cast, which rounds towards zero: -0.25 must fall in cell -1 with
  // fraction 0.75, or the cells on both sides of zero would be mixed up.
  int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
  float fx = smoothstep01(x - ix), fz = smoothstep01(z - iz);
  float a = latticeNoise(ix, iz, seed), b = latticeNoise(ix + 1, iz, seed), c = latticeNoise(ix, iz + 1, seed),
        d = latticeNoise(ix + 1, iz + 1, seed);
  // Blends along x on both edges, then along z. The smoothed fractions have zero slope at the
  // corners, so no creases show along cell borders, and the result stays within the range of the
  // four corner values.
  return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz;
}

}  // namespace

// Reduces each center sample to what the ground needs, lays a grid over the track plus its margin,
// then gives every grid point a height from the samples within 60 m. spec.cell must be above zero,
// as it divides the extents.
void Terrain::build(const CenterLine& line, const TrackAsset& asset) {
  const TrackTerrainSpec& spec = asset.terrain;
  const float wallOut = asset.wall.offset + asset.wall.thickness;
  float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f, minY = 1e30f;
  struct S {
    float x, z, y, low, reach, rx, rz, slope;  // (rx, rz): flat right; slope: rise per metre to the right
  };
  std::vector<S> pts;
  pts.reserve(line.samples.size());
  for (const CenterSample& c : line.samples) {
    float e = c.width * 0.5f + wallOut;
    // Height of the lower outer edge on a banked road: with right.y = 0.1 and e = 8 it is 0.8 m
    // below the center.
    float low = c.position.y - std::fabs(c.right.y) * e;
    // The lower limit of 0.5 on the divisor keeps the slope finite when the road is banked close
    // to vertical.
    float slope = c.right.y / std::max(0.5f, c.right.dot(c.flatRight));
    pts.push_back({c.position.x, c.position.z, c.position.y, low, e, c.flatRight.x, c.flatRight.z, slope});
    minX = std::min(minX, c.position.x);
    maxX = std::max(maxX, c.position.x);
    minZ = std::min(minZ, c.position.z);
    maxZ = std::max(maxZ, c.position.z);
    minY = std::min(minY, low);
  }
  cell_ = spec.cell;
  x0_ = minX - spec.margin;
  z0_ = minZ - spec.margin;
  // One more point than cells: 200 m at a cell of 8 is 25 cells and 26 points. Rounding up makes
  // the grid reach at least the full margin.
  nx_ = static_cast<int>(std::ceil((maxX - minX + 2 * spec.margin) / cell_)) + 1;
  nz_ = static_cast<int>(std::ceil((maxZ - minZ + 2 * spec.margin) / cell_)) + 1;
  h_.assign(static_cast<size_t>(nx_) * nz_, 0.0f);

  const float search = 60.0f, hashCell = 20.0f, step = line.step;
  std::unordered_map<int64_t, std::vector<int>> hash;
  // The mask keeps a negative b in the low 32 bits, so its sign cannot spill into the half that
  // holds a.
  auto key = [](int a, int b) { return (static_cast<int64_t>(a) << 32) ^ static_cast<int64_t>(b & 0xffffffff); };
  for (size_t i = 0; i < pts.size(); ++i)
    hash[key(static_cast<int>(std::floor(pts[i].x / hashCell)), static_cast<int>(std::floor(pts[i].z / hashCell)))]
        .push_back(static_cast<int>(i));
  const uint64_t seed = hashText(asset.assetName);
  const float ground = minY - 0.35f;
  // 60 / 20 gives 3, so 7 by 7 buckets are visited, enough to hold every sample within the search
  // distance. Raising search needs no change here.
  const int reachCells = static_cast<int>(std::ceil(search / hashCell));
  for (int iz = 0; iz < nz_; ++iz)
    for (int ix = 0; ix < nx_; ++ix) {
      float x = x0_ + ix * cell_, z = z0_ + iz * cell_;
      int cx = static_cast<int>(std::floor(x / hashCell)), cz = static_cast<int>(std::floor(z / hashCell));
      // The small starting weight avoids a division by zero and pulls points far from any road to
      // the base level. Beside a road it hardly counts: a single sample 30 m away already weighs
      // 0.25.
      float wsum = 0.02f, hsum = 0.02f * ground, nearest = search;
      // Infinity stands for "no road decides here" in both values; the final choice of height
      // relies on it.
      float corridor = std::numeric_limits<float>::infinity(), owned = corridor;
      for (int dz = -reachCells; dz <= reachCells; ++dz)
        for (int dx = -reachCells; dx <= reachCells; ++dx) {
          auto it = hash.find(key(cx + dx, cz + dz));
          if (it == hash.end()) continue;
          for (int i : it->second) {
            const S& p = pts[i];
            float d = std::sqrt((p.x - x) * (p.x - x) + (p.z - z) * (p.z - z));
            if (d >= search) continue;
            float w = (1 - d / search) * (1 - d / search);
            wsum += w;
            hsum += w * p.low;
            nearest = std::min(nearest, d);
            // Under its own road (and a cell beyond) the ground lies just below the surface, so that
            // nothing can get stuck between the two; from further away a road only caps the ground,
            // which rises from its edges no steeper than 3 in 5.
            float rawLateral = (x - p.x) * p.rx + (z - p.z) * p.rz;
            float along = std::fabs((x - p.x) * p.rz - (z - p.z) * p.rx);
            // The bank is followed only to 1 m past the outer edge; carried on further, its slope
            // would push the ground far up or down.
            float lateral = tx::clamp(rawLateral, -p.reach - 1.0f, p.reach + 1.0f);
            float surface = p.y + lateral * p.slope - 0.35f;
            // The allowance of one and a half steps lets neighbouring samples overlap, so no grid
            // point under the road slips between two of them. Where two stretches lie over each
            // other, the lower surface wins.
            if (std::fabs(rawLateral) <= p.reach + cell_ * 1.5f && along <= step * 1.5f) {
              owned = std::min(owned, surface);
            } else {
              // With a reach of 8 and a cell of 4, free is 16: a point level with the sample and
              // 26 m away may rise 6 m above the surface. The lowest cap of all samples holds.
              float free = p.reach + cell_ * 1.5f + 2.0f;
              corridor = std::min(corridor, surface + std::max(0.0f, d - free) * 0.6f + along * 0.5f);
            }
          }
        }
      float h = hsum / wsum;
      if (spec.hills > 0) {
        // Hills are absent up to 20 m from the center line, at half height at 40 and full from 60.
        // That end equals search, the value nearest keeps when no sample is found, so the two
        // distances belong together.
        float away = smoothstep01((nearest - 20.0f) / 40.0f);
        float n = 0.65f * valueNoise(x / spec.hillScale, z / spec.hillScale, seed) +
                  0.35f * valueNoise(x / (spec.hillScale * 0.4f), z / (spec.hillScale * 0.4f), seed + 7);
        // n lies between 0 and 1, so hills only raise the ground, by less than spec.hills.
        h += spec.hills * away * n;
      }
      // Under a road the surface decides alone and hills are ignored; elsewhere the blended height
      // applies up to the cap.
      h_[static_cast<size_t>(iz) * nx_ + ix] = std::isfinite(owned) ? owned : std::min(h, corridor);
    }
}

// Positions outside the grid take the height at its border, and a grid without a full cell gives
// 0.
float Terrain::heightAt(float x, float z) const {
  if (nx_ < 2 || nz_ < 2) return 0.0f;
  // Holding back 1e-3 keeps ix at nx_ - 2 or less, so the corner ix + 1 used below exists.
  float fx = tx::clamp((x - x0_) / cell_, 0.0f, static_cast<float>(nx_ - 1) - 1e-3f);
  float fz = tx::clamp((z - z0_) / cell_, 0.0f, static_cast<float>(nz_ - 1) - 1e-3f);
  int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  float tx_ = fx - ix, tz = fz - iz;
  auto at = [&](int a, int b) { return h_[static_cast<size_t>(b) * nx_ + a]; };
  // Same split as the mesh's triangles, so items stand on the drawn surface.
  if (tx_ + tz <= 1)
    return at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx_ + (at(ix, iz + 1) - at(ix, iz)) * tz;
  // The other half is measured from the far corner (ix + 1, iz + 1). With tx_ + tz = 1 both
  // formulas reduce to a blend of the same two corners, so there is no step along the diagonal.
  return at(ix + 1, iz + 1) + (at(ix, iz + 1) - at(ix + 1, iz + 1)) * (1 - tx_) +
         (at(ix + 1, iz) - at(ix + 1, iz + 1)) * (1 - tz);
}

TrackMeshData Terrain::mesh(const tx::Color& color) const {
  TrackMeshData m;
  m.name = "Ground";
  m.color = color;
  if (nx_ < 2 || nz_ < 2) return m;
  auto at = [&](int a, int b) { return h_[static_cast<size_t>(b) * nx_ + a]; };
  for (int iz = 0; iz < nz_; ++iz)
    for (int ix = 0; ix < nx_; ++ix) {
      m.vertices.push_back({x0_ + ix * cell_, at(ix, iz), z0_ + iz * cell_});
      float hl = at(std::max(0, ix - 1), iz), hr = at(std::min(nx_ - 1, ix + 1), iz);
      float hd = at(ix, std::max(0, iz - 1)), hu = at(ix, std::min(nz_ - 1, iz + 1));
      // Normal from the height difference across the neighbours: ground rising 2 m over two cells
      // of 4 m along x gives (-2, 8, 0) before scaling, leaning away from the rise.
      m.normals.push_back(Vec3{hl - hr, 2 * cell_, hd - hu}.normalized());
      m.uvs.push_back({ix * cell_ / 16.0f, iz * cell_ / 16.0f});
    }
  for (int iz = 0; iz + 1 < nz_; ++iz)
    for (int ix = 0; ix + 1 < nx_; ++ix) {
      // The cell is cut along b-c, the line where tx_ + tz = 1 in heightAt. Change one and the
      // other must follow, or scenery will float or sink.
      uint32_t a = iz * nx_ + ix, b = a + 1, c = a + nx_, d = c + 1;
      // Triangles (a, b, c) and (d, c, b): upward faces with the engine's winding.
      m.indices.insert(m.indices.end(), {a, b, c, d, c, b});
    }
  return m;
}

// ---- road pieces ----

void addRibbon(TrackMeshData& m, const CenterLine& line, float s0, float s1, float lat0, float lat1, float lift) {
  // Pieces are at most 2 m long, so the strip follows curves: 5 m gives 3 pieces and 4 rows. An
  // empty stretch still gives one piece of no length.
  int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / 2.0f)));
  std::vector<CenterSample> row;
  for (int i = 0; i <= n; ++i) row.push_back(line.sampleAt(s0 + (s1 - s0) * i / n));
  for (int i = 0; i < n; ++i) {
    const CenterSample& a = row[i];
    const CenterSample& b = row[i + 1];
    // v grows by 1 every 4 m. Its far end comes from a.s plus the piece length rather than b.s, so
    // a piece across the end of the lap keeps its proper v length.
    m.quad(a.at(lat0) + a.up * lift, a.at(lat1) + a.up * lift, b.at(lat1) + b.up * lift, b.at(lat0) + b.up * lift, a.up,
           0, 1, a.s / 4, (a.s + (s1 - s0) / n) / 4);
  }
}

void addEdgeRibbon(TrackMeshData& m, const CenterLine& line, float s0, float s1, int side, float in, float out,
                   float lift) {
  int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / 2.0f)));
  std::vector<CenterSample> row;
  for (int i = 0; i <= n; ++i) row.push_back(line.sampleAt(s0 + (s1 - s0) * i / n));
  for (int i = 0; i < n; ++i) {
    const CenterSample& a = row[i];
    const CenterSample& b = row[i + 1];
    float fs = static_cast<float>(side);
    // in and out count from the road's edge, so the strip follows changes of width. With a width
    // of 12, side = -1, in = -0.3 and out = 0 it runs from -5.7 to -6.
    float a0 = fs * (a.width * 0.5f + in), a1 = fs * (a.width * 0.5f + out);
    float b0 = fs * (b.width * 0.5f + in), b1 = fs * (b.width * 0.5f + out);
    m.quad(a.at(a0) + a.up * lift, a.at(a1) + a.up * lift, b.at(b1) + b.up * lift, b.at(b0) + b.up * lift, a.up);
  }
}

void buildRoadSurface(TrackMeshData& m, const CenterLine& line, float wallOffset) {
  const int rows = line.count();
  std::vector<float> v(rows);
  for (int k = 0; k < rows; ++k) v[k] = line.samples[k].s;
  auto lateral = [&](int k, int c) {
    float h = line.samples[k].width * 0.5f;
    // The road edges have columns of their own. For a width of 10 and a wallOffset of 2 the
    // columns are -7, -5, 0, 5 and 7.
    const float cols[5] = {-h - wallOffset, -h, 0, h, h + wallOffset};
    return cols[c];
  };
  grid(
      m, rows, 5, true, [&](int k, int c) { return line.samples[k].at(lateral(k, c)); },
      [&](int k, int) { return line.samples[k].up; }, 1.0f / 8.0f, v);
}

void buildWall(TrackMeshData& m, const CenterLine& line, const TrackWallSpec& wall, int side, int panel) {
  const int rows = line.count();
  const float fs = static_cast<float>(side);
  // Corners in order: inner foot, inner top, outer top, outer foot. The feet go 0.3 m below the
  // road edge, and the outer foot is exactly where buildEmbankment starts, so the two must be
  // changed together.
  auto corners = [&](int k, Vec3 out[4]) {
    const CenterSample& c = line.samples[k];
    Vec3 edge = c.at(fs * (c.width * 0.5f + wall.offset));
    Vec3 across = c.flatRight * (fs * wall.thickness);
    out[0] = edge - Vec3{0, 0.3f, 0};
    out[1] = edge + Vec3{0, wall.height, 0};
    out[2] = out[1] + across;
    out[3] = out[0] + across;
  };
  for (int k = 0; k < rows; ++k) {
    const CenterSample& c = line.samples[k];
    // A negative panel builds the whole wall, 0 the even panels and 1 the odd ones. With a
    // panelLength of 4 the sample at s = 9 is in panel 2, an even one. The start of a piece
    // decides for the whole piece.
    if (panel >= 0 && static_cast<int>(std::floor(c.s / wall.panelLength)) % 2 != panel) continue;
    Vec3 a[4], b[4];
    corners(k, a);
    corners(line.wrap(k + 1), b);
    Vec3 inward = c.flatRight * -fs;
    // v1 adds the step instead of reading the next sample's s, which starts over when the loop
    // closes.
    float v0 = c.s / wall.panelLength, v1 = (c.s + line.step) / wall.panelLength;
    m.quad(a[0], a[1], b[1], b[0], inward, 0, 1, v0, v1);
    m.quad(a[1], a[2], b[2], b[1], Vec3::up(), 0, 1, v0, v1);
    m.quad(a[2], a[3], b[3], b[2], -inward, 0, 1, v0, v1);
  }
}

void buildEmbankment(TrackMeshData& earth, TrackMeshData& deck, const CenterLine& line, const TrackWallSpec& wall,
                     const Terrain& terrain, float deckThickness) {
  const int rows = line.count();
  for (int side = -1; side <= 1; side += 2) {
    const float fs = static_cast<float>(side);
    auto bottomPair = [&](int k, Vec3& top, Vec3& bottom) {
      const CenterSample& c = line.samples[k];
      top = c.at(fs * (c.width * 0.5f + wall.offset)) + c.flatRight * (fs * wall.thickness) - Vec3{0, 0.3f, 0};
      // A bridge side ends at the deck's thickness below the center line; elsewhere it goes 0.3 m
      // into the ground to leave no gap. This reads the terrain, so that must be built already.
      float floorY = c.bridge >= 0 ? c.position.y - deckThickness
                                   : std::min(top.y, terrain.heightAt(top.x, top.z) - 0.3f);
      // On a steep bank the outer edge can be lower than the floor; the limit then gives a side of
      // no height rather than an inverted one.
      bottom = {top.x, std::min(floorY, top.y), top.z};
    };
    for (int k = 0; k < rows; ++k) {
      int k2 = line.wrap(k + 1);
      Vec3 t0, b0, t1, b1;
      bottomPair(k, t0, b0);
      bottomPair(k2, t1, b1);
      if (t0.y - b0.y < 0.05f && t1.y - b1.y < 0.05f) continue;
      const CenterSample& c = line.samples[k];
      // A piece counts as deck only when both ends are on a bridge, the same test the underside
      // uses. The pieces leading on and off go to earth.
      bool bridge = c.bridge >= 0 && line.samples[k2].bridge >= 0;
      TrackMeshData& target = bridge ? deck : earth;
      target.quad(t0, t1, b1, b0, c.flatRight * fs);
    }
  }
  // Underside of bridge decks.
  for (int k = 0; k < rows; ++k) {
    int k2 = line.wrap(k + 1);
    const CenterSample& a = line.samples[k];
    const CenterSample& b = line.samples[k2];
    if (a.bridge < 0 || b.bridge < 0) continue;
    auto under = [&](const CenterSample& c, int side) {
      Vec3 p = c.at(side * (c.width * 0.5f + wall.offset)) + c.flatRight * (side * wall.thickness);
      return Vec3{p.x, c.position.y - deckThickness, p.z};
    };
    deck.quad(under(a, -1), under(a, 1), under(b, 1), under(b, -1), Vec3::down());
  }
}

}  // namespace trackmesh

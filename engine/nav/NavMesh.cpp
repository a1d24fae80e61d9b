/*
 * Turns a triangle soup into a tiled Detour mesh and answers point, path and ray queries on it.
 * NavMesh::build runs two stages: buildNavTiles checks the input, sorts triangles into square
 * tiles and voxelises each one with Recast into packed bytes; assembleNavMesh then copies those
 * bytes into a live mesh with a search object, a filter and a serial number. The stages meet in
 * NavMeshTiles, so tiles obtained elsewhere can enter at the second one. Queries first snap their
 * points through Impl::nearest, where a zero reference means nothing was found, and then work on
 * polygon references.
 */
#include "engine/nav/NavMesh.h"

#include <Recast.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshImpl.h"

namespace tx {

namespace {

// Size of the stack array raycast gives Detour for the polygons crossed. A longer ray still gets
// its hit, but raycast then has to find the height at its end another way.
constexpr int kMaxRaycastPolys = 1024;
// Tile and polygon ids share 22 bits of a polygon reference; the rest tells stale references apart.
constexpr int kRefBits = 22;

// A plain counter, raised in assembleNavMesh once everything else there has succeeded, so a failed
// build uses up no number. It is not atomic: assemble meshes on one thread at a time.
uint64_t g_nextSerial = 1;

// Keeps Recast's own complaints so a failed build can say what went wrong.
class BuildContext : public rcContext {
 public:
  // The constructor argument switches logging and timing on together. Logging has to stay on, or
  // doLog is not called and lastError stays empty.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  // A later error replaces an earlier one. buildTile makes a new context for each tile, so a
  // message cannot carry over to another tile. The clamp keeps a negative length from becoming a
  // huge size_t.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(std::max(0, len)));
  }
};

// Owns one Recast object and frees it with the function given as template argument, so buildTile
// can return from any stage without cleaning up. The pointer may be null after a failed
// allocation; test p before dereferencing. Copying is barred because two owners would free the
// same object twice.
template <class T, void (*Free)(T*)>
struct RcPtr {
  T* p;
  explicit RcPtr(T* ptr) : p(ptr) {}
  ~RcPtr() {
    if (p) Free(p);
  }
  RcPtr(const RcPtr&) = delete;
  RcPtr& operator=(const RcPtr&) = delete;
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
};

// Smallest power of two not below v, and 1 for zero or less. Together with log2i it gives the bits
// needed to number v things: 5 becomes 8, which takes 3 bits.
int nextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
int log2i(int v) {
  int r = 0;
  while ((1 << r) < v) ++r;
  return r;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One packed tile. After a successful buildTile, null data means the tile has no ground, and then
// x and y are not set. Otherwise data comes from Detour's allocator and the receiver must release
// it with dtFree.
struct TileData {
  int x, y;
  unsigned char* data = nullptr;
  int size = 0;
  int polys = 0;
};

// The whole input in the flat layout Recast reads: three floats a vertex, three indices and one
// area a triangle. The tiles share it and pick their triangles by index.
struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  int nverts() const { return static_cast<int>(verts.size() / 3); }
};

// Builds one tile; false with `error` set when Recast fails, true with no data when the tile has no
// walkable ground.
bool buildTile(const NavMeshBuildSettings& s, const Soup& soup, const std::vector<int>& triIds, const Vec3& origin,
               int tx, int ty, TileData& out, std::string& error) {
  BuildContext ctx;
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Each conversion to cells rounds to the cautious side: clearance and radius up, climb down. A
  // climb of 0.5 m at a cell height of 0.2 m is 2.5 cells and becomes 2, so nothing higher than
  // the setting is crossed.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError / s.cellSize;
  // Square metres become cell counts: 16 square metres at 0.5 m cells are 16 / 0.25 = 64 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s.tileSize;
  // The tile is voxelised with a margin so that erosion and regions near its side see the
  // neighbouring ground and adjacent tiles meet. With the default settings the margin is 2 + 3 = 5
  // cells and the grid is 128 + 10 = 138 cells wide. buildNavTiles works out the same margin when
  // it hands out triangles; change both together.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // A step shorter than about one cell would sample finer than the voxels can resolve, so it turns
  // sampling off. Both detail values stay in metres, unlike the cell counts above.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f * s.cellSize ? 0.0f : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;

  const float tileWorld = s.tileSize * s.cellSize;
  const float border = cfg.borderSize * s.cellSize;
  // Tile 1 with 64 m tiles and a 2.5 m border runs from 61.5 to 130.5 m past the origin, which is
  // 69 m or 138 cells of 0.5 m.
  cfg.bmin[0] = origin.x + tx * tileWorld - border;
  cfg.bmin[2] = origin.z + ty * tileWorld - border;
  cfg.bmax[0] = origin.x + (tx + 1) * tileWorld + border;
  cfg.bmax[2] = origin.z + (ty + 1) * tileWorld + border;
  // Height range of this tile's own triangles: a tall track does not run out of span height.
  float ymin = 1e30f, ymax = -1e30f;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(triIds.size() * 3);
  areas.reserve(triIds.size());
  // The copied indices still point into the whole soup, which is why the full vertex array goes to
  // the rasteriser below. triIds must not be empty, or the height range keeps its inverted start
  // values; buildNavTiles makes a bucket only when it has a triangle to put in.
  for (int t : triIds) {
    for (int k = 0; k < 3; ++k) {
      int v = soup.tris[t * 3 + k];
      tris.push_back(v);
      ymin = std::min(ymin, soup.verts[v * 3 + 1]);
      ymax = std::max(ymax, soup.verts[v * 3 + 1]);
    }
    areas.push_back(soup.areas[t]);
  }
  // Voxels round a surface up to the next cell; starting half a cell low and shifting the result
  // down by as much (below) keeps the mesh within half a cell of the road, and level roads exact.
  cfg.bmin[1] = ymin - 0.5f * s.cellHeight;
  cfg.bmax[1] = ymax + s.cellHeight;
  if ((cfg.bmax[1] - cfg.bmin[1]) / s.cellHeight >= RC_SPAN_MAX_HEIGHT) {
    error = fmt::format("tile {},{} spans {:.0f} m of height, more than {:.0f} m at a cell height of {} m", tx, ty,
                        cfg.bmax[1] - cfg.bmin[1], (RC_SPAN_MAX_HEIGHT - 1) * s.cellHeight, s.cellHeight);
    return false;
  }

  auto fail = [&](const char* stage) {
    error = fmt::format("tile {},{}: {} failed{}{}", tx, ty, stage, ctx.lastError.empty() ? "" : ": ", ctx.lastError);
    return false;
  };

  RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid.p || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  if (!rcRasterizeTriangles(&ctx, soup.verts.data(), soup.nverts(), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
    return fail("rasterising");
  // No ledge filter: a road surface ends in a drop on every side, and the erosion below already
  // keeps the agent radius from any edge it cannot cross.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Runs after the filter above, which can make low obstacles walkable again; this one then clears
  // whatever lacks headroom, including those.
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compacting");
  // Nothing to stand on is not an error: out.data stays null and the caller skips the tile. The
  // same holds for the empty contour set and the empty polygon mesh below.
  if (chf->spanCount == 0) return true;
  // Erosion comes first because the distance field and the regions are computed from the area that
  // remains. rcBuildRegions in turn needs the distance field.
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail("contours");
  if (cset->nconts == 0) return true;

  RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
  RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh.p ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("detail mesh");
  if (pmesh->npolys == 0) return true;
  // Polygons store vertex numbers in 16 bits with 0xffff reserved for "none". Checking here gives
  // a message that names a remedy instead of a bare packing failure.
  if (pmesh->nverts >= 0xffff) {
    error = fmt::format("tile {},{} has {} vertices; use a smaller tile size", tx, ty, pmesh->nverts);
    return false;
  }
  // Walkability moves from the area to the flag, which the query filter set up in assembleNavMesh
  // tests. The area becomes 0 throughout, so no polygon costs more to cross than another. Read the
  // area before clearing it.
  for (int i = 0; i < pmesh->npolys; ++i) {
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? NavMesh::Impl::kWalkableFlag : 0;
    pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in metres, whereas the cfg fields of the same names are in cells.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  // A level road at y = 10 with 0.2 m cells has its grid start at 9.9; its surface, half a cell
  // up, rounds to one cell, 10.1, and this shift returns it to 10.0. Polygon vertices are stored
  // relative to bmin and move with it, but detail vertices hold world heights and need the loop.
  // All of it must happen before dtCreateNavMeshData reads the values.
  params.bmin[1] -= 0.5f * s.cellHeight;
  params.bmax[1] -= 0.5f * s.cellHeight;
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= 0.5f * s.cellHeight;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    error = fmt::format("tile {},{}: packing the tile failed", tx, ty);
    return false;
  }
  out.x = tx;
  out.y = ty;
  out.polys = pmesh->npolys;
  return true;
}

}  // namespace

// Reports the first setting that breaks its rule. Finiteness is tested explicitly because NaN
// makes every range comparison false and would pass. cellSize and cellHeight come first since
// later rules divide by one and multiply by the other.
std::string NavMeshBuildSettings::validate() const {
  auto bad = [](const char* name, float v, const char* rule) {
    return fmt::format("setting {} = {} must be {}", name, v, rule);
  };
  auto ok = [](float v) { return std::isfinite(v); };
  if (!ok(cellSize) || cellSize < 0.05f || cellSize > 5.0f) return bad("cellSize", cellSize, "within 0.05..5");
  if (!ok(cellHeight) || cellHeight < 0.01f || cellHeight > 2.0f)
    return bad("cellHeight", cellHeight, "within 0.01..2");
  if (!ok(agentRadius) || agentRadius < 0.0f || agentRadius / cellSize >= 250.0f)
    return bad("agentRadius", agentRadius, "at least 0 and under 250 cells");
  if (!ok(agentHeight) || agentHeight < 3.0f * cellHeight)
    return bad("agentHeight", agentHeight, "at least three cell heights");
  if (!ok(agentMaxClimb) || agentMaxClimb < 0.0f) return bad("agentMaxClimb", agentMaxClimb, "at least 0");
  if (!ok(agentMaxSlope) || agentMaxSlope < 0.0f || agentMaxSlope >= 90.0f)
    return bad("agentMaxSlope", agentMaxSlope, "within 0..90");
  if (!ok(minRegionArea) || minRegionArea < 0.0f) return bad("minRegionArea", minRegionArea, "at least 0");
  if (!ok(mergeRegionArea) || mergeRegionArea < 0.0f) return bad("mergeRegionArea", mergeRegionArea, "at least 0");
  if (!ok(edgeMaxLength) || edgeMaxLength < 0.0f) return bad("edgeMaxLength", edgeMaxLength, "at least 0");
  if (!ok(edgeMaxError) || edgeMaxError < 0.0f) return bad("edgeMaxError", edgeMaxError, "at least 0");
  if (!ok(detailSampleDistance) || detailSampleDistance < 0.0f)
    return bad("detailSampleDistance", detailSampleDistance, "at least 0");
  if (!ok(detailSampleMaxError) || detailSampleMaxError < 0.0f)
    return bad("detailSampleMaxError", detailSampleMaxError, "at least 0");
  if (tileSize < 16 || tileSize > 1024) return fmt::format("setting tileSize = {} must be within 16..1024", tileSize);
  return {};
}

// Starts at the second corner, so an empty path or a single corner gives 0. Corners (0,0,0),
// (3,0,4) and (3,0,10) give 5 + 6 = 11.
float NavPath::length() const {
  float sum = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) sum += Vec3::distance(corners[i - 1], corners[i]);
  return sum;
}

// The query refers to the mesh, so it goes first. Both functions accept null, which lets
// assembleNavMesh drop a mesh whose allocations failed.
NavMesh::Impl::~Impl() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

// Returns 0 for a non-finite argument, a failed query or an empty box. onMesh is written only when
// a polygon was found, so test the reference before using the point.
dtPolyRef NavMesh::Impl::nearest(const Vec3& p, const Vec3& halfExtents, Vec3* onMesh) const {
  if (!finite(p) || !finite(halfExtents)) return 0;
  dtPolyRef ref = 0;
  Vec3 pt = p;
  if (dtStatusFailed(query->findNearestPoly(fp(p), fp(halfExtents), &filter, &ref, fp(pt)))) return 0;
  if (ref && onMesh) *onMesh = pt;
  return ref;
}

// The buffer is opened to its full size for Detour and then cut to the count found. A search that
// runs out of room or cannot reach the goal still succeeds with a shorter corridor; comparing the
// last polygon with `to` catches that even when the partial flag is not set.
bool NavMesh::Impl::polyPath(dtPolyRef from, const Vec3& fromPos, dtPolyRef to, const Vec3& toPos,
                             std::vector<dtPolyRef>& out, bool& partial) const {
  out.resize(Impl::kMaxPathPolys);
  int n = 0;
  dtStatus st = query->findPath(from, to, fp(fromPos), fp(toPos), &filter, out.data(), &n, Impl::kMaxPathPolys);
  out.resize(static_cast<size_t>(std::max(0, n)));
  if (dtStatusFailed(st) || n == 0) return false;
  partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || out.back() != to;
  return true;
}

std::vector<Vec3> NavMesh::Impl::straighten(const Vec3& from, const Vec3& to, const std::vector<dtPolyRef>& path) const {
  return straighten(from, to, path.data(), static_cast<int>(path.size()));
}

// Pulls the polygon corridor tight into corner points. Five polygons have four portals, so at most
// four turns plus the two ends, six points, which fit the capacity of seven. An empty corridor or
// a failed query gives an empty list, which findPath leaves as Invalid.
std::vector<Vec3> NavMesh::Impl::straighten(const Vec3& from, const Vec3& to, const dtPolyRef* path, int count) const {
  std::vector<Vec3> out;
  if (count <= 0) return out;
  // Each portal adds at most one corner.
  int capacity = count + 2;
  std::vector<float> pts(static_cast<size_t>(capacity) * 3);
  int n = 0;
  dtStatus st = query->findStraightPath(fp(from), fp(to), path, count, pts.data(), nullptr, nullptr, &n, capacity);
  if (dtStatusFailed(st)) return out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(fromDt(&pts[static_cast<size_t>(i) * 3]));
  return out;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
NavMesh::~NavMesh() = default;

const NavMeshBuildSettings& NavMesh::settings() const { return impl_->settings; }
const NavMeshStats& NavMesh::stats() const { return impl_->stats; }
Vec3 NavMesh::boundsMin() const { return impl_->bmin; }
Vec3 NavMesh::boundsMax() const { return impl_->bmax; }
uint64_t NavMesh::serial() const { return impl_->serial; }

// Returns the first reason the input cannot be used, or an empty string. The index range loop must
// finish before the second loop uses those indices to read vertices. Vertices no triangle refers
// to are not checked for finiteness. The size limits keep counts within int: 2^29 triangles have
// about 1.6 billion indices.
std::string checkNavInput(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                          const NavMeshBuildSettings& s) {
  if (std::string why = s.validate(); !why.empty()) return why;
  if (indices.empty()) return "no triangles";
  if (indices.size() % 3 != 0) return fmt::format("{} indices do not make whole triangles", indices.size());
  if (vertices.size() > static_cast<size_t>(1 << 30)) return "too many vertices";
  if (indices.size() / 3 > static_cast<size_t>(1 << 29)) return "too many triangles";
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return fmt::format("index {} (triangle {}) refers to vertex {} of {}", i, i / 3, indices[i], vertices.size());
  for (size_t i = 0; i < indices.size(); ++i)
    if (!finite(vertices[indices[i]]))
      return fmt::format("vertex {} (triangle {}) is not a finite point", indices[i], i / 3);
  return {};
}

// Use `out` only after a true result: a failure before the tile loop leaves it as it was, while a
// later one leaves it partly filled.
bool buildNavTiles(std::span<const Vec3> vertices, std::span<const uint32_t> indices, const NavMeshBuildSettings& s,
                   NavMeshTiles& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (std::string why = checkNavInput(vertices, indices, s); !why.empty()) return fail(why);

  Soup soup;
  soup.verts.resize(vertices.size() * 3);
  for (size_t i = 0; i < vertices.size(); ++i) {
    soup.verts[i * 3] = vertices[i].x;
    soup.verts[i * 3 + 1] = vertices[i].y;
    soup.verts[i * 3 + 2] = vertices[i].z;
  }
  const int ntris = static_cast<int>(indices.size() / 3);
  soup.tris.resize(indices.size());
  // Bounds grow from indexed vertices, so a stray unused vertex does not enlarge the tile grid.
  Vec3 bmin{1e30f, 1e30f, 1e30f}, bmax{-1e30f, -1e30f, -1e30f};
  for (int t = 0; t < ntris; ++t) {
    uint32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
    for (uint32_t v : {a, b, c}) {
      bmin = {std::min(bmin.x, vertices[v].x), std::min(bmin.y, vertices[v].y), std::min(bmin.z, vertices[v].z)};
      bmax = {std::max(bmax.x, vertices[v].x), std::max(bmax.y, vertices[v].y), std::max(bmax.z, vertices[v].z)};
    }
    // Recast takes the side a triangle faces from its winding; a road is driven on from above
    // whichever way its builder wound it.
    Vec3 n = (vertices[b] - vertices[a]).cross(vertices[c] - vertices[a]);
    // Swapping two corners reverses the normal. A vertical triangle has n.y = 0 and keeps its
    // winding; the slope test below rejects it either way.
    if (n.y < 0.0f) std::swap(b, c);
    soup.tris[t * 3] = static_cast<int>(a);
    soup.tris[t * 3 + 1] = static_cast<int>(b);
    soup.tris[t * 3 + 2] = static_cast<int>(c);
  }
  // rcMarkWalkableTriangles sets just the triangles that are flat enough and leaves the others
  // alone, so they must start as null. Steep ones stay in the soup and are still voxelised, as
  // unwalkable surface.
  soup.areas.assign(static_cast<size_t>(ntris), RC_NULL_AREA);
  {
    BuildContext ctx;
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, soup.verts.data(), soup.nverts(), soup.tris.data(), ntris,
                            soup.areas.data());
  }
  if (std::none_of(soup.areas.begin(), soup.areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; }))
    return fail(fmt::format("no triangle is flatter than the {} degree slope limit", s.agentMaxSlope));

  // Square tiles from the lower corner of the bounds; a triangle goes to every tile whose border it touches.
  const float tileWorld = s.tileSize * s.cellSize;
  // 1000 x 300 m with 64 m tiles makes 16 x 5 tiles. The minimum of one covers ground with no
  // extent along an axis.
  const long long tw = std::max(1LL, static_cast<long long>(std::ceil((bmax.x - bmin.x) / tileWorld)));
  const long long th = std::max(1LL, static_cast<long long>(std::ceil((bmax.z - bmin.z) / tileWorld)));
  if (tw * th > (1LL << 20))
    return fail(fmt::format("{:.0f} x {:.0f} m needs {} x {} tiles; raise cellSize or tileSize", bmax.x - bmin.x,
                            bmax.z - bmin.z, tw, th));
  // The margin buildTile adds around a tile, in metres. If this were smaller, a tile would miss
  // ground inside its own border and its edge would be eroded as if the road ended there.
  const float border = (std::ceil(s.agentRadius / s.cellSize) + 3) * s.cellSize;
  std::map<long long, std::vector<int>> buckets;  // ordered: tiles build in a fixed order
  for (int t = 0; t < ntris; ++t) {
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* v = &soup.verts[static_cast<size_t>(soup.tris[t * 3 + k]) * 3];
      x0 = std::min(x0, v[0]);
      x1 = std::max(x1, v[0]);
      z0 = std::min(z0, v[2]);
      z1 = std::max(z1, v[2]);
    }
    // The clamp is needed at the rim, where the border reaches outside the grid and a point on the
    // upper bound would fall one tile past the last. With 64 m tiles and a 2.5 m border, a
    // triangle from 60 to 62 m covers 57.5 to 64.5 and lands in tiles 0 and 1.
    auto cell = [&](float w, float o, long long count) {
      return std::clamp(static_cast<long long>(std::floor((w - o) / tileWorld)), 0LL, count - 1);
    };
    long long ax = cell(x0 - border, bmin.x, tw), bx = cell(x1 + border, bmin.x, tw);
    long long az = cell(z0 - border, bmin.z, th), bz = cell(z1 + border, bmin.z, th);
    for (long long y = az; y <= bz; ++y)
      for (long long x = ax; x <= bx; ++x) buckets[y * tw + x].push_back(t);
  }

  out = {};
  int maxTilePolys = 0;
  for (auto& [key, tris] : buckets) {
    TileData td;
    std::string why;
    // Undoes the key y * tw + x: with 16 tiles across, key 35 is x = 3, y = 2.
    int tx = static_cast<int>(key % tw), ty = static_cast<int>(key / tw);
    if (!buildTile(s, soup, tris, bmin, tx, ty, td, why)) return fail(why);
    if (!td.data) continue;
    maxTilePolys = std::max(maxTilePolys, td.polys);
    out.polygons += td.polys;
    // The bytes are copied into a vector and Detour's buffer is released at once, so NavMeshTiles
    // owns plain memory.
    out.tiles.emplace_back(td.data, td.data + td.size);
    dtFree(td.data);
  }
  if (out.tiles.empty())
    return fail(fmt::format("no walkable area is left once {} m are kept from every edge", s.agentRadius));

  const int tileBits = log2i(nextPow2(static_cast<int>(out.tiles.size())));
  const int polyBits = log2i(nextPow2(maxTilePolys));
  // Both counts round up to powers of two before they share the bits: 300 tiles take 9 bits and
  // 5000 polygons take 13, exactly 22. Larger tiles lower the first number but raise the second.
  if (tileBits + polyBits > kRefBits)
    return fail(fmt::format("{} tiles of up to {} polygons do not fit in polygon references; raise tileSize",
                            out.tiles.size(), maxTilePolys));
  std::memset(&out.params, 0, sizeof(out.params));
  out.params.orig[0] = bmin.x;
  out.params.orig[1] = bmin.y;
  out.params.orig[2] = bmin.z;
  out.params.tileWidth = tileWorld;
  out.params.tileHeight = tileWorld;
  out.params.maxTiles = 1 << tileBits;
  out.params.maxPolys = 1 << polyBits;
  out.bmin = bmin;
  out.bmax = bmax;
  out.inputTriangles = ntris;
  return true;
}

// Makes a queryable mesh from packed tiles, or returns null with `error` set, in which case the
// unique_ptr frees whatever was built so far. The tiles are copied, not consumed. The settings are
// merely recorded for settings(), so pass the ones the tiles were built with.
std::unique_ptr<NavMesh> assembleNavMesh(const NavMeshTiles& tiles, const NavMeshBuildSettings& s,
                                         std::string& error) {
  auto mesh = std::make_unique<NavMesh>();
  NavMesh::Impl& im = mesh->impl();
  im.mesh = dtAllocNavMesh();
  im.query = dtAllocNavMeshQuery();
  if (!im.mesh || !im.query) {
    error = "out of memory";
    return nullptr;
  }
  if (dtStatusFailed(im.mesh->init(&tiles.params))) {
    error = "the tile grid could not be set up";
    return nullptr;
  }
  for (const std::vector<unsigned char>& tile : tiles.tiles) {
    // The mesh owns (and frees) each tile's copy once it is added.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!data) {
      error = "out of memory";
      return nullptr;
    }
    std::memcpy(data, tile.data(), tile.size());
    // Ownership passes to the mesh only if the tile is accepted. On failure the buffer is still
    // ours, and the header inside it has to be read for the message before it is freed.
    if (dtStatusFailed(im.mesh->addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
      error = fmt::format("tile {},{} could not be added", h->x, h->y);
      dtFree(data);
      return nullptr;
    }
  }
  if (dtStatusFailed(im.query->init(im.mesh, NavMesh::Impl::kMaxSearchNodes))) {
    error = "the path search could not be set up";
    return nullptr;
  }
  // Must match the flag buildTile gives walkable polygons; a polygon whose flags are 0 is passed
  // over by the queries.
  im.filter.setIncludeFlags(NavMesh::Impl::kWalkableFlag);
  im.filter.setExcludeFlags(0);
  im.settings = s;
  im.bmin = tiles.bmin;
  im.bmax = tiles.bmax;
  im.serial = g_nextSerial++;
  im.stats.tiles = static_cast<int>(tiles.tiles.size());
  im.stats.polygons = tiles.polygons;
  im.stats.inputTriangles = tiles.inputTriangles;
  // The same line whether the tiles were built now or read back: a run's log does not depend on what an
  // earlier run left in the cache.
  Log::info(fmt::format("navigation mesh: {} tiles, {} polygons from {} triangles", im.stats.tiles,
                        im.stats.polygons, im.stats.inputTriangles));
  return mesh;
}

std::unique_ptr<NavMesh> NavMesh::build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                                        const NavMeshBuildSettings& s, std::string* error) {
  const auto started = std::chrono::steady_clock::now();
  NavMeshTiles tiles;
  std::string why;
  std::unique_ptr<NavMesh> mesh;
  if (buildNavTiles(vertices, indices, s, tiles, why)) mesh = assembleNavMesh(tiles, s, why);
  if (!mesh) {
    Log::error("navigation mesh not built: " + why);
    if (error) *error = why;
    return nullptr;
  }
  // Set here because the time covers both stages, and assembleNavMesh sees just the second.
  mesh->impl().stats.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return mesh;
}

std::optional<Vec3> NavMesh::nearestPoint(const Vec3& point, const Vec3& halfExtents) const {
  Vec3 out;
  if (!impl_->nearest(point, halfExtents, &out)) return std::nullopt;
  return out;
}

// The search box reaches further at its corners than maxDistance, so the real distance is checked
// afterwards. With a limit of 1, a mesh point offset by 0.9 in both x and z is inside the box but
// 1.27 away, and the answer is false.
bool NavMesh::isOnMesh(const Vec3& point, float maxDistance) const {
  if (!std::isfinite(maxDistance) || maxDistance < 0.0f) return false;
  auto p = nearestPoint(point, {maxDistance, maxDistance, maxDistance});
  return p && Vec3::distance(*p, point) <= maxDistance;
}

// Snaps both ends, finds the polygon corridor between them and straightens it. The status stays
// Invalid until there are corners, so each early return already carries the right result.
NavPath NavMesh::findPath(const Vec3& start, const Vec3& end, const Vec3& extents) const {
  NavPath path;
  Vec3 from, to;
  dtPolyRef a = impl_->nearest(start, extents, &from);
  dtPolyRef b = impl_->nearest(end, extents, &to);
  if (!a || !b) return path;
  std::vector<dtPolyRef> polys;
  bool partial = false;
  if (!impl_->polyPath(a, from, b, to, polys, partial)) return path;
  // The goal lies outside the corridor of a partial path, so the end is moved to the closest point
  // of the last polygon reached before straightening.
  if (partial) impl_->query->closestPointOnPoly(polys.back(), fp(to), fp(to), nullptr);
  path.corners = impl_->straighten(from, to, polys);
  if (path.corners.empty()) return path;
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path;
}

// A start away from the mesh or a non-finite end counts as a hit at `start` with distance 0, so a
// caller testing `hit` does not take it for a clear line.
NavRaycastHit NavMesh::raycast(const Vec3& start, const Vec3& end, const Vec3& extents) const {
  NavRaycastHit out;
  Vec3 from;
  dtPolyRef ref = impl_->nearest(start, extents, &from);
  if (!ref || !finite(end)) {
    out.hit = true;
    out.position = start;
    return out;
  }
  float t = 0.0f;
  Vec3 normal;
  dtPolyRef visited[kMaxRaycastPolys];
  int nvisited = 0;
  dtStatus st = impl_->query->raycast(ref, fp(from), fp(end), &impl_->filter, &t, fp(normal), visited, &nvisited,
                                      kMaxRaycastPolys);
  if (dtStatusFailed(st)) {
    out.hit = true;
    out.position = from;
    return out;
  }
  // Detour reports a fraction far above 1 when the end is reached. Otherwise t is the share of the
  // way covered: from x = 0 to x = 10 with t = 0.4 stops at x = 4.
  out.hit = t <= 1.0f;
  Vec3 p = out.hit ? from + (end - from) * t : end;
  // The ray is cast on the ground plan; its height comes from the last polygon it crossed.
  float h = p.y;
  bool full = dtStatusDetail(st, DT_BUFFER_TOO_SMALL) || nvisited == 0;
  // If the array overflowed, its last entry is not where the ray ended, so the height comes from
  // the nearest polygon in a narrow column instead. `full` is tested first, which also keeps an
  // empty list from being indexed at -1. If both lookups fail, the height on the straight line
  // stands.
  if (full || dtStatusFailed(impl_->query->getPolyHeight(visited[nvisited - 1], fp(p), &h))) {
    Vec3 onMesh;
    if (impl_->nearest(p, {0.5f, extents.y, 0.5f}, &onMesh)) h = onMesh.y;
  }
  p.y = h;
  out.position = p;
  out.normal = out.hit ? normal : Vec3{};
  // Measured from the snapped start rather than the one passed in, and including the height
  // difference.
  out.distance = Vec3::distance(from, p);
  return out;
}

std::vector<Vec3> NavMesh::triangles() const {
  std::vector<Vec3> out;
  const dtNavMesh& m = *impl_->mesh;
  // Slots are a power of two, so some can be empty: 5 tiles occupy 8 slots, and the unused ones
  // have no header.
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[p];
      for (int j = 0; j < pd.triCount; ++j) {
        // Detail triangles take four bytes each, three corner numbers and edge flags. Numbers
        // below the polygon's vertex count refer to its own vertices, the rest to extra detail
        // vertices: in a polygon of 4, corner 5 is detail vertex vertBase + 1.
        const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = t[k] < poly.vertCount ? &tile->verts[poly.verts[t[k]] * 3]
                                                 : &tile->detailVerts[(pd.vertBase + t[k] - poly.vertCount) * 3];
          out.push_back(fromDt(v));
        }
      }
    }
  }
  return out;
}

}  // namespace tx

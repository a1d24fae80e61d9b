#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {

// How a road surface is turned into a navigation mesh. Lengths are metres, angles degrees. The
// defaults suit car-sized agents on roads 8-16 m wide; the mesh is built in square tiles so that
// only the ground the road covers costs memory, whatever the size of the track.
struct NavMeshBuildSettings {
  float cellSize = 0.5f;     // horizontal voxel size (half the agent radius)
  float cellHeight = 0.2f;   // vertical voxel size
  float agentRadius = 1.0f;  // the walkable area keeps this far from every edge
  float agentHeight = 2.0f;  // clearance needed under bridges and overhangs
  float agentMaxClimb = 0.6f;  // steps and seams between road pieces up to this height are crossed
  float agentMaxSlope = 45.0f;
  float minRegionArea = 16.0f;     // square metres; smaller islands are dropped
  float mergeRegionArea = 64.0f;   // square metres; smaller regions merge into a neighbour
  float edgeMaxLength = 24.0f;     // longest outline edge (0: no limit)
  float edgeMaxError = 0.65f;      // how far a simplified outline may stray from the voxel one
  float detailSampleDistance = 3.0f;   // height detail sampling step (0: no detail samples)
  float detailSampleMaxError = 0.2f;   // how far the detail surface may stray from the voxels
  int tileSize = 128;              // cells along a tile's side

  // Empty when usable, else why not.
  std::string validate() const;
};

enum class NavPathStatus {
  Complete,  // reaches the end point
  Partial,   // the end cannot be reached; the path ends at the nearest reachable point
  Invalid,   // start or end is not near the mesh
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // the straightened path, start and end included
  float length() const;
};

struct NavRaycastHit {
  bool hit = false;   // the line leaves the walkable surface (or starts off it)
  Vec3 position;      // where it stops on the mesh; the end point when nothing is hit
  Vec3 normal;        // of the edge that stopped it (horizontal)
  float distance = 0.0f;  // from the start to position
};

struct NavMeshStats {
  int tiles = 0;
  int polygons = 0;
  int inputTriangles = 0;
  bool fromCache = false;     // the tiles were read back from the cache (NavMeshCache), not built
  double milliseconds = 0.0;  // to build the mesh, or to read it back
};

// A navigation mesh built with Recast from world-space triangles, queried with Detour.
// Queries are single-threaded (the main thread), like the rest of the game.
class NavMesh {
 public:
  // Default search box (half extents) for snapping a point to the mesh.
  static constexpr Vec3 kDefaultExtents{4.0f, 3.0f, 4.0f};

  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds from a triangle soup (three indices a triangle, either winding). Nothing is kept on
  // failure: the result is null and `error` (when given) says why; the reason is also logged.
  static std::unique_ptr<NavMesh> build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                                        const NavMeshBuildSettings& settings = {}, std::string* error = nullptr);

  const NavMeshBuildSettings& settings() const;
  const NavMeshStats& stats() const;
  // Bounds of the input triangles.
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
  // Different for every mesh ever built in this process, so holders notice a rebuild.
  uint64_t serial() const;

  // Closest point on the mesh within the box `halfExtents` around `point`.
  std::optional<Vec3> nearestPoint(const Vec3& point, const Vec3& halfExtents = kDefaultExtents) const;
  // True when a point of the mesh lies within maxDistance of `point`.
  bool isOnMesh(const Vec3& point, float maxDistance) const;
  // Straightened path between the points nearest to start and end (searched within extents).
  NavPath findPath(const Vec3& start, const Vec3& end, const Vec3& extents = kDefaultExtents) const;
  // Walks the straight line from start (snapped to the mesh) towards end over the surface and
  // stops at the first edge of the walkable area.
  NavRaycastHit raycast(const Vec3& start, const Vec3& end, const Vec3& extents = kDefaultExtents) const;
  // The walkable surface as triangles (three points each), for debug drawing and checks.
  std::vector<Vec3> triangles() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tx

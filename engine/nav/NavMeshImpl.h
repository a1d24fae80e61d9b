#pragma once
// Detour side of NavMesh, shared by the agents of engine/nav only.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace tx {

inline const float* fp(const Vec3& v) { return &v.x; }
inline float* fp(Vec3& v) { return &v.x; }
inline Vec3 fromDt(const float* p) { return {p[0], p[1], p[2]}; }

struct NavMesh::Impl {
  // Polygon search nodes of the shared query; enough for a path round a long track.
  static constexpr int kMaxSearchNodes = 16384;
  // Longest polygon path kept: a lap of a long track.
  static constexpr int kMaxPathPolys = 4096;
  static constexpr unsigned short kWalkableFlag = 1;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  NavMeshBuildSettings settings;
  NavMeshStats stats;
  Vec3 bmin, bmax;
  uint64_t serial = 0;

  ~Impl();

  // The polygon nearest to p within the box, and the point on it; 0 when there is none.
  dtPolyRef nearest(const Vec3& p, const Vec3& halfExtents, Vec3* onMesh) const;
  // Polygon path between two polygons; false when the search fails outright.
  bool polyPath(dtPolyRef from, const Vec3& fromPos, dtPolyRef to, const Vec3& toPos,
                std::vector<dtPolyRef>& out, bool& partial) const;
  // Straightens a polygon path into corner points.
  std::vector<Vec3> straighten(const Vec3& from, const Vec3& to, const std::vector<dtPolyRef>& path) const;
  std::vector<Vec3> straighten(const Vec3& from, const Vec3& to, const dtPolyRef* path, int count) const;
};

// What a mesh is made of: Detour's tile grid and the packed tiles (dtCreateNavMeshData's output, in
// build order), as built now or as read back from the cache.
struct NavMeshTiles {
  dtNavMeshParams params{};
  Vec3 bmin, bmax;  // of the input triangles
  int inputTriangles = 0;
  int polygons = 0;
  std::vector<std::vector<unsigned char>> tiles;
};

// Empty when the input can be built from, else why not.
std::string checkNavInput(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                          const NavMeshBuildSettings& settings);
// Checks the input and builds every tile; false with `error` set (nothing is logged).
bool buildNavTiles(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                   const NavMeshBuildSettings& settings, NavMeshTiles& out, std::string& error);
// A mesh of these tiles, logged in one line; null with `error` set when Detour refuses them.
std::unique_ptr<NavMesh> assembleNavMesh(const NavMeshTiles& tiles, const NavMeshBuildSettings& settings,
                                         std::string& error);

}  // namespace tx

#pragma once
// Detour side of NavMesh, shared by the agents of engine/nav only.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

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

}  // namespace tx

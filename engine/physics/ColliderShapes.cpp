/*
 * Turns a collider component into the Bullet shape or shapes on its ColliderRec, along with the
 * volume and per-kilogram moments. buildShape clears the record, then hands it to the builder for
 * the collider's kind. Box, sphere and capsule sizes have the scale worked into them. Meshes
 * instead share unscaled bounding trees, kept in the CollisionMesh's own cache, and each collider
 * wraps those trees in its own scaled shape. The trees read the mesh's vertices in place, so the
 * mesh data must outlive the shapes and stay unchanged under them.
 */
#include "engine/physics/ColliderShapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace tx::physics_detail {

namespace {

constexpr float kTriangleMargin = 0.0f;
constexpr float kHullMargin = 0.01f;
// Floor for box half extents and for radii, so a flattened collider keeps some volume. A mesh
// scaled below this on any axis is refused instead.
constexpr float kMinExtent = 1e-4f;

Vec3 absVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float maxComp(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
Vec3 atLeast(const Vec3& v, float m) { return {std::max(v.x, m), std::max(v.y, m), std::max(v.z, m)}; }

std::string pathOf(const Component& c) { return c.transform().path(); }

// Static meshes are cut into pieces of at most kPieceTriangles, and into no more than about
// kMaxPieces (a huge mesh gets larger pieces: each object costs the dynamics world a little every
// step).
constexpr size_t kPieceTriangles = 256;
constexpr size_t kMaxPieces = 64;

// Rounds up. 10,000 triangles need only 157 per piece, so 256 applies; 100,000 give 1563. The
// switch comes above 256 * 64 = 16,384 triangles.
size_t pieceLimit(size_t triangles) {
  return std::max(kPieceTriangles, (triangles + kMaxPieces - 1) / kMaxPieces);
}

// The prepared forms of a collision mesh, shared by every collider using the same data: the whole
// mesh in one bounding tree, or in spatial pieces with a tree each. Built when first asked for.
struct MeshCache {
  struct Tree {
    std::vector<uint32_t> indices;  // a piece's triangles (the whole mesh reads the mesh's own)
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
  };
  std::unique_ptr<Tree> whole;
  std::vector<Tree> pieces;
};

// Bullet keeps the pointers it is given here and copies neither vertices nor indices. Both vectors
// must therefore keep their storage for as long as the tree is used.
void buildTree(MeshCache::Tree& tree, const CollisionMesh& mesh, const std::vector<uint32_t>& indices) {
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
  part.m_triangleIndexStride = 3 * sizeof(uint32_t);
  part.m_numVertices = static_cast<int>(mesh.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
  part.m_vertexStride = sizeof(Vec3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  tree.array = std::make_unique<btTriangleIndexVertexArray>();
  tree.array->addIndexedMesh(part, PHY_INTEGER);
  // The flags ask for quantized boxes and for the tree to be built at once. The shape refers to
  // tree.array, which is declared before it and so is destroyed after it.
  tree.shape = std::make_unique<btBvhTriangleMeshShape>(tree.array.get(), true, true);
  tree.shape->setMargin(kTriangleMargin);
}

MeshCache& meshCache(const CollisionMesh& mesh) {
  if (!mesh.cache) mesh.cache = std::make_shared<MeshCache>();
  // The cast is unchecked, so nothing else may put another type in mesh.cache. The returned
  // reference stays valid because the mesh holds its own share.
  return *std::static_pointer_cast<MeshCache>(mesh.cache);
}

const MeshCache::Tree& wholeTree(const CollisionMesh& mesh) {
  MeshCache& cache = meshCache(mesh);
  if (!cache.whole) {
    cache.whole = std::make_unique<MeshCache::Tree>();
    buildTree(*cache.whole, mesh, mesh.indices);
  }
  return *cache.whole;
}

// Cuts triangles [begin, end) of `tris` at the median centroid along the widest axis until each
// piece has at most `limit`. Ties go by triangle number, so the cut is the same everywhere.
void cutPieces(const std::vector<Vec3>& centroids, std::vector<uint32_t>& tris, size_t begin, size_t end,
               size_t limit, std::vector<std::pair<size_t, size_t>>& out) {
  if (end - begin <= limit) {
    out.emplace_back(begin, end);
    return;
  }
  Vec3 lo = centroids[tris[begin]], hi = lo;
  for (size_t i = begin; i < end; ++i)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], centroids[tris[i]][k]);
      hi[k] = std::max(hi[k], centroids[tris[i]][k]);
    }
  Vec3 size = hi - lo;
  float Vec3::*axis =
      size.x >= size.y && size.x >= size.z ? &Vec3::x : (size.y >= size.z ? &Vec3::y : &Vec3::z);
  // Halving by count ends the recursion even when all centroids coincide. With a limit of 256, 600
  // triangles become 300 + 300, then four pieces of 150.
  size_t mid = begin + (end - begin) / 2;
  // Only a partition around mid is needed, not a full sort: each half is reordered again by its
  // own recursion.
  std::nth_element(tris.begin() + begin, tris.begin() + mid, tris.begin() + end, [&](uint32_t a, uint32_t b) {
    float ca = centroids[a].*axis, cb = centroids[b].*axis;
    return ca != cb ? ca < cb : a < b;
  });
  cutPieces(centroids, tris, begin, mid, limit, out);
  cutPieces(centroids, tris, mid, end, limit, out);
}

const std::vector<MeshCache::Tree>& pieceTrees(const CollisionMesh& mesh) {
  MeshCache& cache = meshCache(mesh);
  if (!cache.pieces.empty()) return cache.pieces;
  const size_t count = mesh.indices.size() / 3;
  std::vector<Vec3> centroids(count);
  std::vector<uint32_t> tris(count);
  for (size_t t = 0; t < count; ++t) {
    const uint32_t* i = &mesh.indices[3 * t];
    centroids[t] = (mesh.vertices[i[0]] + mesh.vertices[i[1]] + mesh.vertices[i[2]]) / 3.0f;
    tris[t] = static_cast<uint32_t>(t);
  }
  std::vector<std::pair<size_t, size_t>> ranges;
  cutPieces(centroids, tris, 0, count, pieceLimit(count), ranges);
  cache.pieces.resize(ranges.size());
  for (size_t p = 0; p < ranges.size(); ++p) {
    MeshCache::Tree& piece = cache.pieces[p];
    for (size_t k = ranges[p].first; k < ranges[p].second; ++k) {
      // Pieces copy their index triples but still number into the mesh's whole vertex array, so no
      // vertices are duplicated.
      const uint32_t* i = &mesh.indices[3 * tris[k]];
      piece.indices.insert(piece.indices.end(), i, i + 3);
    }
    // The indices must be complete by now, since growing the vector later could move the storage
    // the tree reads.
    buildTree(piece, mesh, piece.indices);
  }
  return cache.pieces;
}

// A box's mass data: volume and moments per kilogram about its centre.
void boxMass(ColliderRec& rec, const Vec3& h) {
  rec.volume = 8.0f * h.x * h.y * h.z;
  rec.unitInertia = Vec3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} / 3.0f;
}

bool buildBox(ColliderRec& rec, const BoxCollider& c, const Vec3& scale) {
  Vec3 h = atLeast(absVec(c.size()).scaled(scale) * 0.5f, kMinExtent);
  auto box = std::make_unique<btBoxShape>(toBt(h));
  // The margin lies inside the box, so the outer size stays the same. It shrinks for thin boxes: a
  // smallest half extent of 0.1 gives 0.02, and from 0.2 upwards it is 0.04.
  box->setMargin(std::min(0.04f, 0.2f * std::min(h.x, std::min(h.y, h.z))));
  rec.shape = std::move(box);
  boxMass(rec, h);
  return true;
}

bool buildSphere(ColliderRec& rec, const SphereCollider& c, const Vec3& scale) {
  // A sphere can't become an ellipsoid, so uneven scale uses its largest component.
  float r = std::max(c.radius() * maxComp(scale), kMinExtent);
  rec.shape = std::make_unique<btSphereShape>(r);
  rec.volume = 4.0f / 3.0f * kPi * r * r * r;
  rec.unitInertia = Vec3::one() * (0.4f * r * r);
  return true;
}

bool buildCapsule(ColliderRec& rec, const CapsuleCollider& cap, const Vec3& scale) {
  int axis = cap.direction();
  // The two axes across the capsule share one radius, taken from the larger scale. Along y with
  // scale (2, 3, 1), radius 0.5 and height 2 become radius 1 and total height 6.
  float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  float r = std::max(cap.radius() * radial, kMinExtent);
  // Height includes both caps and can't be less than the two radii; at that limit the capsule is a
  // sphere. Bullet wants only the cylinder part, 6 - 2 = 4 in the example above.
  float total = std::max(cap.height() * scale[axis], 2.0f * r);
  float cyl = total - 2.0f * r;
  if (axis == 0)
    rec.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
  else if (axis == 2)
    rec.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
  else
    rec.shape = std::make_unique<btCapsuleShape>(r, cyl);
  rec.volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
  float along = 0.5f * r * r, across = (3.0f * r * r + total * total) / 12.0f;
  rec.unitInertia = Vec3::one() * across;
  rec.unitInertia[axis] = along;
  return true;
}

bool buildMesh(ColliderRec& rec, const MeshCollider& mc, const Vec3& scale) {
  const auto mesh = mc.mesh();
  if (!mesh || mesh->indices.empty()) {
    Log::warning("mesh collider on '" + pathOf(mc) + "' has no triangles; it collides with nothing");
    return false;
  }
  // The shapes need the sign so that a mirrored object gets a mirrored mesh. The absolute scale
  // passed in serves only the zero test.
  Vec3 signedScale = mc.transform().lossyScale();
  if (scale.x < kMinExtent || scale.y < kMinExtent || scale.z < kMinExtent) {
    Log::warning("mesh collider on '" + pathOf(mc) + "' has a zero scale; it collides with nothing");
    return false;
  }
  // Mass data as the mesh's bounding box.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  // Scaling comes before min and max, so a negative scale can't swap the bounds.
  for (const Vec3& v : mesh->vertices) {
    Vec3 s = v.scaled(signedScale);
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], s[i]);
      hi[i] = std::max(hi[i], s[i]);
    }
  }
  boxMass(rec, atLeast((hi - lo) * 0.5f, kMinExtent));

  bool onMovingBody = rec.body && !rec.body->comp->isKinematic() && !mc.isTrigger();
  if (onMovingBody) {
    Log::warning("mesh collider on '" + pathOf(mc) + "' rides a moving body; it collides as its convex hull");
    auto hull = std::make_unique<btConvexHullShape>();
    // False puts off the bounds update, which would otherwise run for every point; recalcLocalAabb
    // does it once. The hull copies its points, so this path doesn't need rec.mesh.
    for (const Vec3& v : mesh->vertices) hull->addPoint(toBt(v.scaled(signedScale)), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    rec.shape = std::move(hull);
    return true;
  }
  rec.mesh = mesh;  // alive while the shapes read it
  const btVector3 scaling = toBt(signedScale);
  // Only a mesh without a body, or a trigger, may be cut up; a solid mesh on a kinematic body
  // stays one shape. At 256 triangles a mesh is still whole, while 257 are cut into 128 and 129.
  bool ownObjects = !rec.body || mc.isTrigger();
  if (ownObjects && mesh->indices.size() / 3 > kPieceTriangles) {
    // On this path rec.shape stays null although the result is true, so callers must look at
    // rec.pieces as well.
    for (const MeshCache::Tree& piece : pieceTrees(*mesh))
      rec.pieces.push_back(std::make_unique<btScaledBvhTriangleMeshShape>(piece.shape.get(), scaling));
    return true;
  }
  rec.shape = std::make_unique<btScaledBvhTriangleMeshShape>(wholeTree(*mesh).shape.get(), scaling);
  return true;
}

}  // namespace

bool buildShape(ColliderRec& rec) {
  Collider& c = *rec.comp;
  // Shapes go before the mesh, because they read trees and vertices that rec.mesh may be the last
  // to keep alive.
  rec.shape.reset();
  rec.pieces.clear();
  rec.mesh.reset();
  Vec3 scale = absVec(c.transform().lossyScale());
  rec.lastScale = c.transform().lossyScale();
  switch (c.kind()) {
    case Collider::Kind::Box:
      return buildBox(rec, static_cast<BoxCollider&>(c), scale);
    case Collider::Kind::Sphere:
      return buildSphere(rec, static_cast<SphereCollider&>(c), scale);
    case Collider::Kind::Capsule:
      return buildCapsule(rec, static_cast<CapsuleCollider&>(c), scale);
    case Collider::Kind::Mesh:
      return buildMesh(rec, static_cast<MeshCollider&>(c), scale);
  }
  return false;
}

}  // namespace tx::physics_detail

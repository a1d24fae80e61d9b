#include "engine/physics/TriggerOverlap.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace tx::physics_detail {

namespace {

bool isBox(const btCollisionShape* s) { return s->getShapeType() == BOX_SHAPE_PROXYTYPE; }
bool isSphere(const btCollisionShape* s) { return s->getShapeType() == SPHERE_SHAPE_PROXYTYPE; }
bool isMesh(const btCollisionShape* s) {
  return s->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE ||
         s->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// The box as Bullet sees it from outside: its half extents with the margin (the margin rounds the
// corners inside that box; the collider's box is the sharp one).
btVector3 boxHalf(const btCollisionShape* s) { return static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(); }
btScalar sphereRadius(const btCollisionShape* s) { return static_cast<const btSphereShape*>(s)->getRadius(); }

// Overlap of a box or sphere (a) with a box or sphere (b), both placed in the world.
bool solidsOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb) {
  if (isSphere(a) && isSphere(b)) {
    const btScalar r = sphereRadius(a) + sphereRadius(b);
    return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r;
  }
  if (isSphere(a)) return solidsOverlap(b, tb, a, ta);
  const btTransform bInA = ta.inverseTimes(tb);
  const btVector3 half = boxHalf(a);
  if (isBox(b)) return boxOverlapsBox(half, boxHalf(b), bInA);
  // Box and sphere: the box's nearest point to the centre.
  const btVector3 c = bInA.getOrigin();
  btVector3 nearest;
  for (int i = 0; i < 3; ++i) nearest[i] = std::clamp(c[i], -half[i], half[i]);
  const btScalar r = sphereRadius(b);
  return (c - nearest).length2() <= r * r;
}

// Triangle `index` of a mesh shape as its triangles are handed out (scaled, in the shape's frame);
// false when the mesh is not laid out as this engine builds it (float vertices, 32-bit indices).
bool meshTriangle(const btCollisionShape* shape, int part, int index, btVector3 out[3]) {
  const btBvhTriangleMeshShape* mesh = nullptr;
  btVector3 scale(1, 1, 1);
  if (shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    const auto* scaled = static_cast<const btScaledBvhTriangleMeshShape*>(shape);
    mesh = scaled->getChildShape();
    scale = scaled->getLocalScaling();
  } else {
    mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
  }
  const btStridingMeshInterface* data = mesh->getMeshInterface();
  if (part < 0 || index < 0 || part >= data->getNumSubParts()) return false;
  scale *= data->getScaling();
  const unsigned char *vertices = nullptr, *indices = nullptr;
  int vertexCount = 0, vertexStride = 0, indexStride = 0, faces = 0;
  PHY_ScalarType vertexType, indexType;
  data->getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices, indexStride,
                                         faces, indexType, part);
  bool ok = vertexType == PHY_FLOAT && indexType == PHY_INTEGER && index < faces;
  if (ok) {
    const auto* tri = reinterpret_cast<const unsigned int*>(indices + static_cast<size_t>(index) * indexStride);
    for (int k = 0; k < 3 && ok; ++k) {
      ok = tri[k] < static_cast<unsigned int>(vertexCount);
      if (!ok) break;
      const auto* v = reinterpret_cast<const float*>(vertices + static_cast<size_t>(tri[k]) * vertexStride);
      out[k] = btVector3(v[0], v[1], v[2]) * scale;
    }
  }
  data->unLockReadOnlyVertexBase(part);
  return ok;
}

bool solidOverlapsTriangle(const btCollisionShape* solid, const btVector3& a, const btVector3& b,
                           const btVector3& c) {
  return isBox(solid) ? boxOverlapsTriangle(boxHalf(solid), a, b, c)
                      : sphereOverlapsTriangle(btVector3(0, 0, 0), sphereRadius(solid), a, b, c);
}

// Triangles of a mesh near a box or sphere, until one overlaps it.
struct FirstOverlap : btTriangleCallback {
  const btCollisionShape* solid;
  btTransform toSolid;  // mesh frame -> solid frame
  bool found = false;
  int part = -1, triangle = -1;

  void processTriangle(btVector3* v, int partId, int triangleIndex) override {
    if (found) return;
    if (solidOverlapsTriangle(solid, toSolid(v[0]), toSolid(v[1]), toSolid(v[2]))) {
      found = true;
      part = partId;
      triangle = triangleIndex;
    }
  }
};

// Overlap only: one point at zero distance while the pair overlaps, none otherwise.
class OverlapAlgorithm : public btCollisionAlgorithm {
 public:
  explicit OverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
  ~OverlapAlgorithm() override {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo&, btManifoldResult* out) override {
    const btCollisionShape* s0 = w0->getCollisionShape();
    const btCollisionShape* s1 = w1->getCollisionShape();
    bool overlap = false;
    const btCollisionObjectWrapper* meshSide = nullptr;
    int part = -1, triangle = -1;
    if (isMesh(s0) || isMesh(s1)) {
      meshSide = isMesh(s0) ? w0 : w1;
      const btCollisionObjectWrapper* solidSide = meshSide == w0 ? w1 : w0;
      const auto* mesh = static_cast<const btConcaveShape*>(meshSide->getCollisionShape());
      const btTransform solidInMesh = meshSide->getWorldTransform().inverseTimes(solidSide->getWorldTransform());
      const btTransform toSolid = solidInMesh.inverse();
      // A volume inside a wall stays inside it for many steps: the triangle it last overlapped is
      // asked first, and the mesh is walked only when that one no longer does.
      btVector3 v[3];
      if (lastTriangle_ >= 0 && meshTriangle(mesh, lastPart_, lastTriangle_, v) &&
          solidOverlapsTriangle(solidSide->getCollisionShape(), toSolid(v[0]), toSolid(v[1]), toSolid(v[2]))) {
        overlap = true;
        part = lastPart_;
        triangle = lastTriangle_;
      } else {
        btVector3 lo, hi;
        solidSide->getCollisionShape()->getAabb(solidInMesh, lo, hi);
        FirstOverlap visit;
        visit.solid = solidSide->getCollisionShape();
        visit.toSolid = toSolid;
        mesh->processAllTriangles(&visit, lo, hi);
        overlap = visit.found;
        part = visit.part;
        triangle = visit.triangle;
      }
      lastPart_ = part;
      lastTriangle_ = triangle;
    } else {
      overlap = solidsOverlap(s0, w0->getWorldTransform(), s1, w1->getWorldTransform());
    }

    if (manifold_) manifold_->clearManifold();
    if (!overlap) return;
    if (!manifold_) manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
    out->setPersistentManifold(manifold_);
    if (meshSide) {
      if (out->getBody0Internal() == meshSide->getCollisionObject())
        out->setShapeIdentifiersA(part, triangle);
      else
        out->setShapeIdentifiersB(part, triangle);
    }
    // Where exactly does not matter to a trigger; between the two shapes' origins will do.
    const btVector3 p0 = w0->getWorldTransform().getOrigin(), p1 = w1->getWorldTransform().getOrigin();
    btVector3 normal = p0 - p1;
    normal = normal.length2() > btScalar(1e-12) ? normal.normalized() : btVector3(0, 1, 0);
    out->addContactPoint(normal, (p0 + p1) * btScalar(0.5), 0);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
  int lastPart_ = -1, lastTriangle_ = -1;  // the mesh triangle found overlapping last time
};

}  // namespace

bool isTriggerObject(const btCollisionObjectWrapper* w) {
  const ObjTag* t = tagOf(w->getCollisionObject());
  return t && t->kind == ObjTag::Kind::Trigger;
}

bool overlapHandles(const btCollisionShape* a, const btCollisionShape* b) {
  const bool solidA = isBox(a) || isSphere(a), solidB = isBox(b) || isSphere(b);
  return (solidA && solidB) || (solidA && isMesh(b)) || (isMesh(a) && solidB);
}

btCollisionAlgorithm* createOverlapAlgorithm(btCollisionAlgorithmConstructionInfo& ci) {
  // The dispatcher's pool holds algorithms no larger than Bullet's own.
  static_assert(sizeof(OverlapAlgorithm) <= sizeof(btConvexConcaveCollisionAlgorithm));
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(OverlapAlgorithm));
  return new (mem) OverlapAlgorithm(ci);
}

// ---- the tests ----

bool boxOverlapsBox(const btVector3& ha, const btVector3& hb, const btTransform& other) {
  // Separating axes: the three faces of each box and the nine products of their edges.
  const btMatrix3x3& rot = other.getBasis();
  const btVector3 t = other.getOrigin();
  btScalar r[3][3], absR[3][3];
  constexpr btScalar kParallel = btScalar(1e-6);  // keeps near-parallel edge axes from vanishing
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = rot[i][j];
      absR[i][j] = std::fabs(r[i][j]) + kParallel;
    }
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    const btScalar d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(d) > ra + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      const btScalar d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(d) > ra + rb) return false;
    }
  }
  return true;
}

bool boxOverlapsTriangle(const btVector3& h, const btVector3& a, const btVector3& b, const btVector3& c) {
  // The box's three face normals.
  for (int i = 0; i < 3; ++i) {
    const btScalar lo = std::min(a[i], std::min(b[i], c[i])), hi = std::max(a[i], std::max(b[i], c[i]));
    if (lo > h[i] || hi < -h[i]) return false;
  }
  // The triangle's plane.
  const btVector3 e[3] = {b - a, c - b, a - c};
  const btVector3 n = e[0].cross(e[1]);
  if (std::fabs(n.dot(a)) > h.dot(n.absolute())) return false;
  // Each box axis crossed with each edge.
  for (int i = 0; i < 3; ++i) {
    btVector3 axisOfBox(0, 0, 0);
    axisOfBox[i] = 1;
    for (const btVector3& edge : e) {
      const btVector3 axis = axisOfBox.cross(edge);
      const btScalar pa = axis.dot(a), pb = axis.dot(b), pc = axis.dot(c);
      const btScalar radius = h.dot(axis.absolute());
      if (std::min(pa, std::min(pb, pc)) > radius || std::max(pa, std::max(pb, pc)) < -radius) return false;
    }
  }
  return true;
}

bool sphereOverlapsTriangle(const btVector3& p, btScalar radius, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
  // The triangle's nearest point to p, by the region p projects into.
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  btVector3 nearest;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  const btScalar vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
  if (d1 <= 0 && d2 <= 0) {
    nearest = a;
  } else if (d3 >= 0 && d4 <= d3) {
    nearest = b;
  } else if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    nearest = a + ab * (d1 / (d1 - d3));
  } else if (d6 >= 0 && d5 <= d6) {
    nearest = c;
  } else if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    nearest = a + ac * (d2 / (d2 - d6));
  } else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    nearest = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  } else {
    const btScalar denom = va + vb + vc;
    if (!(std::fabs(denom) > btScalar(0))) {  // a degenerate triangle: its vertices will do
      nearest = (p - a).length2() < (p - b).length2() ? a : b;
      if ((p - c).length2() < (p - nearest).length2()) nearest = c;
    } else {
      nearest = a + ab * (vb / denom) + ac * (vc / denom);
    }
  }
  return (p - nearest).length2() <= radius * radius;
}

}  // namespace tx::physics_detail

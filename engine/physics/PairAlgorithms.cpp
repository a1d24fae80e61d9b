/*
 * Chooses the narrow-phase algorithm for chosen shape pairs by registering create functions over
 * Bullet's defaults, each keeping the default as its fallback. Boxes and spheres, against each
 * other or a triangle mesh, go through CreateFunc, which picks the overlap test for triggers. For
 * a solid box on a mesh, Bullet's mesh algorithm asks the dispatcher again for each triangle, and
 * that request reaches SmallBoxFunc.
 */
#include "engine/physics/PairAlgorithms.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include "engine/physics/TriggerOverlap.h"

namespace tx::physics_detail {

struct PairAlgorithms::CreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    const btCollisionShape* s0 = w0->getCollisionShape();
    const btCollisionShape* s1 = w1->getCollisionShape();
    // Both conditions must hold; a trigger with shapes the overlap test doesn't handle gets
    // Bullet's own algorithm.
    if ((isTriggerObject(w0) || isTriggerObject(w1)) && overlapHandles(s0, s1)) return createOverlapAlgorithm(ci);
    return fallback ? fallback->CreateCollisionAlgorithm(ci, w0, w1) : nullptr;
  }
};

// Bullet's convex test finds one contact point per step. A box well under a metre turns far enough
// between steps to lose its older points, so on a large road triangle it rocks on a single point
// and sinks in. Small boxes get perturbed extra points while they have fewer than three.
struct PairAlgorithms::SmallBoxFunc : btCollisionAlgorithmCreateFunc {
  static constexpr float kSmallHalfExtent = 0.25f;

  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btConvexConvexAlgorithm::CreateFunc multipoint;

  explicit SmallBoxFunc(btConvexPenetrationDepthSolver* solver) : multipoint(solver) {
    // Up to three perturbed tests run, and only while the manifold holds fewer than three points.
    multipoint.m_numPerturbationIterations = 3;
    multipoint.m_minimumPointsPerturbationThreshold = 3;
  }

  static bool small(const btCollisionShape* s) {
    if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
    // One short side is enough: a 4 x 0.3 x 4 plate has a half extent of 0.15 and counts as small.
    return h.x() < kSmallHalfExtent || h.y() < kSmallHalfExtent || h.z() < kSmallHalfExtent;
  }

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    if (small(w0->getCollisionShape()) || small(w1->getCollisionShape()))
      return multipoint.CreateCollisionAlgorithm(ci, w0, w1);
    return fallback->CreateCollisionAlgorithm(ci, w0, w1);
  }
};

PairAlgorithms::PairAlgorithms(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  depthSolver_ = std::make_unique<btGjkEpaPenetrationDepthSolver>();
  // SmallBoxFunc keeps a plain pointer to the solver. The solver is declared before it in the
  // class, so it is destroyed later.
  smallBox_ = std::make_unique<SmallBoxFunc>(depthSolver_.get());
  smallBox_->fallback = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
  // The dispatcher looks functions up by ordered type pair and stores bare pointers. Both orders
  // are therefore registered, and this object must live as long as the dispatcher uses them.
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, smallBox_.get());
  dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, smallBox_.get());
  const int solids[] = {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE};
  const int meshes[] = {TRIANGLE_MESH_SHAPE_PROXYTYPE, SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE};
  auto add = [&](int a, int b) {
    auto f = std::make_unique<CreateFunc>();
    // The default comes from the configuration, not the dispatcher, so it can't be one of the
    // replacements.
    f->fallback = config.getCollisionAlgorithmCreateFunc(a, b);
    dispatcher.registerCollisionCreateFunc(a, b, f.get());
    funcs_.push_back(std::move(f));
  };
  for (int a : solids) {
    // Visits every ordered pair of solids, so only the mesh pairs need an explicit reverse. In
    // all, 4 + 8 = 12 functions are registered.
    for (int b : solids) add(a, b);
    for (int m : meshes) {
      add(a, m);
      add(m, a);
    }
  }
}

// Defined here because destroying the owned functions needs their complete types, which the header
// only declares.
PairAlgorithms::~PairAlgorithms() = default;

}  // namespace tx::physics_detail

#include "engine/physics/PairAlgorithms.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "engine/physics/TriggerOverlap.h"

namespace tx::physics_detail {

struct PairAlgorithms::CreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    const btCollisionShape* s0 = w0->getCollisionShape();
    const btCollisionShape* s1 = w1->getCollisionShape();
    if ((isTriggerObject(w0) || isTriggerObject(w1)) && overlapHandles(s0, s1)) return createOverlapAlgorithm(ci);
    return fallback ? fallback->CreateCollisionAlgorithm(ci, w0, w1) : nullptr;
  }
};

PairAlgorithms::PairAlgorithms(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  const int solids[] = {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE};
  const int meshes[] = {TRIANGLE_MESH_SHAPE_PROXYTYPE, SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE};
  auto add = [&](int a, int b) {
    auto f = std::make_unique<CreateFunc>();
    f->fallback = config.getCollisionAlgorithmCreateFunc(a, b);
    dispatcher.registerCollisionCreateFunc(a, b, f.get());
    funcs_.push_back(std::move(f));
  };
  for (int a : solids) {
    for (int b : solids) add(a, b);
    for (int m : meshes) {
      add(a, m);
      add(m, a);
    }
  }
}

PairAlgorithms::~PairAlgorithms() = default;

}  // namespace tx::physics_detail

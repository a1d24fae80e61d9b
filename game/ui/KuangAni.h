#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Image;
}

// The four edge images of a highlight frame (top, bottom, left, right); screens move them.
class KuangAni : public tx::Component {
  TX_COMPONENT(KuangAni)
 public:
  tx::Ref<tx::Image> s;
  tx::Ref<tx::Image> x;
  tx::Ref<tx::Image> z;
  tx::Ref<tx::Image> y;
};

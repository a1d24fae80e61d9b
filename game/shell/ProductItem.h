#pragma once
#include "engine/core/Component.h"

// A shop item that grants its product once the purchase completes: what the application root's product
// map points at (the store's goods widget is one).
class ProductItem : public tx::Component {
 public:
  virtual void GetSomething() = 0;
};

#include "engine/core/Object.h"

#include <typeinfo>

namespace tx {

CloneContext* CloneContext::current = nullptr;

void CloneContext::apply() {
  for (auto& [ref, e] : refs_) {
    auto it = mapping_.find(e.original);
    if (it == mapping_.end()) continue;
    // A component class without its own TX_COMPONENT copies as its base; leave such Refs alone.
    if (typeid(*e.original) != typeid(*it->second)) continue;
    e.repoint(ref, it->second, e.offset);
  }
  refs_.clear();
}

}  // namespace tx

#pragma once
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

// Keep-alive holders: the first object carrying one survives every scene load; later copies remove
// themselves. Each class guards its own object independently of the others.
template <class Self>
class KeepAliveHolder : public tx::Component {
 public:
  static inline tx::Ref<tx::SceneObject> Instance;

  void onCreate() override;
};

class LoadLevelUnDestroy : public KeepAliveHolder<LoadLevelUnDestroy> {
  TX_COMPONENT(LoadLevelUnDestroy)
};
class LoadLevelUnDestroyLc : public KeepAliveHolder<LoadLevelUnDestroyLc> {
  TX_COMPONENT(LoadLevelUnDestroyLc)
};
class LoadLevelUnDestroyLcUI : public KeepAliveHolder<LoadLevelUnDestroyLcUI> {
  TX_COMPONENT(LoadLevelUnDestroyLcUI)
};

/*
 * Keeps the first object of each holder class across scene loads and destroys later copies while
 * that one still exists.
 */
#include "game/shell/LoadLevelUnDestroy.h"

#include "engine/core/Engine.h"

template <class Self>
void KeepAliveHolder<Self>::onCreate() {
  if (Instance) {
    tx::engine().destroy(&object());
    return;
  }
  Instance = &object();
  tx::engine().dontDestroyOnLoad(object());
}

template class KeepAliveHolder<LoadLevelUnDestroy>;
template class KeepAliveHolder<LoadLevelUnDestroyLc>;
template class KeepAliveHolder<LoadLevelUnDestroyLcUI>;

#include "content/Content.h"

#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "content/scenes/Scenes.h"

namespace {
ContentOptions g_options;
}

const ContentOptions& contentOptions() { return g_options; }

void registerContent(const ContentOptions& options) {
  g_options = options;
  registerEffectTemplates();
  registerCarTemplates();
  registerOpponentTemplates();
  registerScenes();
}

#include "content/Content.h"

#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "content/scenes/Scenes.h"

void registerContent(const ContentOptions& options) {
  registerEffectTemplates();
  registerCarTemplates();
  registerOpponentTemplates();
  registerScenes(options);
}

#include "game/ui/Delay.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// The hidden object cannot run a routine of its own, so a small timer object in the same scene
// brings it back and then removes itself.
class DelayedActivation : public tx::Component {
  TX_COMPONENT(DelayedActivation)
 public:
  tx::Routine Run(tx::Ref<tx::SceneObject> target, float seconds) {
    co_await tx::seconds(seconds);
    if (target) target->setActive(true);
    tx::engine().destroy(&object());
  }
};

}  // namespace

void Delay::onStart() {
  tx::Scene* scene = object().scene();
  if (!scene) {
    tx::Log::warning("Delay on '" + object().name + "': not in a scene");
    return;
  }
  tx::Ref<tx::SceneObject> target(&object());
  tx::SceneObject* timer = scene->createObject("Delay timer (" + object().name + ")");
  auto* activation = timer->addComponent<DelayedActivation>();
  object().setActive(false);
  activation->startRoutine(activation->Run(target, delayTime));
}

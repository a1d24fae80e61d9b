/*
 * Scales Angle by the frame time, so the speed ignores frame rate.
 */
#include "game/shell/TestRotation.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"

void TestRotation::onFrame() {
  transform().rotate(tx::Vec3::forward(), static_cast<float>(Angle) * tx::clock().deltaTime, tx::Space::Self);
}

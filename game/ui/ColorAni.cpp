/*
 * Both classes step a pulse each frame and blend from min to tomax with it. ColorAni switches off
 * only its own component, ColorAAni its whole object; neither resets pulse, so it resumes where it
 * stopped.
 */
#include "game/ui/ColorAni.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void ColorAni::onFrame() {
  float p = pulse.step(tx::clock().deltaTime, zq);
  tx::Color c = tx::Color::lerp(min, tomax, p);
  if (txt) txt->setColor(c);
  if (img) img->setColor(c);
}

void ColorAni::StartShow(bool show) {
  setEnabled(show);
  if (!show && txt) txt->setColor(tx::Color::white());
}

void ColorAAni::onFrame() {
  float p = pulse.step(tx::clock().deltaTime, zq);
  if (img) img->setColor(tx::Color::lerp(min, tomax, p));
}

void ColorAAni::StartShow(bool show) {
  object().setActive(show);
  if (!show && img) img->setColor(tx::Color::white());
}

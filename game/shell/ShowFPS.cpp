/*
 * Averages the frame rate over windows of at least updateInterval seconds of real time: 30 frames
 * in 0.5 s give 60, shown until the next window closes.
 */
#include "game/shell/ShowFPS.h"

#include "engine/core/Clock.h"
#include "engine/core/Format.h"
#include "engine/render/ImmediateGui.h"

void ShowFPS::onStart() {
  frames = 0;
  lastInterval = static_cast<float>(tx::clock().realtimeSinceStartup);
}

void ShowFPS::onFrame() {
  ++frames;
  float now = static_cast<float>(tx::clock().realtimeSinceStartup);
  if (now >= lastInterval + updateInterval) {
    fps = static_cast<float>(frames) / (now - lastInterval);
    frames = 0;
    lastInterval = now;
  }
}

void ShowFPS::onInterfacePass() { tx::ImmediateGui::label(rct, tx::text::general(fps)); }

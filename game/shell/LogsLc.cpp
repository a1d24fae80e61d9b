/*
 * Draws the collected trace text in a rectangle covering the screen, using the size read once at
 * creation.
 */
#include "game/shell/LogsLc.h"

#include "engine/render/ImmediateGui.h"
#include "engine/core/Screen.h"

void LogsLc::onCreate() {
  const auto& s = tx::Screen::get();
  rect = {0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())};
}

void LogsLc::onInterfacePass() { tx::ImmediateGui::label(rect, logstr); }

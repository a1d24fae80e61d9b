/*
 * Holds the frame count of the open window and the last finished average, which stays 0 until the
 * first window closes.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

// Frame-rate overlay, measured in real time.
class ShowFPS : public tx::Component {
  TX_COMPONENT(ShowFPS)
 public:
  float updateInterval = 0.5f;

  void onStart() override;
  void onFrame() override;
  void onInterfacePass() override;
  float Fps() const { return fps; }

 private:
  float lastInterval = 0.0f;
  int frames = 0;
  float fps = 0.0f;
  tx::Rect rct{0, 400, 200, 60};
};

#pragma once
#include "engine/core/Component.h"

// The bonus badge: turns for a while, then pulses a number of times, then turns the other way.
class BonusAni : public tx::Component {
  TX_COMPONENT(BonusAni)
 public:
  float rotatespeed = 90.0f;  // degrees per second about the forward axis
  float rotateTime = 2.0f;    // length of the first turn
  bool isRotate = true;
  float scaleX = 1.0f;        // rest scale
  float scaleD = 1.2f;        // pulse scale
  float scaleTime = 0.25f;    // one half of a pulse
  bool add = true;            // the pulse half under way grows

  int ScaleNum() const { return scaleNum; }

  void onFrame() override;

 private:
  float rotateTimer = 0;
  float scaleTimer = 0;
  int scaleNum = 0;
};

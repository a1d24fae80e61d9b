#pragma once
#include "game/race/GameControll.h"

// The four career modes: each changes only what its mode needs (the info overlay's widgets, the
// stars, and for the elimination a knock-out every 15 seconds of clock with its own results rows).

// Race for position: 3, 2, 1 stars for ranks 1, 2, 3.
class GC_Classics : public GameControll {
 public:
  GC_Classics();
  void CalculateStar(int rank) override;
};

// Beat the map's target time: graded against passTime at +0, +15 and +30 seconds.
class GC_LimitTime : public GameControll {
 public:
  float passTime = 0;

  GC_LimitTime();
  void CalculateStar(int rank) override;
};

// Elimination: the last car is knocked out every 15 seconds of race clock.
class GC_WeedOut : public GameControll {
 public:
  int weedOutTimer = 0;  // whole seconds since the last knock-out

  GC_WeedOut();
  void CalculateStar(int rank) override;
  void CalculateAndUpdateTime() override;
  OverArgs Settlement() override;
  void WeekOut();
};

// The episode's exam: 3 stars for a win, nothing else; a win unlocks every map of its episode.
class GC_Exam : public GameControll {
 public:
  GC_Exam();
  void CalculateStar(int rank) override;
};

/*
 * Turns the five RaceLinks calls below into calls of functions that a test assigns, with their
 * arguments passed straight on.
 */
#pragma once
#include <functional>

#include "game/vehicles/RaceLinks.h"

// Race links whose calls a test can watch; an unset callback does nothing.
struct FakeRaceLinks : RaceLinks {
  std::function<void(int)> addFull;
  std::function<void()> setStartCameraPos;
  std::function<void(Zelk_AICarController&)> hideCar;
  std::function<void()> countCollision;
  std::function<CrashClips()> crashClips;

  void AddFull(int amount) override {
    if (addFull) addFull(amount);
  }
  void SetStartCameraPos() override {
    if (setStartCameraPos) setStartCameraPos();
  }
  void HideCar(Zelk_AICarController& car) override {
    if (hideCar) hideCar(car);
  }
  void CountCollision() override {
    if (countCollision) countCollision();
  }
  std::optional<CrashClips> GetCrashClips() override {
    // The only call with an answer: without a callback the caller gets an empty optional and must
    // cope with having no clips.
    if (crashClips) return crashClips();
    return std::nullopt;
  }
};

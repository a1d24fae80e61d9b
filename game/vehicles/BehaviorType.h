#pragma once

// Handling preset of a car: aid switches, strengths and tyre curves (see Zelk_CarControllerV3::SetRacing and
// friends). The numbers are stored in templates and must not change.
enum class BehaviorType { Simulator = 0, Racing = 1, SemiArcade = 2, Drift = 3, Fun = 4, Custom = 5 };

const char* behaviorTypeName(BehaviorType type);

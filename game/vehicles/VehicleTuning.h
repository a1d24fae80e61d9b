#pragma once

// How the game tables' acceleration values become motor torque.
//
// The car and opponent tables give acceleration as 240..900 ("carAcc", "acc"). The controller's
// engineTorque is the peak motor torque per driven wheel in newton-metres, and the game adds fixed
// amounts to it: +3000 (small nitro, AI nitro), +6000 (big nitro), +2000 (police over the player), at
// least 5000 while drifting. A car needs 3500 Nm (the slowest) to 9500 Nm (the fastest) to hold its top
// speed against the body's drag and the wheels' bearing damping, so wherever the race writes a table
// value into a car (the player's initialEngineTorque, SetAiInfo's engineTorque) it writes
// engineTorqueFromTable(value): a base every engine has plus a share per point of acceleration. The
// slowest car then has about 3700 Nm, where +3000 is a strong boost, and the fastest about 9600 Nm.
inline constexpr float kTableTorqueBase = 1000.0f;
inline constexpr float kTableTorquePerAcc = 12.0f;

inline float engineTorqueFromTable(float tableAcc) {
  return kTableTorqueBase + kTableTorquePerAcc * tableAcc;
}

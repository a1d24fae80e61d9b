#pragma once

// How the game tables' acceleration values become motor torque.
//
// The car and opponent tables give acceleration as 115..550 ("carAcc", "acc"). The controller's
// engineTorque is the peak motor torque per driven wheel in newton-metres, and the game adds fixed
// amounts to it: +3000 (small nitro, AI nitro), +6000 (big nitro), +2000 (police over the player), at
// least 5000 while drifting. A car needs about 2400 Nm (145 km/h, the starter) to 6700 Nm (285 km/h,
// the fastest) to hold its top speed against the body's drag and the wheels' bearing damping; the same
// torque decides how hard it pulls away, so the tables give each car a little more than its top speed
// needs (it reaches 95 % of it in about 10 s) and 0-100 km/h follows from that: 5 s for the starter,
// 2 s for the fastest. Wherever the race writes a table value into a car (the player's
// initialEngineTorque, SetAiInfo's engineTorque) it writes engineTorqueFromTable(value): a base every
// engine has plus a share per point of acceleration. The slowest car then has about 2400 Nm, where
// +3000 is a strong boost, and the fastest about 7600 Nm.
inline constexpr float kTableTorqueBase = 1000.0f;
inline constexpr float kTableTorquePerAcc = 12.0f;

inline float engineTorqueFromTable(float tableAcc) {
  return kTableTorqueBase + kTableTorquePerAcc * tableAcc;
}

#pragma once

// How the game tables' acceleration values become motor torque.
//
// The car and opponent tables give acceleration as 240..900 ("carAcc", "acc"). The controller's
// engineTorque is the peak torque per driven wheel in newton-metres, and the game adds fixed amounts to it:
// +3000 (small nitro, AI nitro), +6000 (big nitro), +2000 (police over the player), at least 5000 while
// drifting. Those amounts are meant for cars of about 3000-5000 Nm, which is also what it takes to hold
// a car's top speed against the body's drag of 0.05. So wherever the race writes a table value into a car
// (the player's initialEngineTorque, SetAiInfo's engineTorque) it writes engineTorqueFromTable(value).
inline constexpr float kTableTorqueScale = 8.0f;

inline float engineTorqueFromTable(float tableAcc) { return tableAcc * kTableTorqueScale; }

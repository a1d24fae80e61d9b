#pragma once

// The largest ids and counts the game tables may hold. Each leaves room over the shipped content
// (in brackets) but stops a slip of the pen, such as an episode id of 50,000,000, from making the
// start-up build millions of records. docs/content.md and scripts/check-tables.py state the same.
namespace table_bounds {

inline constexpr int kCars = 100;             // car ids 0..99 (0..9)
inline constexpr int kUpgradeSteps = 30;      // rows (steps) per car (6..10)
inline constexpr int kEpisodes = 50;          // episode ids 0..49 (0..3)
inline constexpr int kMaps = 500;             // map rows, so map ids 0..499 (24)
inline constexpr int kOpponents = 250;        // opponent rows (19)
inline constexpr int kOpponentsPerMap = 7;    // grid slots 0..6; slot 7 is the player's (3..7)
inline constexpr int kGoods = 200;            // goods rows and goods ids 0..199 (23)
inline constexpr int kSceneIds = 99;          // race scene numbers 1..99 (1..6)
inline constexpr int kLayoutsPerScene = 10;   // levelindex 0..9 (0..2)
inline constexpr int kLaps = 10;              // laps 1..10 (1..3)
inline constexpr int kTrafficCars = 20;       // busNum and copNum, each 0..20 (0..3)
inline constexpr int kExamLines = 3;          // exam_des: the exam card's requirement lines (3)

}  // namespace table_bounds

#pragma once
#include <string>
#include <vector>

#include "game/data/GameDataGet.h"

// One completed lap of the player.
struct LapdateArgs {
  int lap = 0;         // number of the completed lap, from 1
  float time = 0;      // seconds: the controller's lap clock
  int useNosNum = 0;   // nitro charges fired during the lap
  int crashNum = 0;    // crashes during the lap

  LapdateArgs() = default;
  LapdateArgs(int lap, float time, int uN, int cN) : lap(lap), time(time), useNosNum(uN), crashNum(cN) {}
};

// One row of the results table.
struct OverRankInfoArgs {
  bool isPlayer = false;
  int rank = 0;  // 1 = winner
  std::string racername;
  std::string carname;
  float timer = 0;   // seconds shown for the row
  std::string time;  // timer as "mm:ss.hh", or "OUT" for a car knocked out
  int alllap = 0;    // laps completed
  CarLevel cl = CarLevel::C;

  OverRankInfoArgs() = default;
  OverRankInfoArgs(int rank, std::string racername, CarLevel cl, std::string carname, float timer, bool isPlayer,
                   int alllap);
  // Formats `time` again from `timer`.
  void SetTime();
};

// The results record the race end hands to the results screen.
struct OverArgs {
  std::vector<OverRankInfoArgs> carsArgs;  // by rank - 1
  std::vector<LapdateArgs> lapdates;
  int rank = 0;
  int fristPassAward = 0;
  int passAward = 0;
  int star = 0;
  bool hasBestTime = false;
  float besttime = 0;
  float time = 0;  // this race's time minus the previous best (negative: a new record)
  int record = 0;
  bool winorlose = false;
  int currentmapid = 0;
  bool isExam = false;
  int examname = 0;  // text key of the episode's name
  int rewadMultiple = 1;

  OverArgs() = default;
  OverArgs(std::vector<OverRankInfoArgs> o, std::vector<LapdateArgs> l, int stars, int currentmapid, bool isExam,
           int examname, int rank, int rewadMultiple);
  // First-pass award only on a first win; record award only when the best time was beaten.
  void SetInfo(bool hasBestTime, float besttime, float time, int fristPassAward, int record);
};

/*
 * Fills the records of a finished race; SetInfo completes an OverArgs after construction, because
 * it reads the star count set there.
 */
#include "game/race/RaceRecords.h"

#include <utility>

#include "game/common/Help.h"

OverRankInfoArgs::OverRankInfoArgs(int rank, std::string racername, CarLevel cl, std::string carname,
                                   float timer, bool isPlayer, int alllap)
    : isPlayer(isPlayer),
      rank(rank),
      racername(std::move(racername)),
      carname(std::move(carname)),
      timer(timer),
      alllap(alllap),
      cl(cl) {
  SetTime();
}

// Replaces whatever text time holds, so "OUT" has to be assigned after this runs.
void OverRankInfoArgs::SetTime() { time = Help::FormatSeconds(timer); }

// Zero stars means a lost race; any other count sets winorlose.
OverArgs::OverArgs(std::vector<OverRankInfoArgs> o, std::vector<LapdateArgs> l, int stars, int currentmapid,
                   bool isExam, int examname, int rank, int rewadMultiple)
    : carsArgs(std::move(o)),
      lapdates(std::move(l)),
      rank(rank),
      star(stars),
      winorlose(stars != 0),
      currentmapid(currentmapid),
      isExam(isExam),
      examname(examname),
      rewadMultiple(rewadMultiple) {}

void OverArgs::SetInfo(bool hasBestTime, float besttime, float time, int fristPassAward, int record) {
  this->besttime = besttime;
  this->time = time;
  this->hasBestTime = hasBestTime;
  this->fristPassAward = hasBestTime || star <= 0 ? 0 : fristPassAward;
  // Equalling the best time (0) is no record, and record then keeps its earlier value.
  if (time < 0) this->record = record;
}

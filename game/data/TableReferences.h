#pragma once
#include <string>

#include "game/data/ConfigSheets.h"
#include "game/data/RaceScenes.h"

// What the rows of one table may point at in the others.
struct TableTargets {
  const CarInfoConfigSheetSerializableSet* cars = nullptr;
  const AiCarInfoConfigSheetSerializableSet* opponents = nullptr;
  size_t driverNames = 0;                  // rows of the driver-name table
  const RaceScenes* raceScenes = nullptr;  // none: scenes are not checked
};

// "" when every map row points at things that exist, else the first broken reference (file, row,
// column): its opponents (rows of the opponent table, no more than there are driver names), its
// recommended car, and its race scene and layout.
std::string CheckMapReferences(const MapInfoConfigSheetSerializableSet& maps, const TableTargets& targets);
// The same for the cars a goods row unlocks.
std::string CheckGoodsReferences(const GoodsInfoConfigSheetSerializableSet& goods,
                                 const TableTargets& targets);

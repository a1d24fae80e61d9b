#pragma once

// Which rewarded advertisement is pending; a screen sets GameMgr::gt just before it asks for one.
enum class AdGetType { FreeCoins = 0, FreeNos = 1, FreeDiamond = 2, DoubleReward = 3, FreeBonus = 4, CarUpMax = 5 };

#include "game/vehicles/Zelk_AIBrakeZone.h"

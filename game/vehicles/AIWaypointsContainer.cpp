#include "game/vehicles/AIWaypointsContainer.h"

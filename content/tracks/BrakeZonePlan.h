#pragma once
#include <vector>

// Where a layout's brake zones go, worked out on its ranking waypoints before any box is built.
//
// A layout that names its fastest car (`fastestCar`, km/h) gets a zone before every corner that car
// cannot take flat out, sized from the speed it arrives with: a car accelerating out of each corner
// towards that top speed, braking with the drivers' brake-zone pedal. Without it, only corners tighter
// than the asset's sharpCornerRadius get zones, with a fixed braking length.

// One zone in waypoint indices from `start`, where braking starts, to `end`: the corner's tightest
// point (sharp-corner rule) or the end of its tightest stretch (sized rule: a bend of one radius is held
// through).
// Indices are not wrapped (start <= end; either may lie below 0 or past the lap's last waypoint), so a
// zone may reach over the line; take them modulo the waypoint count.
struct BrakeZonePlan {
  int start = 0, end = 0;
  float speed = 0;   // km/h to hold through the corner
  float radius = 0;  // metres, at the tightest point
};

struct BrakeZoneRules {
  float fastestCar = 0;              // km/h with its nitro; 0: sharp corners only
  float sharpCornerRadius = 120.0f;  // metres, the rule without a fastest car
  float spacing = 7.0f;              // metres between ranking waypoints
};

// Zones for a closed lap whose corner radius at each ranking waypoint is `radius` (metres, 1e5 where
// straight), in driving order. Zones of sharp-corner rules never touch; sized zones may overlap where a
// slower corner follows closely (a driver keeps the target of the zone it entered last).
std::vector<BrakeZonePlan> planBrakeZones(const std::vector<float>& radius, const BrakeZoneRules& rules);

// The speed (km/h) a sized zone holds before a corner of `radius` metres.
float brakeZoneSpeed(float radius);

// Metres a driver needs in a brake zone to come down from `fromKmh` to within 5 % of the zone's
// `targetKmh`: its pedal brakes by (v - target) / target of full braking, against the body's drag.
float brakeZoneDistance(float fromKmh, float targetKmh);

#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Vec.h"

// A track asset (assets/tracks/trackN.json) as authored: one venue with one or more routes (closed
// centre lines) and the race layouts laid on them. Metres, degrees; x/z is the ground plane, y up.

struct TrackControlPoint {
  tx::Vec3 position;
  float width = 12.0f;   // road width, edge line to edge line
  float banking = 0.0f;  // roll about the direction of the line; positive lowers the right-hand edge
};

// The stretch of a route (control points `from`..`to`, wrapping) that climbs over another part
// of the same route: ramps and deck. Only a marked bridge may pass over the road.
struct TrackBridge {
  int from = 0;
  int to = 0;
};

struct TrackRoute {
  std::string id;
  std::vector<TrackControlPoint> points;
  std::vector<TrackBridge> bridges;
};

enum class DecorationKind { Tree, Building, LampPost, Stand, Cone, Rock };

// Scenery scattered along a route, beside the walls, from a fixed seed.
struct DecorationRule {
  DecorationKind kind = DecorationKind::Tree;
  int side = 0;               // -1 left, +1 right, 0 both (seen along the route's own direction)
  float spacing = 20.0f;      // metres between tries along the line
  float chance = 1.0f;        // of a try placing an item
  float minDistance = 4.0f;   // from the outside of the wall
  float maxDistance = 20.0f;
  float minSize = 6.0f;       // height (trees, buildings, lamps, stands, rocks) or scale (cones)
  float maxSize = 10.0f;
  float from = 0.0f;          // metres along the route
  float to = -1.0f;           // negative: to the end of the route
  std::vector<std::string> routes;  // empty: every route
  std::vector<tx::Color> colors;    // main colour, one chosen per item
  tx::Color accent{1, 1, 1, 1};     // trunks, windows, seats, stripes
};

enum class TrackItemKind { NOS1, NOS2 };

struct TrackBottleSpec {
  float at = 0.0f;      // metres after the start line, in race direction
  float offset = 0.0f;  // across the road, positive to the right of the race direction
  TrackItemKind kind = TrackItemKind::NOS1;
};

enum class HintZoneKind { Brake, Drift };

// Tutorial marker volumes (the brake and drift lessons).
struct TrackHintSpec {
  HintZoneKind kind = HintZoneKind::Brake;
  float at = 0.0f;
  float length = 8.0f;
};

struct TrackObstacleSpec {
  float at = 0.0f;
  float offset = 0.0f;
  std::string kind;  // "Mutou" wooden crates, "Tie" iron drums, "LuZhang" road barrier
};

struct TrackLayoutSpec {
  std::string name;
  std::string route;
  bool reversed = false;
  float start = 0.0f;  // start line, metres along the route in race direction from its first point
  int startLap = 0;
  // The race layout's lap settings; derived from the line when absent (see docs).
  std::optional<int> startRank, endRank, showEndPos, currentRankWayPoint;
  float bannerDistance = 200.0f;  // metres before the line where the next banner goes up
  int drivingLines = 3;
  bool traffic = false;
  // Top speed in km/h, nitro included, of the fastest car that races this layout: every corner it
  // cannot take flat out gets a brake zone sized from the speed it arrives with. 0: brake zones only
  // before corners tighter than the asset's sharpCornerRadius.
  float fastestCar = 0.0f;
  std::vector<TrackBottleSpec> bottles;
  std::vector<TrackHintSpec> hints;
  std::vector<TrackObstacleSpec> obstacles;
};

struct TrackWallSpec {
  float height = 1.2f;
  float offset = 1.5f;     // shoulder between the road edge and the wall
  float thickness = 0.6f;
  tx::Color colorA{0.85f, 0.85f, 0.85f, 1};  // panels alternate between the two colours
  tx::Color colorB{0.75f, 0.12f, 0.10f, 1};
  float panelLength = 4.0f;
};

struct TrackLook {
  tx::Color asphalt{0.19f, 0.19f, 0.21f, 1};
  tx::Color shoulder{0.36f, 0.35f, 0.33f, 1};
  tx::Color lines{0.94f, 0.94f, 0.92f, 1};
  tx::Color kerbA{0.80f, 0.10f, 0.10f, 1};
  tx::Color kerbB{0.95f, 0.95f, 0.95f, 1};
  tx::Color ground{0.33f, 0.52f, 0.24f, 1};
  tx::Color embankment{0.45f, 0.38f, 0.28f, 1};
  tx::Color structure{0.62f, 0.62f, 0.64f, 1};  // bridge deck, pillars, gantry
  tx::Color gantry{0.15f, 0.30f, 0.65f, 1};
};

struct TrackTerrainSpec {
  float cell = 8.0f;    // grid size of the ground mesh
  float margin = 160.0f;  // ground reaching past the road's bounds
  float hills = 0.0f;   // height of the hills rising away from the road
  float hillScale = 180.0f;  // metres between hill tops
};

struct TrackAsset {
  std::string assetName;  // load key, "tracks/track1"; named in every error
  std::string name;       // venue
  int scene = 0;          // race scene number
  float step = 2.0f;      // centre-line sampling
  float waypointSpacing = 7.0f;
  float sharpCornerRadius = 120.0f;  // layouts without fastestCar: corners tighter than this get brake zones
  float bridgeClearance = 6.0f;      // minimum headroom under a bridge deck
  TrackWallSpec wall;
  TrackLook look;
  TrackTerrainSpec terrain;
  std::vector<TrackRoute> routes;
  std::vector<DecorationRule> decorations;
  std::vector<TrackLayoutSpec> layouts;

  const TrackRoute* findRoute(const std::string& id) const;
};

// Reads an asset from its JSON. On failure: nothing, and `error` names the asset and the field
// ("tracks/track2: layouts[0].bottles[3].at: ..."). Geometry is checked when a layout is built.
std::optional<TrackAsset> parseTrackAsset(const nlohmann::json& json, const std::string& assetName,
                                          std::string& error);

// The asset of a race scene number ("tracks/track<N>").
std::string trackAssetName(int sceneId);

// Loads through the resource store and checks that every route makes a closed loop. Failures are
// logged and named as in parseTrackAsset.
std::optional<TrackAsset> loadTrackAsset(const std::string& assetName, std::string& error);

// Builds every route's centre line: false, with the asset and route named in `error`, when one cannot
// make a closed, drivable loop.
bool checkTrackRoutes(const TrackAsset& asset, std::string& error);

#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/tracks/CenterLine.h"
#include "content/tracks/TrackAsset.h"
#include "engine/math/Vec.h"

// Everything one race layout consists of, as plain data: built from a track asset without any
// engine, turned into scene objects by buildTrackLayout.

struct TrackMeshData {
  std::string name;
  tx::Color color{1, 1, 1, 1};
  std::vector<tx::Vec3> vertices;
  std::vector<tx::Vec3> normals;
  std::vector<tx::Vec2> uvs;
  std::vector<uint32_t> indices;

  bool empty() const { return indices.empty(); }
  size_t triangleCount() const { return indices.size() / 3; }
  // A quad a-b-c-d (in order round its edge) facing `normal`.
  void quad(const tx::Vec3& a, const tx::Vec3& b, const tx::Vec3& c, const tx::Vec3& d, const tx::Vec3& normal,
            float u0 = 0, float u1 = 1, float v0 = 0, float v1 = 1);
  // Appends `other`, moved to `offset` and turned by `rotation`.
  void append(const TrackMeshData& other, const tx::Vec3& offset = {}, const tx::Quat& rotation = {});
};

struct TrackPose {
  tx::Vec3 position;
  tx::Quat rotation;
  tx::Vec3 forward() const { return rotation * tx::Vec3::forward(); }
};

enum class SceneryKind { Tree, Building, LampPost, Stand, Cone, Rock, Pillar, Gantry };

// One solid piece of scenery: its box collider; the looks are batched in sceneryMeshes.
struct SceneryItem {
  SceneryKind kind = SceneryKind::Tree;
  tx::Vec3 position;  // centre of the box
  tx::Quat rotation;
  tx::Vec3 size;
};

struct DrivingLine {
  std::vector<TrackPose> points;     // one beside each ranking waypoint
  std::vector<float> targetSpeeds;   // km/h a car can carry through each point
};

struct BrakeZoneData {
  int startIndex = 0;  // ranking waypoint where braking starts
  int endIndex = 0;    // ranking waypoint at the tightest point of the corner
  float targetSpeed = 50.0f;  // km/h
  float cornerRadius = 0.0f;  // metres, tightest
  TrackPose pose;             // box centre
  tx::Vec3 size;
};

struct BottleData {
  TrackPose pose;
  TrackItemKind kind = TrackItemKind::NOS1;
  float radius = 1.2f;
};

struct HintZoneData {
  HintZoneKind kind = HintZoneKind::Brake;
  TrackPose pose;
  tx::Vec3 size;
};

struct ObstacleData {
  TrackPose pose;
  std::string tag;  // "Mutou", "Tie", "LuZhang"
  tx::Vec3 size;
  std::vector<TrackMeshData> meshes;  // in the obstacle's own frame, one per colour
};

struct TrafficLane {
  bool forward = true;  // driven in waypoint order (else against it)
  std::vector<TrackPose> points;  // point i beside ranking waypoint i, facing the lane's direction
};

// The values the layout's root component carries.
struct LevelSettings {
  bool isForward = true;  // the waypoints already run in race direction
  int startLap = 0;
  int startRank = 0;
  int endRank = 0;
  int showEndPos = 0;
  int currentRankWayPoint = 0;
};

struct TrackLayoutData {
  std::string assetName;
  std::string trackName;
  std::string layoutName;
  int sceneId = 0;
  int layoutIndex = 0;
  float length = 0.0f;  // of one lap, metres

  CenterLine centerLine;  // in race direction, s = 0 at the route's first point
  float startS = 0.0f;    // arc position of the start line on centerLine

  TrackMeshData road;  // driving surface out to the walls: collider and asphalt
  std::vector<TrackMeshData> roadDetails;  // shoulders, lines, kerbs, start squares (looks only)
  TrackMeshData wallLeft, wallRight;       // colliders
  std::vector<TrackMeshData> wallMeshes;   // looks (alternating panels)
  std::vector<TrackMeshData> structures;   // embankments, bridge decks, pillars, gantry (looks)
  TrackMeshData ground;                    // terrain around the track (collider and look)
  std::vector<SceneryItem> scenery;
  std::vector<TrackMeshData> sceneryMeshes;  // batched by colour

  std::vector<TrackPose> rankWaypoints;  // index 0 on the start line, forward along race direction
  std::vector<DrivingLine> drivingLines;
  std::array<TrackPose, 8> gridSlots;  // 0 in front, 7 (the player's) at the back
  TrackPose startLine;                 // on the road at the line, facing race direction
  TrackPose bannerHolder;              // above the line, where the start and finish banners hang
  std::vector<BrakeZoneData> brakeZones;
  std::vector<BottleData> bottles;
  std::vector<HintZoneData> hints;
  std::vector<ObstacleData> obstacles;
  std::vector<TrafficLane> trafficLanes;
  LevelSettings level;
  std::vector<float> bridgeClearances;  // headroom under each bridge of the route
};

// Builds layout `layoutIndex` of the asset. On failure nothing; `error` names the asset and layout.
std::optional<TrackLayoutData> buildTrackLayoutData(const TrackAsset& asset, int layoutIndex, std::string& error);

// Ideal lap time along driving line 0 for a car of this top speed (km/h), with arcade grip and
// acceleration: how long the layout is in seconds rather than metres.
float estimateLapSeconds(const TrackLayoutData& data, float topSpeedKmh);

// Cornering speed (km/h) for a radius: v = sqrt(mu g R) with mu 1.1.
float cornerSpeedKmh(float radius);

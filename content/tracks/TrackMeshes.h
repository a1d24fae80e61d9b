#pragma once
// Mesh pieces of a layout: road, markings, walls, embankments, terrain and scenery shapes.
// Internal to the track builder.
#include <cstdint>
#include <map>
#include <vector>

#include "content/tracks/TrackLayoutData.h"

namespace trackmesh {

// Small deterministic generator: scenery must come out the same on every machine and run, and
// must not draw from the game's own random service.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}
  uint64_t next();
  float value();  // [0, 1)
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

uint64_t hashText(const std::string& s, uint64_t seed = 1469598103934665603ull);

// Meshes of one colour each, keyed by colour.
class ColorBatches {
 public:
  TrackMeshData& of(const tx::Color& c, const std::string& name);
  std::vector<TrackMeshData> take();

 private:
  std::map<uint32_t, TrackMeshData> batches_;
};

// Shapes in local space (base of the shape at the origin unless noted), appended with a transform.
struct Placement {
  tx::Vec3 position;
  tx::Quat rotation;
};
void addBox(TrackMeshData& m, const tx::Vec3& center, const tx::Vec3& size, const Placement& at = {});
void addCylinder(TrackMeshData& m, const tx::Vec3& base, float radius, float height, int sides, const Placement& at = {});
void addCone(TrackMeshData& m, const tx::Vec3& base, float radius, float height, int sides, const Placement& at = {});
// A lumpy ellipsoid centred at `center` with half sizes `radii`.
void addRock(TrackMeshData& m, const tx::Vec3& center, const tx::Vec3& radii, Rng& rng, const Placement& at = {});
void addSphere(TrackMeshData& m, const tx::Vec3& center, float radius, int rings, int sectors, const Placement& at = {});

// Height of the ground around a route, sampled on a grid; lies under the road everywhere.
class Terrain {
 public:
  void build(const CenterLine& line, const TrackAsset& asset);
  float heightAt(float x, float z) const;
  TrackMeshData mesh(const tx::Color& color) const;

 private:
  float x0_ = 0, z0_ = 0, cell_ = 8;
  int nx_ = 0, nz_ = 0;
  std::vector<float> h_;
};

// A flat ribbon on the road between two lateral offsets from arc position s0 to s1 (s1 > s0,
// may pass the end of the loop), raised `lift` off the surface.
void addRibbon(TrackMeshData& m, const CenterLine& line, float s0, float s1, float lat0, float lat1, float lift);
// Ribbon whose lateral offsets follow the road's width: the edge is width/2 + edgeOffset.
void addEdgeRibbon(TrackMeshData& m, const CenterLine& line, float s0, float s1, int side, float in, float out,
                   float lift);

// Road surface out to the walls (both sides); the collider and the asphalt look.
void buildRoadSurface(TrackMeshData& m, const CenterLine& line, float wallOffset);
// Wall on one side: inner face, top and outer face. Collider when `panel` < 0; else only the
// panels whose parity matches (0 or 1), for the two-colour look.
void buildWall(TrackMeshData& m, const CenterLine& line, const TrackWallSpec& wall, int side, int panel);
// Earth below elevated road edges down to the terrain, and the deck under bridge spans.
void buildEmbankment(TrackMeshData& earth, TrackMeshData& deck, const CenterLine& line, const TrackWallSpec& wall,
                     const Terrain& terrain, float deckThickness);

}  // namespace trackmesh

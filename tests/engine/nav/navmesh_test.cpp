#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tests/engine/nav/NavFixture.h"

using namespace tx;
using navtest::flatRadius;
using navtest::Soup;

namespace {

std::unique_ptr<NavMesh> squareMesh() {
  Soup s = navtest::squareWithHole();
  return NavMesh::build(s.vertices, s.indices);
}

bool insideHole(const Vec3& p, float hole = 20.0f) { return std::fabs(p.x) < hole && std::fabs(p.z) < hole; }

// Every point of every segment of the path, sampled each half metre.
template <class F>
void alongPath(const std::vector<Vec3>& corners, F&& f) {
  for (size_t i = 1; i < corners.size(); ++i) {
    float len = Vec3::distance(corners[i - 1], corners[i]);
    int n = std::max(1, static_cast<int>(len / 0.5f));
    for (int k = 0; k <= n; ++k) f(Vec3::lerp(corners[i - 1], corners[i], static_cast<float>(k) / n));
  }
}

TEST(NavMeshTest, PathGoesRoundTheHole) {
  auto mesh = squareMesh();
  ASSERT_TRUE(mesh);
  NavPath path = mesh->findPath({-60, 0, 0}, {60, 0, 0});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 4u) << "two corners of the hole between start and end";
  EXPECT_NEAR(path.corners.front().x, -60.0f, 0.01f);
  EXPECT_NEAR(path.corners.back().x, 60.0f, 0.01f);
  // Round one side, past the hole's corners (kept about an agent radius away, less what the outline
  // simplification trims off the corners), not through it.
  alongPath(path.corners, [&](const Vec3& p) {
    EXPECT_FALSE(insideHole(p, 20.3f)) << p.x << "," << p.z;
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
  });
  float expected = 2 * std::sqrt(39.0f * 39.0f + 21.0f * 21.0f) + 42.0f;  // via (±21, ±21)
  EXPECT_NEAR(path.length(), expected, 3.0f);
  float side = path.corners[1].z;
  for (size_t i = 1; i + 1 < path.corners.size(); ++i) EXPECT_GT(path.corners[i].z * side, 0.0f);
}

TEST(NavMeshTest, NearestPointAndOnMesh) {
  auto mesh = squareMesh();
  ASSERT_TRUE(mesh);
  // Above the ground: straight down.
  auto p = mesh->nearestPoint({30, 2, -45});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 30.0f, 0.01f);
  EXPECT_NEAR(p->z, -45.0f, 0.01f);
  EXPECT_NEAR(p->y, 0.0f, 0.05f);
  // In the hole: the nearest edge, an agent radius (and a cell) beyond the hole's side.
  auto q = mesh->nearestPoint({0, 0, 15}, {30, 3, 30});
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->z, 21.0f, 0.6f);
  EXPECT_NEAR(q->x, 0.0f, 0.6f);
  // Nothing within a small box.
  EXPECT_FALSE(mesh->nearestPoint({0, 0, 0}, {2, 2, 2}));

  struct Case {
    Vec3 point;
    float maxDistance;
    bool expected;
  } cases[] = {
      {{50, 0.5f, 50}, 1.0f, true},     // just above the ground
      {{50, 3.0f, 50}, 1.0f, false},    // too high
      {{0, 0, 0}, 2.0f, false},         // in the hole
      {{0, 0, 19}, 3.0f, true},         // near the hole's edge
      {{300, 0, 300}, 5.0f, false},     // far off the ground
      {{99.8f, 0, 0}, 0.5f, false},     // on the input, but inside the margin kept from the outer edge
      {{50, 0, 50}, -1.0f, false},      // nonsense distance
  };
  for (const Case& c : cases)
    EXPECT_EQ(mesh->isOnMesh(c.point, c.maxDistance), c.expected) << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(NavMeshTest, PathFromOrToNowhereIsInvalid) {
  auto mesh = squareMesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->findPath({-60, 0, 0}, {500, 0, 0}).status, NavPathStatus::Invalid);
  EXPECT_EQ(mesh->findPath({500, 0, 0}, {-60, 0, 0}).status, NavPathStatus::Invalid);
  EXPECT_TRUE(mesh->findPath({-60, 0, 0}, {500, 0, 0}).corners.empty());
}

TEST(NavMeshTest, UnreachableEndGivesPartialPath) {
  // Two squares 40 m apart.
  Soup s = navtest::strip(-50, -10, 20);
  Soup t = navtest::strip(30, 70, 20);
  auto base = static_cast<uint32_t>(s.vertices.size());
  s.vertices.insert(s.vertices.end(), t.vertices.begin(), t.vertices.end());
  for (uint32_t i : t.indices) s.indices.push_back(base + i);
  auto mesh = NavMesh::build(s.vertices, s.indices);
  ASSERT_TRUE(mesh);
  NavPath path = mesh->findPath({-40, 0, 0}, {50, 0, 0});
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_NEAR(path.corners.back().x, -11.0f, 0.6f) << "ends at the reachable point nearest the goal";
}

TEST(NavMeshTest, RaycastStopsAtTheHole) {
  auto mesh = squareMesh();
  ASSERT_TRUE(mesh);
  NavRaycastHit hit = mesh->raycast({-60, 0, 0}, {60, 0, 0});
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.x, -21.0f, 0.6f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);
  EXPECT_NEAR(hit.distance, 39.0f, 0.6f);

  NavRaycastHit clear = mesh->raycast({-60, 0, -60}, {60, 0, -60});
  EXPECT_FALSE(clear.hit);
  EXPECT_NEAR(clear.position.x, 60.0f, 1e-3f);
  EXPECT_NEAR(clear.distance, 120.0f, 1e-2f);

  NavRaycastHit off = mesh->raycast({500, 0, 0}, {60, 0, 0});
  EXPECT_TRUE(off.hit) << "a ray that starts off the mesh is blocked at once";
  EXPECT_EQ(off.distance, 0.0f);
}

TEST(NavMeshTest, RingRoadOfOneAndAHalfKilometres) {
  const float r = 1500.0f / (2 * kPi), w = 12.0f;
  Soup s = navtest::ring(r, w, 256);
  auto mesh = NavMesh::build(s.vertices, s.indices);
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->stats().tiles, 1) << "tiled";
  NavPath path = mesh->findPath({r, 0, 0}, {-r, 0, 0});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Half way round, hugging the inside of the bend: no chord across the infield.
  const float inner = r - w / 2, outer = r + w / 2;
  EXPECT_GT(path.length(), kPi * inner);
  EXPECT_LT(path.length(), kPi * r);
  float side = 0.0f;
  alongPath(path.corners, [&](const Vec3& p) {
    float pr = flatRadius(p);
    EXPECT_GE(pr, inner + 0.5f);
    EXPECT_LE(pr, outer - 0.5f);
    if (std::fabs(p.z) > 10.0f) {
      if (side == 0.0f) side = p.z;
      EXPECT_GT(p.z * side, 0.0f) << "one way round";
    }
  });
  // Round the other way when the end is just behind the start.
  NavPath back = mesh->findPath({r, 0, 0}, {r * std::cos(-0.2f), 0, r * std::sin(-0.2f)});
  ASSERT_EQ(back.status, NavPathStatus::Complete);
  EXPECT_LT(back.length(), r * 0.25f);
}

TEST(NavMeshTest, TrackTwoKilometresAcrossBuilds) {
  Soup s = navtest::ring(1000.0f, 16.0f, 720);
  auto mesh = NavMesh::build(s.vertices, s.indices);
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->isOnMesh({0, 0, 1000}, 0.5f));
  EXPECT_TRUE(mesh->isOnMesh({-1000, 0, 0}, 0.5f));
  EXPECT_EQ(mesh->findPath({1000, 0, 0}, {0, 0, -1000}).status, NavPathStatus::Complete);
}

TEST(NavMeshTest, BuildIsDeterministic) {
  Soup s = navtest::squareWithHole();
  auto a = NavMesh::build(s.vertices, s.indices);
  auto b = NavMesh::build(s.vertices, s.indices);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->serial(), b->serial());
  EXPECT_EQ(a->stats().polygons, b->stats().polygons);
  EXPECT_EQ(a->triangles(), b->triangles());
  for (const auto& [from, to] : {std::pair<Vec3, Vec3>{{-60, 0, 0}, {60, 0, 0}}, {{-90, 0, -90}, {85, 0, 70}},
                                 {{0, 0, 40}, {0, 0, -40}}}) {
    NavPath pa = a->findPath(from, to), pb = b->findPath(from, to);
    EXPECT_EQ(pa.corners, pb.corners);
    EXPECT_FALSE(pa.corners.empty());
  }
}

TEST(NavMeshTest, WindingDoesNotMatter) {
  Soup s = navtest::squareWithHole();
  Soup flipped = s;
  for (size_t i = 0; i < flipped.indices.size(); i += 3) std::swap(flipped.indices[i + 1], flipped.indices[i + 2]);
  auto a = NavMesh::build(s.vertices, s.indices);
  auto b = NavMesh::build(flipped.vertices, flipped.indices);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->findPath({-60, 0, 0}, {60, 0, 0}).corners, b->findPath({-60, 0, 0}, {60, 0, 0}).corners);
}

TEST(NavMeshTest, SlopesAndBridges) {
  // A ramp up to a deck 8 m above the ground road it crosses.
  Soup s = navtest::strip(-100, 100, 12);                                 // ground road along x
  s.quad({-6, 8, -100}, {6, 8, -100}, {6, 8, 100}, {-6, 8, 100});       // bridge deck along z
  s.quad({-6, 0, -160}, {6, 0, -160}, {6, 8, -100}, {-6, 8, -100});     // ramp of about 7.6 degrees
  auto mesh = NavMesh::build(s.vertices, s.indices);
  ASSERT_TRUE(mesh);
  auto under = mesh->nearestPoint({0, 0.5f, 0});
  auto over = mesh->nearestPoint({0, 8.5f, 0});
  ASSERT_TRUE(under && over);
  EXPECT_NEAR(under->y, 0.0f, 0.1f);
  EXPECT_NEAR(over->y, 8.0f, 0.1f);
  // From the foot of the ramp onto the deck.
  NavPath up = mesh->findPath({0, 0, -155}, {0, 8, 50});
  EXPECT_EQ(up.status, NavPathStatus::Complete);
  // The ground road does not connect to the deck it passes under.
  EXPECT_EQ(mesh->findPath({-80, 0, 0}, {0, 8, 50}).status, NavPathStatus::Partial);
}

TEST(NavMeshTest, BadInputIsRefusedWithAReason) {
  Soup good = navtest::strip(0, 50, 12);
  Soup nan = good;
  nan.vertices[2].x = std::nanf("");
  Soup wall;
  wall.quad({0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0});
  NavMeshBuildSettings badCell;
  badCell.cellSize = 0.0f;
  NavMeshBuildSettings tooWide;
  tooWide.agentRadius = 7.0f;  // erodes a 12 m road away

  struct Case {
    const char* name;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    NavMeshBuildSettings settings;
    std::string reason;
  } cases[] = {
      {"empty", {}, {}, {}, "no triangles"},
      {"ragged", good.vertices, {0, 1, 2, 0}, {}, "whole triangles"},
      {"out of range", good.vertices, {0, 1, 999}, {}, "refers to vertex 999"},
      {"not finite", nan.vertices, nan.indices, {}, "vertex 2"},
      {"vertical", wall.vertices, wall.indices, {}, "slope"},
      {"settings", good.vertices, good.indices, badCell, "cellSize"},
      {"eroded", good.vertices, good.indices, tooWide, "no walkable area"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::string error;
    EXPECT_FALSE(NavMesh::build(c.vertices, c.indices, c.settings, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(log.contains(LogLevel::Error, error)) << c.name;
  }
}

}  // namespace

// The race camera's clip planes against what the race shows: rivals a metre from the lens, the far side
// of the largest track, and the depth buffer's precision where the fog closes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Camera.h"
#include "game/vehicles/Zelk_Camera.h"

namespace {

// The widest chase view: the big boost eases the maximum to 90 degrees and an impact adds 5 more.
constexpr float kWidestView = 95.0f;

// Along the view axis, how far the nearest point of a body `metres` from the lens can lie: at a corner
// of the picture, the most oblique line the picture holds.
float nearestDepth(float metres, float verticalFov, float aspect) {
  const float tv = std::tan(verticalFov * 0.5f * tx::kDeg2Rad);
  const float th = tv * aspect;
  return metres / std::sqrt(1.0f + tv * tv + th * th);
}

// Distance between two neighbouring values of a standard depth buffer of `bits` at `z` metres.
float depthStep(float z, float nearClip, float farClip, int bits) {
  return z * z * (farClip - nearClip) / (farClip * nearClip * std::ldexp(1.0f, bits));
}

TEST(CameraLens, ARivalOneMetreFromTheLensIsNeverCut) {
  tx::Camera cam;
  cam.fieldOfView = kWidestView;
  // Landscape, a wide phone, and the phone held upright (which widens the vertical view).
  for (float aspect : {16.0f / 9.0f, 21.0f / 9.0f, 9.0f / 16.0f}) {
    SCOPED_TRACE(aspect);
    EXPECT_GT(nearestDepth(1.0f, cam.verticalFieldOfView(aspect), aspect), Zelk_Camera::kNearClip);
  }
}

TEST(CameraLens, TheFarPlaneReachesAcrossEveryTrackAndTheDepthStillResolvesTheRoad) {
  // From anywhere on the road, the farthest ground lies within the road's extent and the terrain margin.
  for (int track = 1; track <= 6; ++track) {
    SCOPED_TRACE(track);
    std::ifstream in(std::string(TARVIX_ASSETS_DIR) + "/tracks/track" + std::to_string(track) + ".json");
    ASSERT_TRUE(in);
    const nlohmann::json t = nlohmann::json::parse(in);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& [name, route] : t.at("routes").items())
      for (const auto& p : route.at("points")) {
        minX = std::min(minX, p[0].get<float>()), maxX = std::max(maxX, p[0].get<float>());
        minZ = std::min(minZ, p[2].get<float>()), maxZ = std::max(maxZ, p[2].get<float>());
      }
    const float margin = t.at("terrain").at("margin").get<float>();
    const float farthest = std::hypot(maxX - minX, maxZ - minZ) + margin * std::sqrt(2.0f);
    EXPECT_GT(Zelk_Camera::kFarClip, farthest);
  }
  // Where the default fog closes in, neighbouring depth values lie under a quarter metre apart: finer
  // than the few pixels a car covers out there.
  const float fogEnd = tx::Light{}.fogEnd;
  EXPECT_LT(depthStep(fogEnd, Zelk_Camera::kNearClip, Zelk_Camera::kFarClip, 24), 0.25f);
}

}  // namespace

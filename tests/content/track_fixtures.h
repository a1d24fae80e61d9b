#pragma once
// Small track assets made in code: a circle and a stadium (two straights, two half circles).
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "content/tracks/TrackAsset.h"

namespace trackfix {

inline nlohmann::json circlePoints(float radius, int count, float width = 12.0f) {
  nlohmann::json pts = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    float a = 2 * tx::kPi * i / count;  // clockwise seen from above: +z, then +x
    pts.push_back({radius * std::sin(a) - radius, 0.0, radius * std::cos(a), width});
  }
  return pts;
}

// Straight legs along z at x = 0 and x = 2R, joined by half circles of radius R.
inline nlohmann::json stadiumPoints(float straight, float radius, float width = 12.0f) {
  nlohmann::json pts = nlohmann::json::array();
  const int legs = static_cast<int>(straight / 40.0f);
  const int arcs = std::max(4, static_cast<int>(tx::kPi * radius / 15.0f));
  for (int i = 0; i < legs; ++i) pts.push_back({0.0, 0.0, straight * i / legs, width});
  for (int i = 0; i < arcs; ++i) {
    float a = tx::kPi * i / arcs;
    pts.push_back({radius - radius * std::cos(a), 0.0, straight + radius * std::sin(a), width});
  }
  for (int i = 0; i < legs; ++i) pts.push_back({2 * radius, 0.0, straight - straight * i / legs, width});
  for (int i = 0; i < arcs; ++i) {
    float a = tx::kPi * i / arcs;
    pts.push_back({radius + radius * std::cos(a), 0.0, -radius * std::sin(a), width});
  }
  return pts;
}

inline nlohmann::json asset(const nlohmann::json& points, nlohmann::json layout = nlohmann::json::object()) {
  if (!layout.contains("name")) layout["name"] = "Test Layout";
  if (!layout.contains("route")) layout["route"] = "main";
  return {{"name", "Test"},
          {"scene", 9},
          {"routes", {{"main", {{"points", points}}}}},
          {"layouts", nlohmann::json::array({layout})}};
}

inline TrackAsset parse(const nlohmann::json& j, const std::string& name = "tracks/test") {
  std::string error;
  auto a = parseTrackAsset(j, name, error);
  if (!a) throw std::runtime_error(error);
  return *a;
}

}  // namespace trackfix

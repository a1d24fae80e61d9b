/*
 * Stores skid marks in a fixed array of sections and turns the active ones into one mesh. Changes
 * to sections merely set a dirty flag; mesh() rebuilds when it finds the flag set, so many changes
 * cost one rebuild. The colour is baked in at that moment.
 */
#include "engine/render/SkidMarkStrip.h"

#include <string>

#include "engine/core/Log.h"

namespace tx {

void SkidMarkStrip::setCapacity(int sections) {
  if (sections < 1) {
    Log::warning("skid marks: capacity " + std::to_string(sections) + " ignored");
    return;
  }
  // Resets every section, even when the capacity stays the same.
  sections_.assign(static_cast<size_t>(sections), Section{});
  dirty_ = true;
}

void SkidMarkStrip::setSection(int index, const Vec3& prevLeft, const Vec3& prevRight, const Vec3& left,
                               const Vec3& right, float prevIntensity, float intensity, const Vec3& normal) {
  if (index < 0 || index >= capacity()) {
    Log::warning("skid marks: section " + std::to_string(index) + " is outside 0.." +
                 std::to_string(capacity() - 1));
    return;
  }
  Section& s = sections_[static_cast<size_t>(index)];
  s.active = true;
  s.corners[0] = prevLeft;
  s.corners[1] = prevRight;
  // Right comes before left so the corners run round the quad's edge; otherwise its two triangles
  // would cross.
  s.corners[2] = right;
  s.corners[3] = left;
  s.intensity[0] = clamp01(prevIntensity);
  s.intensity[1] = clamp01(intensity);
  s.normal = normal;
  dirty_ = true;
}

void SkidMarkStrip::clearSection(int index) {
  if (index < 0 || index >= capacity()) return;
  sections_[static_cast<size_t>(index)].active = false;
  dirty_ = true;
}

void SkidMarkStrip::clear() {
  for (auto& s : sections_) s.active = false;
  dirty_ = true;
}

int SkidMarkStrip::activeSections() const {
  int n = 0;
  for (auto& s : sections_) n += s.active ? 1 : 0;
  return n;
}

const MeshRef& SkidMarkStrip::mesh() const {
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  if (!dirty_) return mesh_;
  // The same Mesh object is refilled, so references handed out earlier show the new marks.
  Mesh& m = *mesh_;
  m.vertices.clear();
  m.normals.clear();
  m.uvs.clear();
  m.colors.clear();
  m.indices.clear();
  for (const Section& s : sections_) {
    if (!s.active) continue;
    auto base = static_cast<uint32_t>(m.vertices.size());
    const float along[4] = {0, 0, 1, 1};
    const float across[4] = {0, 1, 1, 0};
    for (int k = 0; k < 4; ++k) {
      m.vertices.push_back(s.corners[k]);
      m.normals.push_back(s.normal);
      m.uvs.push_back({across[k], along[k]});
      // Corners 0 and 1 are the previous end, 2 and 3 the new one: alpha 0.85 at intensity 0.5
      // gives 0.425.
      float a = color.a * s.intensity[k < 2 ? 0 : 1];
      m.colors.push_back({color.r, color.g, color.b, a});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.touch();
  dirty_ = false;
  return mesh_;
}

}  // namespace tx

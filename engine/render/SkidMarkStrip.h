#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace tx {

// Tyre marks on the road: a ring of quads in world space, drawn as a dark see-through decal just
// above the surface. Each section is one quad from the previous mark's edge to this one's; the
// intensity at each end (0..1) scales the colour's alpha. The mesh is rebuilt when drawn after a
// change, so any number of sections can be set in a frame.
class SkidMarkStrip : public Component {
  TX_COMPONENT(SkidMarkStrip)
 public:
  Color color{0.06f, 0.06f, 0.06f, 0.85f};

  SkidMarkStrip() = default;
  // A copy (an instantiated template) draws its own marks, not the original's mesh.
  SkidMarkStrip(const SkidMarkStrip& o) : Component(o), color(o.color), sections_(o.sections_) {}

  // Number of sections the ring holds (set before the first section; a change clears the marks).
  void setCapacity(int sections);
  int capacity() const { return static_cast<int>(sections_.size()); }

  // Section `index` (0 .. capacity-1) becomes the quad prevLeft, prevRight -> left, right.
  // Out-of-range indices are logged and ignored.
  void setSection(int index, const Vec3& prevLeft, const Vec3& prevRight, const Vec3& left, const Vec3& right,
                  float prevIntensity, float intensity, const Vec3& normal = Vec3::up());
  void clearSection(int index);
  void clear();
  int activeSections() const;

  // The strip as triangles in world space, 4 vertices and 6 indices per active section.
  const MeshRef& mesh() const;

 private:
  struct Section {
    bool active = false;
    Vec3 corners[4];  // prevLeft, prevRight, right, left
    float intensity[2] = {0, 0};
    Vec3 normal = Vec3::up();
  };
  std::vector<Section> sections_ = std::vector<Section>(1024);
  mutable MeshRef mesh_;
  mutable bool dirty_ = true;
};

}  // namespace tx

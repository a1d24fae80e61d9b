#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {
class Scene;
class SkidMarkStrip;
}  // namespace tx

// The scene's tyre marks: a ring of maxMarks sections joined into strips, drawn by a tx::SkidMarkStrip on
// the same object. Rear wheels add one section per physics step while they slide fast enough.
class Zelk_Skidmarks : public tx::Component {
  TX_COMPONENT(Zelk_Skidmarks)
 public:
  struct markSection {
    tx::Vec3 pos;
    tx::Vec3 normal;
    tx::Vec3 tangent;  // across the strip, towards posl
    tx::Vec3 posl;
    tx::Vec3 posr;
    float intensity = 0.0f;
    int lastIndex = -1;
  };

  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  float minDistance = 0.1f;  // closer than this to the previous section, a join keeps the previous direction

  // The scene's manager; one is made (object "Zelk_Skidmarks") when the scene has none.
  static Zelk_Skidmarks* ForScene(tx::Scene& scene);

  // Adds a section at pos (lifted by groundOffset along normal) and joins it to lastIndex unless that is -1.
  // Intensity is capped at 1; a negative one adds nothing. Returns the new section's index or -1.
  int AddSkidMark(const tx::Vec3& pos, const tx::Vec3& normal, float intensity, int lastIndex);

  const std::vector<markSection>& sections() const { return skidmarks; }
  int markCount() const { return numMarks; }

  void onCreate() override;
  void onLateFrame() override;

 private:
  void ensureRing();

  std::vector<markSection> skidmarks;
  int numMarks = 0;
  std::vector<int> changed;  // sections to hand to the strip after the frame updates
  tx::Ref<tx::SkidMarkStrip> strip;
};

/*
 * Builds the materials of two blur effects and copies the settings into them as shader properties.
 * The radial blur makes its material on first use, the focus blur in onCreate. Settings changed
 * later reach a material only when its setter runs again.
 */
#include "game/ui/CameraEffects.h"

#include <algorithm>

#include "engine/render/Material.h"

namespace {
std::shared_ptr<tx::Material> effectMaterial(const std::string& shader) {
  if (shader.empty()) return nullptr;
  auto m = std::make_shared<tx::Material>(shader + " (effect)");
  m->shader = shader;
  return m;
}
// Halves the size factor times but never below 1: 1080 with factor 2 gives 270, and 5 with factor
// 3 gives 1. The cut at 30 keeps the shift below the width of an int.
int shifted(int size, int factor) {
  if (factor <= 0) return size;
  if (factor >= 30) return 1;
  return std::max(1, size >> factor);
}
}  // namespace

tx::Material* RadialBlurEffect2::EffectMaterial() const {
  // Once made, the material stays, even if CurShader changes.
  if (!material.value) material.value = effectMaterial(CurShader);
  return material.value.get();
}

int RadialBlurEffect2::DownSampledWidth(int sourceWidth) const { return shifted(sourceWidth, downSampleFactor); }
int RadialBlurEffect2::DownSampledHeight(int sourceHeight) const { return shifted(sourceHeight, downSampleFactor); }

void RadialBlurEffect2::SetBlurPassProperties() {
  if (tx::Material* m = EffectMaterial()) {
    m->setFloat("_BlurFactor", blurFactor);
    m->setColor("_BlurCenter", tx::Color(blurCenter.x, blurCenter.y, 0, 0));
  }
}

void RadialBlurEffect2::SetBlendPassProperties(const std::string& blurTexture) {
  if (tx::Material* m = EffectMaterial()) {
    m->setTexture("_BlurTex", blurTexture);
    m->setFloat("_LerpFactor", lerpFactor);
  }
}

void FocusedBlursPE::onCreate() { material.value = effectMaterial(Shader); }

void FocusedBlursPE::ApplySettings() {
  tx::Material* m = material.value.get();
  if (!m || Shader.empty()) return;
  m->setColor("_Focus", tx::Color(Focus.x, Focus.y, Focus.z, 0));
  m->setFloat("_Step", Step);
  m->setFloat("_Radius", Radius);
  m->setFloat("_NeighbourPixels", static_cast<float>(NeighbourPixels));
}

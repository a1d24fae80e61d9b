#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/render/CameraEffects.h"
#include "game/ui/PerInstance.h"

namespace tx {
class Material;
}

// Radial speed blur on a camera's image; the renderer runs it, this holds its settings.
// Per image: without a material the image is copied through. Otherwise the source is copied into
// a temporary image of (width >> downSampleFactor, height >> downSampleFactor), blurred into a
// second one with shader pass 0 (BlurPassProperties set), and the source is blended with the
// blurred image into the destination with pass 1 (BlendPassProperties set, "_BlurTex" the second
// temporary).
// The settings (blurFactor, lerpFactor, downSampleFactor, blurCenter) are the renderer's radial blur.
class RadialBlurEffect2 : public tx::RadialBlurEffect {
  TX_COMPONENT(RadialBlurEffect2)
 public:
  std::string CurShader = "RadialBlur";

  // Made from CurShader on first use and never saved; null without a shader.
  tx::Material* EffectMaterial() const;
  // Without a material the image is copied through.
  bool ready() const override { return EffectMaterial() != nullptr; }
  // Width and height of the temporary images for a source image.
  int DownSampledWidth(int sourceWidth) const;
  int DownSampledHeight(int sourceHeight) const;
  // "_BlurFactor" and "_BlurCenter" (x, y in the colour's r, g) for pass 0.
  void SetBlurPassProperties();
  // "_LerpFactor" for pass 1; "_BlurTex" names the blurred temporary image.
  void SetBlendPassProperties(const std::string& blurTexture);

 private:
  mutable PerInstance<std::shared_ptr<tx::Material>> material;
};

// Focus blur around a screen point on a camera's image; the renderer runs it through EffectMaterial.
// The settings (Focus, Step, Radius, NeighbourPixels) are the renderer's focus blur.
class FocusedBlursPE : public tx::FocusBlurEffect {
  TX_COMPONENT(FocusedBlursPE)
 public:
  std::string Shader = "FocusedBlur";
  bool ready() const override { return EffectMaterial() != nullptr; }

  // Made from Shader when created; never saved.
  void onCreate() override;
  tx::Material* EffectMaterial() const { return material.value.get(); }
  // Passes "_Focus" (x, y, z in r, g, b), "_Step", "_Radius" and "_NeighbourPixels" to the material.
  void ApplySettings();

 private:
  PerInstance<std::shared_ptr<tx::Material>> material;
};

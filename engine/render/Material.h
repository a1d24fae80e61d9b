#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/math/Vec.h"

namespace tx {

// Named colour, float and texture properties ("_DiffuseColor", "_ReflectionMap") shared by every
// renderer that uses the material: changing it changes them all.
class Material : public Asset {
 public:
  explicit Material(std::string materialName = "Material") { name = std::move(materialName); }

  std::string shader = "Standard";
  int renderQueue = 2000;

  bool hasProperty(const std::string& prop) const;
  Color getColor(const std::string& prop) const;  // white when absent
  void setColor(const std::string& prop, const Color& c) { colors_[prop] = c; }
  float getFloat(const std::string& prop) const;  // 0 when absent
  void setFloat(const std::string& prop, float v) { floats_[prop] = v; }
  std::string getTexture(const std::string& prop) const;  // asset name, empty when absent
  void setTexture(const std::string& prop, const std::string& assetName) { textures_[prop] = assetName; }
  Vec2 getTextureOffset(const std::string& prop) const;
  void setTextureOffset(const std::string& prop, Vec2 offset) { offsets_[prop] = offset; }

  // The main colour, as "_Color"/"_DiffuseColor" would be read by a simple shader.
  Color color() const;

  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, std::string>& textures() const { return textures_; }

 private:
  std::map<std::string, Color> colors_;
  std::map<std::string, float> floats_;
  std::map<std::string, std::string> textures_;
  std::map<std::string, Vec2> offsets_;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace tx

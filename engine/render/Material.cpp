/*
 * Looks properties up by name in one map per type. A missing name gives a fixed default and is not
 * inserted, so reading leaves the material unchanged.
 */
#include "engine/render/Material.h"

namespace tx {

bool Material::hasProperty(const std::string& prop) const {
  // Offsets are not consulted: a name with just a texture offset counts as absent.
  return colors_.count(prop) || floats_.count(prop) || textures_.count(prop);
}

Color Material::getColor(const std::string& prop) const {
  auto it = colors_.find(prop);
  return it == colors_.end() ? Color::white() : it->second;
}

float Material::getFloat(const std::string& prop) const {
  auto it = floats_.find(prop);
  return it == floats_.end() ? 0.0f : it->second;
}

std::string Material::getTexture(const std::string& prop) const {
  auto it = textures_.find(prop);
  return it == textures_.end() ? std::string() : it->second;
}

Vec2 Material::getTextureOffset(const std::string& prop) const {
  auto it = offsets_.find(prop);
  return it == offsets_.end() ? Vec2{} : it->second;
}

Color Material::color() const {
  // "_DiffuseColor" wins when both names are set.
  if (auto it = colors_.find("_DiffuseColor"); it != colors_.end()) return it->second;
  if (auto it = colors_.find("_Color"); it != colors_.end()) return it->second;
  return Color::white();
}

}  // namespace tx

#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vec.h"

namespace tx {

class ResourceStore;

// A picture for images: an area of a texture. Pixels are RGBA, 8 bits a channel, rows from the
// top, kept for the renderer to upload.
class Sprite : public Asset {
 public:
  std::string texturePath;  // the file it came from; empty for a sprite made in code
  int textureWidth = 0;
  int textureHeight = 0;
  std::vector<uint8_t> pixels;  // textureWidth * textureHeight * 4
  Rect rect;                    // area of the texture this sprite shows, pixels
  Vec2 pivot{0.5f, 0.5f};

  // Native size in pixels (what an image's setNativeSize takes).
  Vec2 size() const { return {rect.width, rect.height}; }

  // A sprite over a whole texture given in code; null (logged) when the pixel count does not fit.
  static std::shared_ptr<Sprite> fromPixels(std::string name, int width, int height,
                                            std::vector<uint8_t> rgba);
};

// Largest texture side accepted; a corrupt header never makes us allocate gigabytes.
inline constexpr int kMaxTextureSide = 8192;

// Decodes a PNG file into a sprite over the whole picture; throws AssetError saying what is wrong
// (the resource store adds the file).
std::shared_ptr<Sprite> loadPngSprite(const std::filesystem::path& file, const std::string& name);

// Registers the ".png" loader, so sprites are found by name like every other asset.
void registerSpriteLoaders(ResourceStore& store);
void registerSpriteLoaders();

}  // namespace tx

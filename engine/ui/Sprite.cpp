/*
 * Builds sprites from raw RGBA pixels or from PNG files, each covering its whole texture. Both
 * ways check the dimensions before the pixels are accepted, but they report failure differently:
 * fromPixels logs and returns null, while the PNG loader throws AssetError. Registration connects
 * that loader to a resource store under the file extension.
 */
#include "engine/ui/Sprite.h"

#include <png.h>

#include <fstream>
#include <iterator>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace tx {

std::shared_ptr<Sprite> Sprite::fromPixels(std::string name, int width, int height,
                                           std::vector<uint8_t> rgba) {
  // The sign checks come before the casts, since a negative side would become a huge size_t. A 2 x
  // 2 picture needs exactly 16 bytes.
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::error("sprite '" + name + "': " + std::to_string(rgba.size()) + " bytes do not make a " +
               std::to_string(width) + " x " + std::to_string(height) + " RGBA picture");
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->textureWidth = width;
  s->textureHeight = height;
  s->pixels = std::move(rgba);
  s->rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  return s;
}

std::shared_ptr<Sprite> loadPngSprite(const std::filesystem::path& file, const std::string& name) {
  const std::string label = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError("cannot be opened");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) throw AssetError("empty file, not a PNG picture");

  // libpng's simplified API needs a zeroed structure with its version set before the first call.
  // It reads from the buffer in place, so bytes must stay alive until the finishing call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw AssetError(std::string("not a readable PNG picture (") + image.message + ")");
  // Only the header has been read so far, so an oversized picture is refused before its pixels are
  // allocated. At the limit, 8192 x 8192 x 4 bytes is 256 MiB.
  if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(kMaxTextureSide) ||
      image.height > static_cast<png_uint_32>(kMaxTextureSide)) {
    std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
    png_image_free(&image);
    throw AssetError("picture size " + size + " is outside 1.." + std::to_string(kMaxTextureSide));
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, matching the buffer size; no background is needed
  // because the output format keeps alpha.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    throw AssetError("PNG data is damaged (" + why + ")");
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->texturePath = label;
  sprite->textureWidth = static_cast<int>(image.width);
  sprite->textureHeight = static_cast<int>(image.height);
  sprite->pixels = std::move(pixels);
  sprite->rect = {0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
  return sprite;
}

void registerSpriteLoaders(ResourceStore& store) {
  store.registerLoader(".png", [](const std::filesystem::path& file, const std::string& name) {
    return std::static_pointer_cast<Asset>(loadPngSprite(file, name));
  });
}

void registerSpriteLoaders() { registerSpriteLoaders(ResourceStore::get()); }

}  // namespace tx

/*
 * Saves and loads 8-bit RGBA pictures through libpng's simplified API, passing failures back as
 * text.
 */
#include "engine/render/gl/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tx::gl {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "the picture has no pixels to write";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng the rows are tightly packed.
  bool ok = png_image_write_to_stdio(&image, f, 0, rgba.data(), 0, nullptr) != 0;
  if (!ok) error = image.message;
  png_image_free(&image);
  // Buffered bytes may reach the disk only here, so a full disk can show up at closing. An earlier
  // libpng message is kept.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  // A failed write leaves no half-finished picture behind.
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  // Set between the two read calls, so libpng converts grey, palette or RGB files to RGBA and the
  // size below counts four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace tx::gl

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tx::gl {

// Writes RGBA rows (top row first) as a PNG file; false with the reason.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);
// Reads a PNG file as RGBA rows, top row first; false with the reason.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

}  // namespace tx::gl

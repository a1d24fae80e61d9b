/*
 * Assembles WAV files as byte vectors from the inside out: samples become a data body, bodies
 * become tagged chunks, and riff() joins the chunks under one header. Tests can call the parts
 * separately to vary a field or a chunk, or take wav16() for a plain 16-bit file.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds RIFF/WAVE files in memory, including deliberately broken ones.
namespace wavtest {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  // Low byte first; bits above the low 16 are dropped, so 0x12345 is stored as 45 23.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putTag(std::vector<uint8_t>& b, const char* tag) {
  // Reads exactly four characters, so shorter tags need padding, as in "fmt ".
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

struct Format {
  uint16_t encoding = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  bool extensible = false;
};

inline std::vector<uint8_t> fmtChunk(const Format& f) {
  std::vector<uint8_t> c;
  putTag(c, "fmt ");
  put32(c, f.extensible ? 40 : 16);
  put16(c, f.extensible ? 0xFFFE : f.encoding);
  put16(c, f.channels);
  put32(c, f.rate);
  // Bytes per sample frame: 2 channels of 16 bits give 4.
  const uint16_t align = static_cast<uint16_t>(f.channels * f.bits / 8);
  put32(c, f.rate * align);
  put16(c, align);
  put16(c, f.bits);
  if (f.extensible) {
    // Counts the 22 extension bytes that follow: 2 + 4 + 2 + 14.
    put16(c, 22);
    put16(c, f.bits);
    put32(c, f.channels == 2 ? 3 : 4);
    put16(c, f.encoding);
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    c.insert(c.end(), tail, tail + 14);
  }
  return c;
}

inline std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> c;
  putTag(c, tag);
  put32(c, static_cast<uint32_t>(body.size()));
  c.insert(c.end(), body.begin(), body.end());
  // The pad byte is not in the stored size: a 3-byte body stores 3 but takes 4.
  if (body.size() & 1) c.push_back(0);
  return c;
}

inline std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> b;
  putTag(b, "RIFF");
  // Placeholder, overwritten below once the total is known.
  put32(b, 0);
  putTag(b, "WAVE");
  for (auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
  const uint32_t size = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &size, 4);  // little-endian host
  return b;
}

inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}

inline std::vector<uint8_t> wav16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
  Format f;
  f.channels = channels;
  f.rate = rate;
  return riff({fmtChunk(f), chunk("data", pcm16(samples))});
}

}  // namespace wavtest

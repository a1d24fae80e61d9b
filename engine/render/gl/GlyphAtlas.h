#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tx::gl {

class FontFace;

// Where one glyph picture sits in the atlas, and how it sits on the pen (pixels).
struct AtlasGlyph {
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in the page, rows from the top
  int left = 0, top = 0;                    // picture offset from the pen: right, up
  bool empty = true;                        // nothing to draw (a space, a failed glyph)
};

// Glyph pictures rendered by FreeType into 8-bit coverage pages, packed in shelves. The renderer
// uploads pages that changed. When every page is full the atlas starts over (the frame then
// re-renders what it needs), so a long session never grows without bound.
class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 6;

  struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPageSize * kPageSize, 0);
    bool dirty = true;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
  };

  // The glyph at a pixel size, rendered on first use.
  const AtlasGlyph& glyph(FontFace& face, uint32_t glyphIndex, int pixelSize, bool embolden, bool slant);

  const std::vector<Page>& pages() const { return pages_; }
  std::vector<Page>& pages() { return pages_; }
  // Bumped whenever the atlas starts over: cached quads are then stale.
  uint64_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }
  void clear();

 private:
  bool place(int w, int h, int& page, int& x, int& y);

  std::vector<Page> pages_;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  uint64_t generation_ = 0;
};

}  // namespace tx::gl

/*
 * Renders glyph outlines with FreeType, optionally emboldened or slanted, and packs the coverage
 * into shared pages. glyph() answers from its cache or renders, asks place() for room and copies
 * the pixels in. If no page has room, everything is dropped and the generation counter rises, so
 * callers must compare it before reusing stored positions.
 */
#include "engine/render/gl/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/Fonts.h"

namespace tx::gl {

namespace {
constexpr int kPadding = 1;
}

// Also invalidates references returned by glyph().
void GlyphAtlas::clear() {
  pages_.clear();
  glyphs_.clear();
  ++generation_;
}

// Tries pages in order and adds one when the rest are full. Each glyph starts one pixel past the
// cursor, which leaves a blank pixel between neighbours so that filtering does not mix them.
bool GlyphAtlas::place(int w, int h, int& page, int& x, int& y) {
  if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) return false;
  for (size_t p = 0; p < pages_.size() + 1; ++p) {
    if (p == pages_.size()) {
      if (pages_.size() >= static_cast<size_t>(kMaxPages)) return false;
      pages_.emplace_back();
    }
    Page& pg = pages_[p];
    if (pg.cursorX + w + kPadding > kPageSize) {  // next shelf
      pg.shelfY += pg.shelfHeight;
      pg.shelfHeight = 0;
      pg.cursorX = 0;
    }
    if (pg.shelfY + h + 2 * kPadding > kPageSize) continue;
    page = static_cast<int>(p);
    x = pg.cursorX + kPadding;
    y = pg.shelfY + kPadding;
    pg.cursorX += w + kPadding;
    pg.shelfHeight = std::max(pg.shelfHeight, h + kPadding);
    return true;
  }
  return false;
}

const AtlasGlyph& GlyphAtlas::glyph(FontFace& face, uint32_t glyphIndex, int px, bool embolden, bool slant) {
  px = std::clamp(px, 1, 512);
  // Clamping px to 512 keeps it within its bit field, below the glyph index at bit 24 and the face
  // id at bit 44.
  uint64_t key = (static_cast<uint64_t>(face.id()) << 44) |
                 (static_cast<uint64_t>(glyphIndex & 0xFFFFFu) << 24) | (static_cast<uint64_t>(px) << 2) |
                 (embolden ? 2u : 0u) | (slant ? 1u : 0u);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  AtlasGlyph g;
  face.setPixelSize(px);
  FT_Face ft = face.ft();
  if (FT_Load_Glyph(ft, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
      ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* outline = &ft->glyph->outline;
    // Outline units are 1/64 pixel: 24 px adds one pixel of weight, and the floor is half a pixel.
    if (embolden) FT_Outline_Embolden(outline, std::max<FT_Pos>(px * 64 / 24, 32));
    if (slant) {
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
      FT_Outline_Transform(outline, &shear);
    }
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = ft->glyph->bitmap;
      int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      g.left = ft->glyph->bitmap_left;
      g.top = ft->glyph->bitmap_top;
      if (w > 0 && h > 0) {
        int page = 0, x = 0, y = 0;
        if (!place(w, h, page, x, y)) {
          // Full: start over. Glyphs handed out earlier this frame stay drawable until the upload.
          Log::info("text: glyph atlas full, starting over");
          clear();
          if (!place(w, h, page, x, y)) return glyphs_[key] = g;
        }
        Page& pg = pages_[static_cast<size_t>(page)];
        // Copied row by row because the bitmap's pitch can differ from its width.
        for (int row = 0; row < h; ++row)
          std::memcpy(&pg.pixels[static_cast<size_t>((y + row) * kPageSize + x)],
                      bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch, static_cast<size_t>(w));
        pg.dirty = true;
        g.page = page;
        g.x = x;
        g.y = y;
        g.width = w;
        g.height = h;
        g.empty = false;
      }
    }
  }
  // Failed and blank glyphs are cached as empty, so they are not rendered again.
  return glyphs_[key] = g;
}

}  // namespace tx::gl

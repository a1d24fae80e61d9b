#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vec.h"

namespace tx::gl {

class FontFace;

// One styled piece of text to lay out (a rich-text run with its values resolved).
struct StyledText {
  std::string text;
  Color color = Color::white();
  float size = 14;  // em size in layout units
  bool bold = false;
  bool italic = false;
};

// The box text is laid out in, in layout units (an interface widget's own units, or pixels).
struct TextBox {
  float width = 0;  // 0 or less: one line per paragraph, no wrapping
  float height = 0;
  int hAlign = 0;  // 0 left, 1 centre, 2 right
  int vAlign = 0;  // 0 top, 1 middle, 2 bottom
  float lineSpacing = 1;
  std::string font;  // family; empty is the default chain
};

// A shaped glyph ready to draw. x, y is the pen on the baseline, from the box's top-left corner
// with y growing downwards.
struct LaidGlyph {
  FontFace* face = nullptr;
  uint32_t glyph = 0;
  float x = 0, y = 0;
  float size = 14;
  Color color;
  bool emboldened = false;  // bold asked for but the face is regular: thicken the picture
  bool slanted = false;     // italic: shear the picture
  uint32_t byteOffset = 0;  // cluster start in the plain text (runs joined)
  int run = 0;              // index of the styled run it came from
};

struct LaidLine {
  float left = 0;      // x of the line's first visible glyph edge (after alignment)
  float width = 0;     // without trailing spaces
  float baseline = 0;  // y from the box top
  float top = 0, bottom = 0;
  bool rightToLeft = false;  // the paragraph reads right to left
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;
  std::vector<LaidLine> lines;
  float contentWidth = 0;   // widest line
  float contentHeight = 0;  // all lines
  float top = 0;            // y of the first line's top after vertical alignment
  bool fontsMissing = false;
};

// Shapes (HarfBuzz), orders (right-to-left runs), falls back across faces glyph by glyph, wraps
// at spaces and between Chinese and Japanese characters, and aligns in the box. Lines overflow
// the box downwards (and upwards when centred) rather than being cut.
TextLayoutResult layoutText(const std::vector<StyledText>& runs, const TextBox& box);

}  // namespace tx::gl

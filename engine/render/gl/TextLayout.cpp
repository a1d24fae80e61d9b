/*
 * Turns styled runs of UTF-8 text into positioned glyphs and line boxes. The runs are joined into
 * one list of code points and split into paragraphs, and each paragraph into pieces of one style,
 * font face and direction, which HarfBuzz shapes. Pieces are gathered greedily into lines, and
 * only when all lines are known are they placed vertically, put into visual order and aligned.
 * Style indices and byte offsets are carried along, so each glyph leads back to its run and its
 * place in the text.
 */
#include "engine/render/gl/TextLayout.h"

#include <hb.h>

#include <algorithm>

#include "engine/render/gl/Fonts.h"
#include "engine/render/gl/Unicode.h"

namespace tx::gl {

namespace {

// Measures are in ems and are multiplied by the run's size when placed. The cluster is changed to
// a byte offset once the piece has been shaped.
struct ShapedGlyph {
  uint32_t glyph;
  uint32_t cluster;       // code point index in the paragraph
  float advance, dx, dy;  // ems
};

// A stretch of one paragraph in one style, face and direction, with no break opportunity inside.
struct Piece {
  size_t begin = 0, end = 0;  // code points of the paragraph
  int style = 0;
  FontFace* face = nullptr;
  uint8_t level = 0;
  bool space = false;
  bool breakBefore = false;
  float width = 0;                  // layout units
  std::vector<ShapedGlyph> glyphs;  // visual order
};

// HarfBuzz gets the whole paragraph but shapes only the piece, so letters that join, as in Arabic,
// still see their neighbours across the boundary. Clusters therefore count from the start of the
// paragraph.
void shape(Piece& p, const std::vector<uint32_t>& para, float size, hb_buffer_t* buf) {
  hb_buffer_clear_contents(buf);
  hb_buffer_add_codepoints(buf, para.data(), static_cast<int>(para.size()), static_cast<unsigned>(p.begin),
                           static_cast<int>(p.end - p.begin));
  hb_buffer_set_direction(buf, p.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // Fills in only what is still unset, such as the script, so the direction chosen above stands.
  hb_buffer_guess_segment_properties(buf);
  hb_shape(p.face->hb(), buf, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  float k = 1.0f / p.face->unitsPerEm();
  p.glyphs.clear();
  p.width = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Font units become ems: an advance of 1024 at 2048 units per em is 0.5, which adds 10 to the
    // width at size 20.
    ShapedGlyph g{info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) * k,
                  static_cast<float>(pos[i].x_offset) * k, static_cast<float>(pos[i].y_offset) * k};
    p.width += g.advance * size;
    p.glyphs.push_back(g);
  }
}

}  // namespace

TextLayoutResult layoutText(const std::vector<StyledText>& runs, const TextBox& box) {
  TextLayoutResult out;
  FontLibrary& fonts = FontLibrary::get();
  if (!fonts.ready()) {
    out.fontsMissing = true;
    return out;
  }

  // Every code point with its style and byte offset in the joined text.
  std::vector<uint32_t> cps, bytes;
  std::vector<int> styleOf;
  // Byte offset at which the current run starts in the joined text: after a run "ab", the next run
  // starts at 2.
  uint32_t base = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    std::vector<uint32_t> offs;
    auto c = decodeUtf8(runs[r].text, &offs);
    for (size_t i = 0; i < c.size(); ++i) {
      cps.push_back(c[i]);
      bytes.push_back(base + offs[i]);
      styleOf.push_back(static_cast<int>(r));
    }
    base += static_cast<uint32_t>(runs[r].text.size());
  }
  if (runs.empty()) return out;

  // One regular face sets the metrics of all lines, so a fallback or bold face does not change the
  // line spacing.
  const FontFace* primary = fonts.chain(box.font, false).front();
  const float asc = primary->ascent(), desc = primary->descent(), gap = primary->lineGap();
  const float spacing = box.lineSpacing > 0 ? box.lineSpacing : 1.0f;
  const bool wrap = box.width > 0;
  hb_buffer_t* buf = hb_buffer_create();

  struct Line {
    std::vector<Piece> pieces;
    float maxSize = 0;
    uint8_t paragraphLevel = 0;
  };
  std::vector<Line> lines;

  size_t p0 = 0;
  // The comparison includes the end, so empty text gives one empty line and "a" followed by a line
  // break gives two lines.
  while (p0 <= cps.size()) {
    size_t p1 = p0;
    while (p1 < cps.size() && cps[p1] != '\n') ++p1;
    // Paragraph [p0, p1), without its "\r" before the line break.
    size_t pe = p1;
    if (pe > p0 && cps[pe - 1] == '\r') --pe;
    std::vector<uint32_t> para(cps.begin() + static_cast<long>(p0), cps.begin() + static_cast<long>(pe));
    uint8_t paraLevel = 0;
    std::vector<uint8_t> levels = resolveBidiLevels(para, paraLevel);

    // Faces: marks, joiners and spaces stay with the face before them.
    std::vector<FontFace*> faceOf(para.size(), nullptr);
    for (size_t i = 0; i < para.size(); ++i) {
      const StyledText& st = runs[static_cast<size_t>(styleOf[p0 + i])];
      const auto& chain = fonts.chain(box.font, st.bold);
      bool follower = bidiClass(para[i]) == BidiClass::NSM || isSpace(para[i]);
      // Keeping a mark in its base letter's face lets the two be shaped together; a split would
      // leave the font unable to position the mark. The face before is kept only within the same
      // style and if it has the glyph.
      if (follower && i > 0 && styleOf[p0 + i] == styleOf[p0 + i - 1] && faceOf[i - 1]->hasGlyph(para[i]))
        faceOf[i] = faceOf[i - 1];
      else
        faceOf[i] = fonts.faceFor(para[i], chain);
    }
    // A leading space takes the face of what follows it.
    for (size_t i = para.size(); i-- > 1;)
      if (isSpace(para[i - 1]) && styleOf[p0 + i - 1] == styleOf[p0 + i] && faceOf[i]->hasGlyph(para[i - 1]))
        faceOf[i - 1] = faceOf[i];

    std::vector<Piece> pieces;
    for (size_t i = 0; i < para.size();) {
      Piece pc;
      pc.begin = i;
      pc.style = styleOf[p0 + i];
      pc.face = faceOf[i];
      pc.level = levels[i];
      pc.space = isSpace(para[i]);
      pc.breakBefore = breakBefore(para, i);
      size_t j = i + 1;
      // The piece grows until the style, face, direction level or space state changes, or a line
      // break becomes possible. Spaces get pieces of their own, so they can be told apart at line
      // ends.
      while (j < para.size() && styleOf[p0 + j] == pc.style && faceOf[j] == pc.face &&
             levels[j] == pc.level && isSpace(para[j]) == pc.space && !breakBefore(para, j))
        ++j;
      pc.end = j;
      shape(pc, para, runs[static_cast<size_t>(pc.style)].size, buf);
      // Paragraph positions become byte offsets in the joined text.
      for (auto& g : pc.glyphs) g.cluster = g.cluster < para.size() ? bytes[p0 + g.cluster] : 0;
      pieces.push_back(std::move(pc));
      i = j;
    }

    // Greedy wrapping, a word (pieces up to the next break opportunity) at a time.
    Line line;
    line.paragraphLevel = paraLevel;
    float lineWidth = 0;  // including trailing spaces
    size_t k = 0;
    if (pieces.empty()) {
      // An empty paragraph still takes a line, at the size of the text around it.
      size_t at = cps.empty() ? 0 : std::min(p0, cps.size() - 1);
      // After a final line break p0 equals cps.size(), so the index is held at the last code
      // point, the break itself, and its style gives the size.
      line.maxSize = cps.empty() ? runs.back().size : runs[static_cast<size_t>(styleOf[at])].size;
      lines.push_back(line);
    }
    while (k < pieces.size()) {
      size_t w = k + 1;
      while (w < pieces.size() && !pieces[w].breakBefore) ++w;
      float wordWidth = 0, wordTrailing = 0;
      for (size_t q = k; q < w; ++q) {
        wordWidth += pieces[q].width;
        // Reset by any piece that is not a space, so only the spaces at the end of the word
        // remain.
        wordTrailing = pieces[q].space ? wordTrailing + pieces[q].width : 0;
      }
      bool fits = lineWidth + wordWidth - wordTrailing <= box.width + 0.01f;
      // A word wider than the box is placed on an empty line and overflows, as it is not split
      // here.
      if (wrap && !line.pieces.empty() && !fits) {
        lines.push_back(std::move(line));
        line = Line{};
        line.paragraphLevel = paraLevel;
        lineWidth = 0;
      }
      for (size_t q = k; q < w; ++q) {
        line.maxSize = std::max(line.maxSize, runs[static_cast<size_t>(pieces[q].style)].size);
        line.pieces.push_back(std::move(pieces[q]));
      }
      lineWidth += wordWidth;
      k = w;
    }
    // The pieces were moved out one by one, but the vector keeps its length, so this still tells
    // an empty paragraph, whose line was added above, from a filled one.
    if (!pieces.empty()) lines.push_back(std::move(line));

    if (p1 >= cps.size()) break;
    p0 = p1 + 1;
  }
  hb_buffer_destroy(buf);

  // Vertical metrics and placement.
  float y = 0;
  std::vector<float> baselines;
  for (size_t i = 0; i < lines.size(); ++i) {
    float s = lines[i].maxSize;
    baselines.push_back(y + s * asc);
    float advance = s * (asc + desc + gap) * spacing;
    // Line gap and spacing count only between lines. With size 20, ascent 0.8, descent 0.2, gap
    // 0.1 and spacing 1, two lines take 22 + 20 = 42.
    y += (i + 1 < lines.size()) ? advance : s * (asc + desc);
  }
  out.contentHeight = y;
  float top = 0;
  // Text taller than the box gets a negative top, so it overflows on both sides when centred and
  // upwards when set to the bottom.
  if (box.vAlign == 1) top = (box.height - y) * 0.5f;
  if (box.vAlign == 2) top = box.height - y;
  out.top = top;

  for (size_t i = 0; i < lines.size(); ++i) {
    Line& ln = lines[i];
    // Trailing spaces do not count for alignment and sit at the paragraph's level.
    size_t visibleEnd = ln.pieces.size();
    while (visibleEnd > 0 && ln.pieces[visibleEnd - 1].space) --visibleEnd;
    float width = 0;
    for (size_t q = 0; q < visibleEnd; ++q) width += ln.pieces[q].width;
    std::vector<uint8_t> levels;
    for (size_t q = 0; q < ln.pieces.size(); ++q)
      levels.push_back(q < visibleEnd ? ln.pieces[q].level : ln.paragraphLevel);
    std::vector<int> order = visualOrder(levels);

    // Without wrapping, a box of width 0 makes the origin the alignment point: centred text 80
    // wide starts at -40.
    float boxWidth = wrap ? box.width : std::max(box.width, 0.0f);
    float left = 0;
    if (box.hAlign == 1) left = (boxWidth - width) * 0.5f;
    if (box.hAlign == 2) left = boxWidth - width;
    LaidLine info;
    info.left = left;
    info.width = width;
    info.baseline = top + baselines[i];
    info.top = info.baseline - ln.maxSize * asc;
    info.bottom = info.baseline + ln.maxSize * desc;
    info.rightToLeft = ln.paragraphLevel % 2 == 1;
    out.lines.push_back(info);
    out.contentWidth = std::max(out.contentWidth, width);

    // Trailing spaces of a right-to-left paragraph land left of the text; start before them.
    float pen = left;
    for (int idx : order)
      if (static_cast<size_t>(idx) >= visibleEnd && info.rightToLeft)
        pen -= ln.pieces[static_cast<size_t>(idx)].width;
    for (int idx : order) {
      const Piece& pc = ln.pieces[static_cast<size_t>(idx)];
      const StyledText& st = runs[static_cast<size_t>(pc.style)];
      for (const ShapedGlyph& g : pc.glyphs) {
        // Spaces give no glyph but still move the pen.
        if (!pc.space) {
          LaidGlyph lg;
          lg.face = pc.face;
          lg.glyph = g.glyph;
          lg.x = pen + g.dx * st.size;
          lg.y = info.baseline - g.dy * st.size;
          lg.size = st.size;
          lg.color = st.color;
          // Bold is imitated only when the chosen face is not bold itself, or the strokes would be
          // thickened twice.
          lg.emboldened = st.bold && !pc.face->bold();
          lg.slanted = st.italic;
          lg.byteOffset = g.cluster;
          lg.run = pc.style;
          out.glyphs.push_back(lg);
        }
        pen += g.advance * st.size;
      }
    }
  }
  return out;
}

}  // namespace tx::gl

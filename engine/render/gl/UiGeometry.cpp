/*
 * Turns canvases and immediate-interface labels into screen-space vertices, grouped in batches of
 * one texture each. A build walks the root canvases and then the labels: images become triangles
 * from their fill shape, while texts and labels are laid out and then turned into glyph quads.
 * Both paths end in pushVertices, so the order of the calls is the drawing order. Layouts are
 * cached by text, style and box and stamped with the build counter, so that old ones can be
 * dropped. Glyph pictures come from the atlas, and a change of its generation makes the build run
 * again.
 */
#include "engine/render/gl/UiGeometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/render/ImmediateGui.h"
#include "engine/render/gl/Fonts.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tx::gl {

namespace {

constexpr uint64_t kCacheKeepBuilds = 240;  // layouts unused this many frames are dropped

// Splits the anchor into the column codes of TextBox::hAlign; anything not listed, the left column
// included, gives 0.
int hAlignOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return 1;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return 2;
    default:
      return 0;
  }
}

// The same split for the rows of TextBox::vAlign, with the upper row falling to 0.
int vAlignOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return 1;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return 2;
    default:
      return 0;
  }
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Pixels per own unit of a map (the geometric mean of its axis lengths).
float pixelScale(const Affine2& m) {
  float det = std::fabs(m.ax.x * m.ay.y - m.ax.y * m.ay.x);
  // A map squashed to almost no area gives 0, which addGlyphs takes as nothing to draw.
  return det > 1e-12f ? std::sqrt(det) : 0.0f;
}

// Builds the cache key from everything that can move a glyph. The text's length is written ahead
// of the text, so a text that happens to contain the separators is not mistaken for several runs.
std::string layoutKey(const std::vector<StyledText>& runs, const TextBox& box) {
  std::string k = fmt::format("{}|{}|{}|{}|{}|{}|", box.width, box.height, box.hAlign, box.vAlign,
                              box.lineSpacing, box.font);
  // Colours are left out: they move no glyph, and a pulsing colour must not lay the text out anew.
  for (const auto& r : runs)
    k += fmt::format("{}|{}|{}|{}|{}\x1f", r.size, r.bold, r.italic, r.text.size(), r.text);
  return k;
}

}  // namespace

// Rounds to a whole pixel size between 0 and 512; 14 units at 1.25 pixels each are 17.5 and become
// 18. An infinite or NaN product gives 0, because clamping and rounding a NaN would give no usable
// number. Above 512 the glyph picture stays at 512 and addGlyphs stretches its quad.
int glyphPixelSize(float size, float pixelsPerUnit) {
  float px = size * pixelsPerUnit;
  if (!std::isfinite(px)) return 0;
  return static_cast<int>(std::lround(std::clamp(px, 0.0f, 512.0f)));
}

UiBuilder::UiBuilder(GlyphAtlas& atlas) : atlas_(atlas) {}
UiBuilder::~UiBuilder() = default;

// The returned reference stays good while other layouts are added, since unordered_map does not
// move its elements. It ends when build drops the entry, which happens only after all geometry of
// that build is made.
const TextLayoutResult& UiBuilder::layout(const std::vector<StyledText>& runs, const TextBox& box) {
  std::string key = layoutKey(runs, box);
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(std::move(key), Entry{layoutText(runs, box), 0}).first;
  it->second.lastUse = buildCount_;
  return it->second.layout;
}

void UiBuilder::pushVertices(UiDrawList& out, UiTexture kind, const std::shared_ptr<const Sprite>& sprite,
                             int page, const UiVertex* v, size_t n) {
  if (n == 0) return;
  // The last batch is extended only if the texture is the same. Sprite and page are compared just
  // for the kinds that use them, so white shapes in a row always merge. Earlier batches are never
  // reopened, as that would change what covers what.
  bool same = !out.batches.empty() && out.batches.back().kind == kind &&
              (kind != UiTexture::Sprite || out.batches.back().sprite == sprite) &&
              (kind != UiTexture::Glyphs || out.batches.back().page == page);
  if (!same) {
    UiBatch b;
    b.kind = kind;
    b.sprite = sprite;
    b.page = page;
    // Vertices are only ever appended, so a batch is one unbroken range starting at the current
    // end.
    b.first = static_cast<uint32_t>(out.vertices.size());
    out.batches.push_back(std::move(b));
  }
  out.vertices.insert(out.vertices.end(), v, v + n);
  out.batches.back().count += static_cast<uint32_t>(n);
}

void UiBuilder::build(UiDrawList& out, Vec2 screenSize) {
  ++buildCount_;
  out.clear();
  // Must be read before the first glyph is requested, or a restart of the atlas during the first
  // pass would go unnoticed.
  uint64_t generation = atlas_.generation();
  for (Canvas* c : Canvas::rootCanvasesInDrawOrder()) addCanvas(*c, out);
  for (const GuiLabel& l : ImmediateGui::labels()) addLabel(l, screenSize.y, out);
  // The glyph atlas started over while this frame was built: quads made before that point at
  // pictures that are gone. One more pass puts every glyph in the fresh atlas.
  if (atlas_.generation() != generation) {
    out.clear();
    for (Canvas* c : Canvas::rootCanvasesInDrawOrder()) addCanvas(*c, out);
    for (const GuiLabel& l : ImmediateGui::labels()) addLabel(l, screenSize.y, out);
  }
  // The sweep runs on every 60th build only. A layout last used in build 100 survives build 300
  // (340 < 300 is false) and goes in build 360. Adding to lastUse rather than subtracting from the
  // counter keeps the unsigned numbers from wrapping in the first 240 builds.
  if (buildCount_ % 60 == 0)
    std::erase_if(cache_, [&](const auto& kv) { return kv.second.lastUse + kCacheKeepBuilds < buildCount_; });
}

// Appends to the list without clearing it. Graphics that are neither Image nor Text add nothing.
void UiBuilder::addCanvas(const Canvas& canvas, UiDrawList& out) {
  for (Graphic* g : canvas.graphicsInDrawOrder()) {
    if (auto* img = dynamic_cast<Image*>(g))
      addImage(*img, out);
    else if (auto* txt = dynamic_cast<Text*>(g))
      addText(*txt, out);
  }
}

void UiBuilder::addImage(const Image& image, UiDrawList& out) {
  RectTransform* rt = image.rectTransform();
  if (!rt) return;
  Color c = image.drawColor();
  if (c.a <= 0.0f) return;
  Rect r = rt->rect();
  const std::shared_ptr<Sprite>& sprite = image.sprite();
  // The pixel buffer has to hold exactly four bytes per pixel of the stated size; otherwise the
  // image is drawn as a plain shape in its colour.
  bool textured =
      sprite && sprite->textureWidth > 0 && sprite->textureHeight > 0 &&
      sprite->pixels.size() == static_cast<size_t>(sprite->textureWidth) * sprite->textureHeight * 4;
  // Shrinks the rectangle to the sprite's proportions and centres it. A 200x100 sprite (aspect 2)
  // in a 300x100 rectangle becomes 200 wide and moves right by 50; in a 100x100 one it becomes 50
  // high and moves up by 25. The tests for positive sizes keep the divisions away from zero.
  if (textured && image.preserveAspect && sprite->rect.width > 0 && sprite->rect.height > 0 && r.width > 0 &&
      r.height > 0) {
    float aspect = sprite->rect.width / sprite->rect.height;
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }
  Affine2 toScreen = rt->localToScreen();
  std::vector<Vec2> tris = image.fillTriangles();
  std::vector<UiVertex> v;
  v.reserve(tris.size());
  float tw = textured ? static_cast<float>(sprite->textureWidth) : 1.0f;
  float th = textured ? static_cast<float>(sprite->textureHeight) : 1.0f;
  Rect area = textured ? sprite->rect : Rect{0, 0, 1, 1};
  // Each point is a fraction of the rectangle, and the same fraction picks the place in the
  // sprite's area, so a partly filled image shows the matching part of the picture instead of a
  // squeezed whole.
  for (Vec2 t : tris) {
    Vec2 p = toScreen.apply({r.x + t.x * r.width, r.y + t.y * r.height});
    // The sprite's area counts from the picture's bottom-left; texture rows run from the top.
    float u = (area.x + t.x * area.width) / tw;
    // For an area from y 0 to 32 in a texture 128 high, the bottom edge gets 1 and the top edge
    // 0.75.
    float vv = 1.0f - (area.y + t.y * area.height) / th;
    v.push_back({p.x, p.y, u, vv, c.r, c.g, c.b, c.a});
  }
  UiDrawnItem item;
  item.graphic = &image;
  Vec2 corners[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  for (int i = 0; i < 4; ++i) item.corners[i] = toScreen.apply(corners[i]);
  // Has to be taken before pushVertices, while the end of the list is still where this image
  // begins. An image without triangles is still listed, with a count of 0 and default bounds.
  item.firstVertex = out.vertices.size();
  item.vertexCount = v.size();
  if (!v.empty()) {
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (auto& q : v) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    item.bounds = {x0, y0, x1 - x0, y1 - y0};
  }
  out.items.push_back(item);
  // The batch shares ownership, so the sprite outlives the image for as long as the draw list
  // refers to it.
  std::shared_ptr<const Sprite> keep = textured ? std::shared_ptr<const Sprite>(sprite) : nullptr;
  pushVertices(out, textured ? UiTexture::Sprite : UiTexture::White, keep, 0, v.data(), v.size());
}

void UiBuilder::addGlyphs(const TextLayoutResult& lay, const std::vector<StyledText>* runs,
                          const Affine2& toScreen, Rect rect, Color tint, UiDrawList& out) {
  float scale = pixelScale(toScreen);
  if (scale <= 0) return;
  // True only for maps that neither rotate, skew nor mirror; for others, shifting to whole pixels
  // would not line the picture up with the screen's pixels.
  bool axisAligned = std::fabs(toScreen.ax.y) < 1e-6f && std::fabs(toScreen.ay.x) < 1e-6f &&
                     toScreen.ax.x > 0 && toScreen.ay.y > 0;
  const float inv = 1.0f / GlyphAtlas::kPageSize;
  for (const LaidGlyph& g : lay.glyphs) {
    int px = glyphPixelSize(g.size, scale);
    if (px < 2 || !g.face) continue;
    const AtlasGlyph& a = atlas_.glyph(*g.face, g.glyph, px, g.emboldened, g.slanted);
    if (a.empty) continue;
    // Undoes the rounding of the pixel size: with size 14 and px 18 each glyph pixel is 14/18 of a
    // unit, so the quad keeps the size the layout counted on.
    float k = g.size / static_cast<float>(px);  // own units per glyph pixel
    // Corners in own units: x right, y up from the rectangle's bottom-left.
    float x0 = rect.x + g.x + static_cast<float>(a.left) * k;
    // The layout's y grows downwards from the box top, hence the subtraction from yMax; a.top then
    // lifts the edge from the baseline to the top of the picture.
    float yTop = rect.yMax() - g.y + static_cast<float>(a.top) * k;
    float x1 = x0 + static_cast<float>(a.width) * k;
    float yBottom = yTop - static_cast<float>(a.height) * k;
    Vec2 p00 = toScreen.apply({x0, yBottom}), p01 = toScreen.apply({x0, yTop});
    Vec2 p11 = toScreen.apply({x1, yTop}), p10 = toScreen.apply({x1, yBottom});
    if (axisAligned) {
      // Whole pixels keep small text crisp.
      float dx = std::round(p01.x) - p01.x, dy = std::round(p01.y) - p01.y;
      // All four corners move by the offset of the top-left one, so the quad keeps its size. A
      // corner at (10.3, 20.6) shifts everything by (-0.3, +0.4).
      for (Vec2* p : {&p00, &p01, &p11, &p10}) *p += Vec2{dx, dy};
    }
    float u0 = static_cast<float>(a.x) * inv, u1 = static_cast<float>(a.x + a.width) * inv;
    float v0 = static_cast<float>(a.y) * inv, v1 = static_cast<float>(a.y + a.height) * inv;  // v0 top
    // A cached layout may have been made for a text in other colours, so the colour is looked up
    // in the caller's runs; the one stored in the glyph serves only when there is no such run.
    bool known = runs && g.run >= 0 && static_cast<size_t>(g.run) < runs->size();
    Color c = times(known ? (*runs)[static_cast<size_t>(g.run)].color : g.color, tint);
    UiVertex q[6] = {{p00.x, p00.y, u0, v1, c.r, c.g, c.b, c.a}, {p01.x, p01.y, u0, v0, c.r, c.g, c.b, c.a},
                     {p11.x, p11.y, u1, v0, c.r, c.g, c.b, c.a}, {p00.x, p00.y, u0, v1, c.r, c.g, c.b, c.a},
                     {p11.x, p11.y, u1, v0, c.r, c.g, c.b, c.a}, {p10.x, p10.y, u1, v1, c.r, c.g, c.b, c.a}};
    // Pushed glyph by glyph because neighbours may lie on different atlas pages; on the same page
    // they merge into one batch.
    pushVertices(out, UiTexture::Glyphs, nullptr, a.page, q, 6);
  }
}

void UiBuilder::addText(const Text& text, UiDrawList& out) {
  RectTransform* rt = text.rectTransform();
  if (!rt) return;
  Color tint = text.tint();
  // Runs of rich text carry their own colours, so a transparent base colour does not prove that
  // nothing shows.
  if (text.color().a * tint.a <= 0.0f && !text.richText()) return;
  std::vector<StyledText> runs;
  for (const TextRun& r : text.runs())
    runs.push_back({r.text, r.color, static_cast<float>(r.fontSize), r.bold, r.italic});
  if (runs.empty()) return;
  Rect rect = rt->rect();
  TextBox box;
  box.width = rect.width;
  box.height = rect.height;
  box.hAlign = hAlignOf(text.alignment);
  box.vAlign = vAlignOf(text.alignment);
  box.lineSpacing = text.lineSpacing;
  box.font = text.font;
  const TextLayoutResult& lay = layout(runs, box);
  UiDrawnItem item;
  item.graphic = &text;
  item.firstVertex = out.vertices.size();
  Affine2 toScreen = rt->localToScreen();
  addGlyphs(lay, &runs, toScreen, rect, tint, out);
  item.vertexCount = out.vertices.size() - item.firstVertex;
  // The corners are those of the whole text rectangle, while the bounds below enclose just the
  // glyph quads, which may be smaller or spill over.
  Vec2 corners[4] = {
      {rect.x, rect.y}, {rect.x, rect.yMax()}, {rect.xMax(), rect.yMax()}, {rect.xMax(), rect.y}};
  for (int i = 0; i < 4; ++i) item.corners[i] = toScreen.apply(corners[i]);
  if (item.vertexCount > 0) {
    const UiVertex& f = out.vertices[item.firstVertex];
    float x0 = f.x, x1 = f.x, y0 = f.y, y1 = f.y;
    for (size_t i = item.firstVertex; i < out.vertices.size(); ++i) {
      const UiVertex& q = out.vertices[i];
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    item.bounds = {x0, y0, x1 - x0, y1 - y0};
  }
  out.items.push_back(item);
}

// Labels use the box defaults: left, top, line spacing 1 and the default font chain. They add
// vertices but no UiDrawnItem.
void UiBuilder::addLabel(const GuiLabel& label, float screenHeight, UiDrawList& out) {
  if (label.text.empty() || label.color.a <= 0.0f) return;
  std::vector<StyledText> runs{{label.text, label.color, static_cast<float>(label.fontSize), false, false}};
  TextBox box;
  box.width = label.rect.width;
  box.height = label.rect.height;
  const TextLayoutResult& lay = layout(runs, box);
  // The label's rectangle counts from the top-left of the screen.
  Rect rect{label.rect.x, screenHeight - label.rect.y - label.rect.height, label.rect.width,
            label.rect.height};
  addGlyphs(lay, &runs, Affine2{}, rect, Color::white(), out);
}

}  // namespace tx::gl

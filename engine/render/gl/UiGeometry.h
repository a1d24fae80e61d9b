#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/render/gl/TextLayout.h"

namespace tx {
class Canvas;
class Graphic;
class Image;
class Text;
class Sprite;
struct GuiLabel;
struct Affine2;
}  // namespace tx

namespace tx::gl {

class GlyphAtlas;

// Interface geometry in screen pixels (origin bottom-left), ready for one vertex buffer.
struct UiVertex {
  float x, y;
  float u, v;
  float r, g, b, a;
};

enum class UiTexture : uint8_t { White, Sprite, Glyphs };

// A stretch of vertices drawn with one texture; batches are drawn in order.
struct UiBatch {
  UiTexture kind = UiTexture::White;
  std::shared_ptr<const Sprite> sprite;  // kind Sprite
  int page = 0;                          // kind Glyphs: atlas page
  uint32_t first = 0, count = 0;         // vertices
};

// What one graphic put on the screen: the box of its vertices, and for images the four corners
// of the drawn rectangle (bottom-left, top-left, top-right, bottom-right).
struct UiDrawnItem {
  const Graphic* graphic = nullptr;
  Rect bounds;
  Vec2 corners[4];
  size_t firstVertex = 0, vertexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
  std::vector<UiDrawnItem> items;
  void clear() {
    vertices.clear();
    batches.clear();
    items.clear();
  }
};

// Turns the interface of the live scenes into triangles: root canvases bottom first, each in
// its graphics' draw order, then the on-screen labels of the immediate interface. Texts are laid
// out once and kept while nothing about them changes.
class UiBuilder {
 public:
  explicit UiBuilder(GlyphAtlas& atlas);
  ~UiBuilder();

  void build(UiDrawList& out, Vec2 screenSize);
  void addCanvas(const Canvas& canvas, UiDrawList& out);
  void addImage(const Image& image, UiDrawList& out);
  void addText(const Text& text, UiDrawList& out);
  void addLabel(const GuiLabel& label, float screenHeight, UiDrawList& out);

  // Lays out styled text for a box; cached by everything but the colours (LaidGlyph::run says
  // which run's colour a glyph takes).
  const TextLayoutResult& layout(const std::vector<StyledText>& runs, const TextBox& box);
  size_t cachedLayouts() const { return cache_.size(); }

 private:
  void pushVertices(UiDrawList& out, UiTexture kind, const std::shared_ptr<const Sprite>& sprite, int page,
                    const UiVertex* v, size_t n);
  // Glyph quads of a layout; colours come from `runs` (one layout serves texts that differ only in
  // colour).
  void addGlyphs(const TextLayoutResult& layout, const std::vector<StyledText>* runs, const Affine2& toScreen,
                 Rect rect, Color tint, UiDrawList& out);

  struct Entry {
    TextLayoutResult layout;
    uint64_t lastUse = 0;
  };
  GlyphAtlas& atlas_;
  std::unordered_map<std::string, Entry> cache_;
  uint64_t buildCount_ = 0;
};

// Font pixel size for an em of `size` units at `pixelsPerUnit`.
int glyphPixelSize(float size, float pixelsPerUnit);

}  // namespace tx::gl

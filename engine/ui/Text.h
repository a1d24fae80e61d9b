#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace tx {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldItalic };

// One styled piece of a text, with every value resolved, ready to draw.
struct TextRun {
  std::string text;
  Color color;
  int fontSize = 14;
  bool bold = false;
  bool italic = false;
};

// A label. With richText on (the default) colour, bold, italic and size tags style parts of it.
class Text : public Graphic {
  TX_COMPONENT(Text)
 public:
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  std::string font;  // font name for the renderer; empty is the default face
  float lineSpacing = 1.0f;

  const std::string& text() const { return text_; }
  void setText(std::string t);
  int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size; }
  bool richText() const { return richText_; }
  void setRichText(bool on);

  // The pieces to draw, in order; tags already applied.
  std::vector<TextRun> runs() const;
  // What the player reads: the text without its tags.
  std::string plainText() const;

  void describe(nlohmann::json& out) const override;

 private:
  const std::vector<RichSpan>& spans() const;

  std::string text_;
  int fontSize_ = 14;
  bool richText_ = true;
  mutable std::vector<RichSpan> spans_;
  mutable bool parsed_ = false;
};

}  // namespace tx

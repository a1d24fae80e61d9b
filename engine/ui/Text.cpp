/*
 * Splits a label's string into styled spans on first use and keeps them until the string or the
 * rich-text switch changes. Colour, font size and style are resolved on each call to runs, so
 * changing them needs no new parse.
 */
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

namespace tx {

void Text::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  parsed_ = false;
}

void Text::setRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  parsed_ = false;
}

const std::vector<RichSpan>& Text::spans() const {
  if (!parsed_) {
    spans_.clear();
    if (richText_) {
      spans_ = parseRichText(text_);
    } else if (!text_.empty()) {
      RichSpan whole;
      whole.text = text_;
      spans_.push_back(std::move(whole));
    }
    parsed_ = true;
  }
  return spans_;
}

std::vector<TextRun> Text::runs() const {
  bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
  bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
  std::vector<TextRun> out;
  // A span's own colour and size win over the label's, but bold and italic only add up: a tag
  // cannot undo a bold label.
  for (const RichSpan& s : spans())
    out.push_back(
        {s.text, s.color.value_or(color()), s.size.value_or(fontSize_), bold || s.bold, italic || s.italic});
  return out;
}

std::string Text::plainText() const {
  std::string out;
  for (const RichSpan& s : spans()) out += s.text;
  return out;
}

void Text::describe(nlohmann::json& out) const {
  Graphic::describe(out);
  out["text"] = text_;
  out["plainText"] = plainText();
  out["fontSize"] = fontSize_;
}

}  // namespace tx

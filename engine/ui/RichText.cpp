/*
 * Parses rich text in two passes over a flat token list. tokenize cuts the input into plain text
 * and well-formed tags, leaving anything it can't read as text. parseRichText first pairs closing
 * tags with open ones, then walks the tokens again, keeping a stack of the paired open tags and
 * emitting text in the style they add up to. Pairing must finish before any text is emitted,
 * because whether an open tag is styling or literal text depends on what follows it. Tokens hold
 * views into the caller's text, while the returned spans own their strings.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tx {

namespace {

enum class TagKind { Color, Bold, Italic, Size };

struct Token {
  std::string_view raw;  // the text as written
  bool isTag = false;
  bool closing = false;
  TagKind kind = TagKind::Bold;
  Color color;
  int size = 0;
  // Set on both halves of a pair; a tag left without it is printed as its raw text.
  bool matched = false;
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is required, as tolower is undefined for negative values other than
  // EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view unquote(std::string_view v) {
  // Strips a single pair of equal quotes; a lone or mismatched quote stays and makes the value
  // fail later.
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<Color> parseColor(std::string_view value) {
  value = unquote(value);
  if (!value.empty() && value.front() == '#') {
    if (value.size() != 7 && value.size() != 9) return std::nullopt;
    // Alpha starts at 1 for the six-digit form, which never reaches the fourth channel.
    float ch[4] = {0, 0, 0, 1};
    // i counts digits after the '#', two per channel: in #ff8000, i = 2 reads "80", giving 128 /
    // 255 in channel 1.
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
      unsigned v = 0;
      for (char c : value.substr(1 + i, 2)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(
                         std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
      }
      ch[i / 2] = static_cast<float>(v) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  return richTextNamedColor(value);
}

std::optional<int> parseSize(std::string_view value) {
  value = unquote(value);
  int n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // The whole value must be a positive number: "12px" stops early, a number too large for int sets
  // ec, and 0 is refused.
  if (ec != std::errc() || end != value.data() + value.size() || n <= 0) return std::nullopt;
  return n;
}

// The tag text between '<' and '>', or nothing when it is not a tag we know.
bool readTag(std::string_view body, Token& t) {
  if (body.empty()) return false;
  if (body.front() == '/') {
    std::string name = lower(body.substr(1));
    t.closing = true;
    if (name == "color")
      t.kind = TagKind::Color;
    else if (name == "b")
      t.kind = TagKind::Bold;
    else if (name == "i")
      t.kind = TagKind::Italic;
    else if (name == "size")
      t.kind = TagKind::Size;
    else
      return false;
    return true;
  }
  size_t eq = body.find('=');
  // Without an '=' eq is npos, and substr then takes the whole body. Only b and i are accepted in
  // that form, so a bare "color" or "size" stays text.
  std::string name = lower(body.substr(0, eq));
  if (eq == std::string_view::npos) {
    if (name == "b")
      t.kind = TagKind::Bold;
    else if (name == "i")
      t.kind = TagKind::Italic;
    else
      return false;
    return true;
  }
  std::string_view value = body.substr(eq + 1);
  if (name == "color") {
    auto c = parseColor(value);
    if (!c) return false;
    t.kind = TagKind::Color;
    t.color = *c;
    return true;
  }
  if (name == "size") {
    auto s = parseSize(value);
    if (!s) return false;
    t.kind = TagKind::Size;
    t.size = *s;
    return true;
  }
  return false;
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  // textStart marks the beginning of text not yet emitted, and moves only when a tag is accepted.
  size_t textStart = 0, i = 0;
  auto flushText = [&](size_t end) {
    if (end <= textStart) return;
    Token t;
    t.raw = text.substr(textStart, end - textStart);
    out.push_back(t);
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    size_t close = text.find('>', i + 1);
    // With no '>' left, no further tag can be complete, so the rest is flushed as text.
    if (close == std::string_view::npos) break;
    // A '<' before the '>' means this '<' opened no tag.
    size_t nextOpen = text.find('<', i + 1);
    // In "a < <b>" the scan restarts at the second '<' and still finds the tag. When there is no
    // further '<', nextOpen is npos, the largest value, and the test fails.
    if (nextOpen < close) {
      i = nextOpen;
      continue;
    }
    Token t;
    // A rejected tag leaves textStart alone, so it stays joined to the text around it.
    if (readTag(text.substr(i + 1, close - i - 1), t)) {
      flushText(i);
      t.raw = text.substr(i, close - i + 1);
      t.isTag = true;
      out.push_back(t);
      textStart = close + 1;
    }
    i = close + 1;
  }
  flushText(text.size());
  return out;
}

}  // namespace

std::optional<Color> richTextNamedColor(std::string_view name) {
  struct Named {
    const char* name;
    unsigned rgb;
  };
  static constexpr Named kNamed[] = {
      {"aqua", 0x00ffff},   {"black", 0x000000},     {"blue", 0x0000ff},    {"brown", 0xa52a2a},
      {"cyan", 0x00ffff},   {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},
      {"grey", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff},
      {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xffa500},
      {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},  {"teal", 0x008080},
      {"white", 0xffffff},  {"yellow", 0xffff00},
  };
  // The table is in lower case, so names match in any case.
  std::string key = lower(name);
  for (const Named& n : kNamed)
    if (key == n.name)
      return Color{static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f,
                   static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
                   static_cast<float>(n.rgb & 0xff) / 255.0f, 1.0f};
  return std::nullopt;
}

std::vector<RichSpan> parseRichText(std::string_view text) {
  std::vector<Token> tokens = tokenize(text);

  // Pair every closing tag with its nearest open tag of the same kind.
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.isTag) continue;
    if (!t.closing) {
      open.push_back(i);
      continue;
    }
    auto it = std::find_if(open.rbegin(), open.rend(), [&](size_t j) { return tokens[j].kind == t.kind; });
    // A closing tag with nothing to close stays unmatched and will be printed.
    if (it == open.rend()) continue;
    size_t j = *it;
    tokens[j].matched = t.matched = true;
    // next(it).base() is the forward position of the element it refers to. In "<b><i>x</b>y</i>"
    // the </b> drops both entries, so </i> finds no partner: the result is a bold "<i>x" and a
    // plain "y</i>".
    open.erase(std::next(it).base(), open.end());  // the pair and everything opened inside it
  }

  std::vector<RichSpan> spans;
  std::vector<const Token*> style;  // matched open tags in effect
  auto current = [&] {
    RichSpan s;
    // Goes from outermost to innermost, so an inner colour or size overrides the outer one, while
    // bold and italic add up.
    for (const Token* t : style) {
      switch (t->kind) {
        case TagKind::Color:
          s.color = t->color;
          break;
        case TagKind::Bold:
          s.bold = true;
          break;
        case TagKind::Italic:
          s.italic = true;
          break;
        case TagKind::Size:
          s.size = t->size;
          break;
      }
    }
    return s;
  };
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    RichSpan s = current();
    if (!spans.empty()) {
      RichSpan& last = spans.back();
      // Merging here rejoins text that tokenizing split, such as a literal tag and the words
      // beside it.
      if (last.color == s.color && last.size == s.size && last.bold == s.bold && last.italic == s.italic) {
        last.text.append(piece);
        return;
      }
    }
    s.text = std::string(piece);
    spans.push_back(std::move(s));
  };
  for (const Token& t : tokens) {
    if (!t.isTag || !t.matched) {
      emit(t.raw);
    } else if (!t.closing) {
      // The pointer stays valid because tokens is no longer resized.
      style.push_back(&t);
    } else {
      // Matched pairs nest properly, so the innermost open tag of this kind is the last one.
      for (auto it = style.rbegin(); it != style.rend(); ++it)
        if ((*it)->kind == t.kind) {
          style.erase(std::next(it).base());
          break;
        }
    }
  }
  return spans;
}

// Uses the full parser instead of just stripping brackets, so unpaired tags survive here exactly
// as they appear in the spans.
std::string richTextPlain(std::string_view text) {
  std::string out;
  for (const RichSpan& s : parseRichText(text)) out += s.text;
  return out;
}

}  // namespace tx

#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace tx::gl {

// One font file face (a member of a collection counts as its own face), opened through FreeType
// for glyph pictures and HarfBuzz for shaping. Shaping works in font units (scale = units per em),
// so one shaping result serves every size.
class FontFace {
 public:
  FontFace(int id, FT_FaceRec_* face, std::string family, std::string file, bool bold);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int id() const { return id_; }
  const std::string& family() const { return family_; }
  const std::string& file() const { return file_; }
  bool bold() const { return bold_; }
  bool hasGlyph(uint32_t codepoint) const;
  float unitsPerEm() const { return upem_; }
  // Line metrics in ems: ascent above the baseline, descent below it (positive), line gap.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }

  FT_FaceRec_* ft() const { return face_; }
  hb_font_t* hb() const { return hb_; }
  // Selects the pixel size for the next glyph picture (cached, cheap when unchanged).
  void setPixelSize(int px);

 private:
  int id_;
  FT_FaceRec_* face_;
  hb_font_t* hb_ = nullptr;
  std::string family_, file_;
  bool bold_;
  float upem_ = 1000;
  float ascent_ = 0.8f, descent_ = 0.2f, lineGap_ = 0;
  int pixelSize_ = 0;
};

// The faces text is drawn with, found through fontconfig at run time. A chain starts with the
// requested family (or the default face) and falls back, glyph by glyph, through Noto faces that
// cover the game's languages (Latin, Cyrillic, Chinese, Japanese, Korean, Arabic) and finally
// through whatever installed face fontconfig says has the character.
class FontLibrary {
 public:
  static FontLibrary& get();
  // Closes every face (tests and exit); the next get() starts over.
  static void shutdown();

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // False when no face at all could be opened (logged once); text then draws nothing.
  bool ready() const { return !defaultChain_[0].empty(); }

  // Faces in fallback order for a family ("" is the default) and weight.
  const std::vector<FontFace*>& chain(const std::string& family, bool bold);
  // The first face of the chain with a glyph for the character; characters no face of the chain
  // has are looked up through fontconfig once. Falls back to the chain's first face.
  FontFace* faceFor(uint32_t codepoint, const std::vector<FontFace*>& chain);

  // The face of a family if fontconfig has it (by exact family name), else null.
  FontFace* findFamily(const std::string& family, bool bold);
  FT_LibraryRec_* freetype() const { return ft_; }
  size_t faceCount() const { return faces_.size(); }

 private:
  FontFace* open(const std::string& file, int index, const std::string& family, bool bold);
  FontFace* findForCodepoint(uint32_t codepoint, bool bold);

  FT_LibraryRec_* ft_ = nullptr;
  std::vector<std::unique_ptr<FontFace>> faces_;
  std::map<std::pair<std::string, int>, FontFace*> byFile_;
  std::map<std::pair<std::string, bool>, FontFace*> byFamily_;  // null: not installed
  std::map<std::pair<std::string, bool>, std::vector<FontFace*>> chains_;
  std::vector<FontFace*> defaultChain_[2];
  std::unordered_map<uint64_t, FontFace*> codepointFaces_;  // (bold << 32 | cp) -> face or null
};

}  // namespace tx::gl

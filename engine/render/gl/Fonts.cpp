/*
 * Turns a family name, a weight or a single character into an opened font face. Queries go to
 * fontconfig, whose answer is reduced to a file and a face index, and open() loads that through
 * FreeType and wraps it for HarfBuzz. The library owns the faces, while chains and lookup caches
 * hold bare pointers to them, valid until shutdown(). Failed lookups are cached as null, so an
 * absent font costs one search per key. The constructor builds the default chains, which chain()
 * later appends to a requested family.
 */
#include "engine/render/gl/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace tx::gl {
// Fontconfig keeps its caches for the whole process: any program that lays out text needs the leak
// suppressions (LeakSuppressions.cpp), not only one that opens a window.
extern const int kLeakSuppressionsLinked;
// The used attribute keeps this otherwise unreferenced pointer in the object file; without it the
// reference could be dropped and the linker would have no reason to pull in the suppressions.
[[gnu::used]] static const int* const fontsPullSuppressions = &kLeakSuppressionsLinked;
}  // namespace tx::gl

namespace tx::gl {

namespace {

// Faces tried after the requested one, in order: Latin, Greek and Cyrillic first, then the
// languages the game ships texts in, then wide-coverage symbol faces.
const char* const kFallbackFamilies[] = {
    "Noto Sans",      "Noto Sans CJK SC",     "Noto Sans Arabic",  "Noto Naskh Arabic",  "Noto Sans Hebrew",
    "Noto Sans Thai", "Noto Sans Devanagari", "Noto Sans Symbols", "Noto Sans Symbols2", "DejaVu Sans",
};

std::unique_ptr<FontLibrary>& instance() {
  static std::unique_ptr<FontLibrary> lib;
  return lib;
}

// Compares without regard to case. Sizes are checked first because this form of std::equal reads b
// for the whole length of a, and the casts are needed because tolower is undefined for negative
// char values.
bool sameFamily(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// HarfBuzz shapes only OpenType-style fonts; Type 1 and bitmap faces are passed over.
bool shapeable(FcPattern* p) {
  // A pattern that names no format is accepted; open() still has to load the file.
  FcChar8* format = nullptr;
  if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch) return true;
  std::string f = reinterpret_cast<const char*>(format);
  return f == "TrueType" || f == "CFF";
}

struct Match {
  std::string file, family;
  int index = 0;
  bool bold = false;
};

// Copies the strings out, because those fontconfig returns belong to the pattern and die with it.
// Only a missing file name is a failure; a missing index stays 0 and a missing weight stays
// regular.
bool readMatch(FcPattern* p, Match& m) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return false;
  m.file = reinterpret_cast<const char*>(file);
  int index = 0;
  FcPatternGetInteger(p, FC_INDEX, 0, &index);
  m.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch)
    m.family = reinterpret_cast<const char*>(family);
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
  // Reports the weight actually found, not the one asked for: demibold and heavier count as bold,
  // medium does not.
  m.bold = weight >= FC_WEIGHT_DEMIBOLD;
  return true;
}

// Does the match carry this family among its names (fontconfig answers every query with something)?
bool hasFamily(FcPattern* p, const std::string& family) {
  FcChar8* name = nullptr;
  // A font may list several names, so the index advances until fontconfig has no further value.
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (sameFamily(reinterpret_cast<const char*>(name), family)) return true;
  return false;
}

// The caller owns the returned pattern and must destroy it.
FcPattern* basePattern(bool bold) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  return pat;
}

}  // namespace

// Takes over the caller's FreeType reference, which the destructor releases. Metrics are divided
// by units per em: with 1000 units, ascender 800, descender -200 and height 1200 give ascent 0.8,
// descent 0.2 and line gap 0.2.
FontFace::FontFace(int id, FT_Face face, std::string family, std::string file, bool bold)
    : id_(id), face_(face), family_(std::move(family)), file_(std::move(file)), bold_(bold) {
  // Faces without a unit size get 1000, which keeps the divisions below away from zero.
  upem_ = face_->units_per_EM > 0 ? static_cast<float>(face_->units_per_EM) : 1000.0f;
  float asc = static_cast<float>(face_->ascender), desc = static_cast<float>(-face_->descender);
  float height = static_cast<float>(face_->height);
  // Bit 7 of fsSelection is the font's request to use its typographic metrics in place of the
  // default ones.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      os2 && (os2->fsSelection & (1 << 7))) {
    asc = os2->sTypoAscender;
    desc = -os2->sTypoDescender;
    height = asc + desc + os2->sTypoLineGap;
  }
  if (asc <= 0) asc = upem_ * 0.8f;
  if (desc < 0) desc = 0;
  ascent_ = asc / upem_;
  descent_ = desc / upem_;
  lineGap_ = std::max(0.0f, height / upem_ - ascent_ - descent_);
  // HarfBuzz takes its own reference to the FreeType face, and the font keeps the hb_face alive,
  // so the local handle can be dropped at once.
  hb_face_t* hf = hb_ft_face_create_referenced(face_);
  hb_ = hb_font_create(hf);
  hb_face_destroy(hf);
  int scale = static_cast<int>(upem_);
  hb_font_set_scale(hb_, scale, scale);
}

// Each call drops one reference to the FreeType face, so this must run while the FreeType library
// is still open.
FontFace::~FontFace() {
  hb_font_destroy(hb_);
  FT_Done_Face(face_);
}

bool FontFace::hasGlyph(uint32_t codepoint) const { return FT_Get_Char_Index(face_, codepoint) != 0; }

void FontFace::setPixelSize(int px) {
  if (px == pixelSize_) return;
  // The size is remembered only on success, so a failed request is tried again next time.
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px)) == 0) pixelSize_ = px;
}

FontLibrary& FontLibrary::get() {
  auto& lib = instance();
  if (!lib) lib = std::make_unique<FontLibrary>();
  return *lib;
}

// Face pointers and chain references handed out earlier dangle after this.
void FontLibrary::shutdown() { instance().reset(); }

// An early return leaves the default chains empty, which is what ready() reports as false.
FontLibrary::FontLibrary() {
  if (FT_Init_FreeType(&ft_) != 0) {
    ft_ = nullptr;
    Log::error("fonts: FreeType could not start; texts are not drawn");
    return;
  }
  if (!FcInit()) {
    Log::error("fonts: fontconfig could not start; texts are not drawn");
    return;
  }
  for (int bold = 0; bold < 2; ++bold) {
    // Two family names can resolve to the same opened face, hence the duplicate check before it is
    // added.
    auto& chain = defaultChain_[bold];
    for (const char* family : kFallbackFamilies)
      if (FontFace* f = findFamily(family, bold != 0);
          f && std::find(chain.begin(), chain.end(), f) == chain.end())
        chain.push_back(f);
    if (chain.empty()) {
      // No Noto face: whatever fontconfig calls sans-serif.
      FcPattern* pat = basePattern(bold != 0);
      // No hasFamily() check here: sans-serif is an alias, so the font found will carry another
      // name.
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult res;
      if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
        Match mm;
        if (shapeable(m) && readMatch(m, mm))
          if (FontFace* f = open(mm.file, mm.index, mm.family, mm.bold)) chain.push_back(f);
        FcPatternDestroy(m);
      }
      FcPatternDestroy(pat);
    }
  }
  if (defaultChain_[0].empty())
    Log::error(
        "fonts: no usable font face is installed (scripts/setup-deps installs the Noto fonts); "
        "texts are not drawn");
  else if (!findFamily("Noto Sans", false))
    Log::warning("fonts: Noto Sans is not installed; texts use " + defaultChain_[0][0]->family());
  // Without any bold face, bold text uses the regular chain rather than an empty one.
  if (defaultChain_[1].empty()) defaultChain_[1] = defaultChain_[0];
}

FontLibrary::~FontLibrary() {
  // Faces must be closed before FreeType itself, which would otherwise free them first and leave
  // their destructors with dead handles.
  chains_.clear();
  faces_.clear();
  if (ft_) FT_Done_FreeType(ft_);
}

// The first caller's family and weight stick to the face; later calls for the same file and index
// get that same object.
FontFace* FontLibrary::open(const std::string& file, int index, const std::string& family, bool bold) {
  auto key = std::make_pair(file, index);
  if (auto it = byFile_.find(key); it != byFile_.end()) return it->second;
  FontFace* result = nullptr;
  FT_Face face = nullptr;
  if (ft_ && FT_New_Face(ft_, file.c_str(), index, &face) == 0) {
    if (FT_IS_SCALABLE(face)) {
      // The id is the position in faces_, which only grows while the library lives, so ids stay
      // unique and can serve in glyph cache keys.
      faces_.push_back(std::make_unique<FontFace>(static_cast<int>(faces_.size()), face, family, file, bold));
      result = faces_.back().get();
    } else {
      FT_Done_Face(face);
    }
  }
  if (!result) Log::warning("fonts: cannot open " + file);
  byFile_[key] = result;
  return result;
}

FontFace* FontLibrary::findFamily(const std::string& family, bool bold) {
  auto key = std::make_pair(family, bold);
  if (auto it = byFamily_.find(key); it != byFamily_.end()) return it->second;
  FontFace* found = nullptr;
  if (ft_ && !family.empty()) {
    FcPattern* pat = basePattern(bold);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
      Match mm;
      // Fontconfig returns its nearest font even for an unknown family, so the name is checked
      // before the file is opened.
      if (hasFamily(m, family) && shapeable(m) && readMatch(m, mm))
        found = open(mm.file, mm.index, family, mm.bold);
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
  }
  byFamily_[key] = found;
  return found;
}

// The reference points into a map node or a default chain, so adding other chains does not
// invalidate it.
const std::vector<FontFace*>& FontLibrary::chain(const std::string& family, bool bold) {
  const auto& fallback = defaultChain_[bold ? 1 : 0];
  if (family.empty()) return fallback;
  auto key = std::make_pair(family, bold);
  auto it = chains_.find(key);
  if (it != chains_.end()) return it->second;
  std::vector<FontFace*> c;
  if (FontFace* f = findFamily(family, bold)) {
    c.push_back(f);
  } else if (FontFace* r = findFamily(family, false)) {
    c.push_back(r);
  } else {
    Log::warning("fonts: no face named '" + family + "'; the default face is used");
  }
  for (FontFace* f : fallback)
    if (std::find(c.begin(), c.end(), f) == c.end()) c.push_back(f);
  return chains_[key] = std::move(c);
}

// Returns null only for an empty chain. Control characters and U+FFFD skip the system-wide search
// and settle for the first face.
FontFace* FontLibrary::faceFor(uint32_t cp, const std::vector<FontFace*>& chain) {
  if (chain.empty()) return nullptr;
  for (FontFace* f : chain)
    if (f->hasGlyph(cp)) return f;
  if (cp >= 0x20 && cp != 0xFFFD)
    if (FontFace* f = findForCodepoint(cp, chain[0]->bold())) return f;
  return chain[0];
}

FontFace* FontLibrary::findForCodepoint(uint32_t cp, bool bold) {
  // The weight sits above the 32 character bits: bold U+1F600 gives 0x10001F600.
  uint64_t key = (static_cast<uint64_t>(bold) << 32) | cp;
  if (auto it = codepointFaces_.find(key); it != codepointFaces_.end()) return it->second;
  FontFace* found = nullptr;
  FcPattern* pat = basePattern(bold);
  FcCharSet* cs = FcCharSetCreate();
  FcCharSetAddChar(cs, cp);
  FcPatternAddCharSet(pat, FC_CHARSET, cs);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  // Sorting only ranks fonts by closeness, so each candidate's character set is checked, and the
  // opened face is asked again for a real glyph.
  if (FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res)) {
    for (int i = 0; i < set->nfont && !found; ++i) {
      FcPattern* p = set->fonts[i];
      FcCharSet* have = nullptr;
      if (FcPatternGetCharSet(p, FC_CHARSET, 0, &have) != FcResultMatch || !FcCharSetHasChar(have, cp))
        continue;
      Match mm;
      if (!shapeable(p) || !readMatch(p, mm)) continue;
      if (FontFace* f = open(mm.file, mm.index, mm.family, mm.bold); f && f->hasGlyph(cp)) found = f;
    }
    FcFontSetDestroy(set);
  }
  FcCharSetDestroy(cs);
  FcPatternDestroy(pat);
  codepointFaces_[key] = found;
  return found;
}

}  // namespace tx::gl

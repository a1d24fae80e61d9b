#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/ConfigSheets.h"
#include "game/data/TextTag.h"

class UIWjTextTag;
class UIWjTextInt;

// The language whose ISO 639 code is `code` ("fr"), if the text tables have a column for it.
std::optional<LanguageType> LanguageForCode(std::string_view code);

// The player-facing texts in the chosen language, and the components that show them.
class TextLuangerManager {
 public:
  static inline std::map<TextTag, std::string> LuangeTagDictionary;
  static inline std::map<int, std::string> LuangeIntDictionary;
  static inline std::vector<std::string> aiRacerName;
  static inline std::vector<tx::Ref<UIWjTextTag>> textTag;
  static inline std::vector<tx::Ref<UIWjTextInt>> textInts;
  static constexpr const char* huanhang = "\n";

  // The first fault of the three text tables, naming file, row and column; "" when they are sound.
  // A table that cannot be read, or an interface table without a row for every TextTag, is one the
  // game refuses to start on.
  static std::string CheckTables(tx::ResourceStore& store);
  static void InitDicByLuange(LanguageType lt);
  static void ChangeLuanage(LanguageType lt);
  static std::optional<std::string> GetStringByTag(TextTag tt);
  static std::optional<std::string> GetStringById(int lid);
  // The text, or an empty string (logged) when the table has none: for callers that build notices.
  static std::string TextOrEmpty(TextTag tt);
  static void RegisterTextAndUpdate(UIWjTextTag* item);
  static void RegisterTextAndUpdate(UIWjTextInt* item);
  static void UpdateTextTag(UIWjTextTag* item);
  static void UpdateTextInt(UIWjTextInt* item);
  static void Clear();
};

// Shows one interface text on the text widget of its object.
class UIWjTextTag : public tx::Component {
  TX_COMPONENT(UIWjTextTag)
 public:
  bool startRegister = true;
  TextTag textTag = TextTag::Initial;
  TextTag Tag() const { return textTag; }

  void onStart() override;
};

// Shows one or more data texts, joined by line breaks, on the text widget of its object.
class UIWjTextInt : public tx::Component {
  TX_COMPONENT(UIWjTextInt)
 public:
  std::vector<int> key;
  const std::vector<int>& Key() const { return key; }
  void Init(int k) { key = {k}; }
  void Init(const std::vector<int>& keys) { key = keys; }

  void onStart() override;
};

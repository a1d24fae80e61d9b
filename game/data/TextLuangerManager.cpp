/*
 * Loads the game's texts for one language and puts them on the components that show them.
 * InitDicByLuange fills the shared dictionaries; components register as they start, get their text
 * at once and stay listed, so that ChangeLuanage can refill the dictionaries and update them
 * again. The dictionaries must therefore be filled before the first component registers, or its
 * lookup fails and is logged. CheckTables only reads the tables and leaves the dictionaries alone.
 */
#include "game/data/TextLuangerManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace {

void setWidgetText(tx::Component& c, const std::string& s) {
  if (auto* t = c.getComponent<tx::Text>())
    t->setText(s);
  else
    tx::Log::error(std::string(c.typeName()) + " on '" + c.object().name + "' has no text widget");
}

// A table that fails to load yields no rows, so what the caller cleared beforehand stays empty.
template <class Set, class Fn>
void readTable(Fn&& each) {
  std::string error;
  auto table = LoadConfigTable<Set>(tx::ResourceStore::get(), &error);
  if (!table) return;  // already logged
  for (const auto& row : table->rows()) each(row);
}

}  // namespace

std::optional<LanguageType> LanguageForCode(std::string_view code) {
  // Relies on the language values running from 0 without gaps. The whole code must be equal:
  // "fr-CA" does not find "fr".
  for (int i = 0; i < LanguageTypeCount; ++i)
    if (LanguageCode(static_cast<LanguageType>(i)) == code) return static_cast<LanguageType>(i);
  return std::nullopt;
}

std::string TextLuangerManager::CheckTables(tx::ResourceStore& store) {
  std::string error;
  auto interface = LoadConfigTable<LanguageSheetSerializableSet>(store, &error);
  if (!interface) return error;
  const std::string label = std::string(LanguageSheetSerializableSet::AssetName) + ".json";
  std::vector<bool> covered(TextTagCount, false);
  for (size_t r = 0; r < interface->rows().size(); ++r) {
    int key = interface->rows()[r].languageKey;
    // The range test must come before the flag is set, since indexing the vector checks nothing
    // itself.
    if (key < 0 || key >= TextTagCount)
      return tx::table_detail::located(label, r, "languageKey",
                                       fmt::format("{} is no TextTag (0 to {})", key, TextTagCount - 1));
    covered[key] = true;
  }
  // Runs after all rows are read, as rows may come in any order; the lowest missing tag is
  // reported.
  for (int tag = 0; tag < TextTagCount; ++tag)
    if (!covered[tag])
      return fmt::format("{}: no row for TextTag {} ({}); it needs one row per tag", label, tag,
                         textTagName(static_cast<TextTag>(tag)));
  if (!LoadConfigTable<DynamicLanguageSheetSerializableSet>(store, &error)) return error;
  if (!LoadConfigTable<AiCarNameSheetSerializableSet>(store, &error)) return error;
  return {};
}

void TextLuangerManager::InitDicByLuange(LanguageType lt) {
  // The number may come straight from the settings, so it is checked before any row is asked for
  // its text. The fallback changes only the texts loaded here, not the stored setting.
  if (!LanguageColumnName(lt)) {
    tx::Log::error("language " + std::to_string(static_cast<int>(lt)) + " has no text column; using English");
    lt = LanguageType::English;
  }
  // Without this, entries missing from the new load would keep the old language, and the racer
  // names, which are appended, would pile up with each change.
  aiRacerName = {};
  LuangeTagDictionary = {};
  LuangeIntDictionary = {};
  readTable<LanguageSheetSerializableSet>([&](const LanguageSheet& row) {
    LuangeTagDictionary[static_cast<TextTag>(row.languageKey)] = row.Text(lt);
  });
  readTable<DynamicLanguageSheetSerializableSet>(
      [&](const DynamicLanguageSheet& row) { LuangeIntDictionary[row.languageKey] = row.Text(lt); });
  readTable<AiCarNameSheetSerializableSet>([&](const AiCarNameSheet& row) { aiRacerName.push_back(row.Text(lt)); });
}

void TextLuangerManager::ChangeLuanage(LanguageType lt) {
  // The refill comes first because the updates below read the dictionaries. Refs that have become
  // empty are skipped but stay listed until Clear.
  InitDicByLuange(lt);
  for (auto& t : textTag)
    if (t) UpdateTextTag(t.get());
  for (auto& t : textInts)
    if (t) UpdateTextInt(t.get());
}

std::optional<std::string> TextLuangerManager::GetStringByTag(TextTag tt) {
  auto it = LuangeTagDictionary.find(tt);
  if (it == LuangeTagDictionary.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> TextLuangerManager::GetStringById(int lid) {
  auto it = LuangeIntDictionary.find(lid);
  if (it == LuangeIntDictionary.end()) return std::nullopt;
  return it->second;
}

std::string TextLuangerManager::TextOrEmpty(TextTag tt) {
  if (auto s = GetStringByTag(tt)) return *s;
  tx::Log::error(std::string("no text for tag ") + textTagName(tt));
  return {};
}

void TextLuangerManager::RegisterTextAndUpdate(UIWjTextTag* item) {
  if (!item) return;
  // Listed once however often it registers; a repeated call just refreshes the widget.
  if (std::find(textTag.begin(), textTag.end(), item) == textTag.end()) textTag.emplace_back(item);
  UpdateTextTag(item);
}

void TextLuangerManager::RegisterTextAndUpdate(UIWjTextInt* item) {
  if (!item) return;
  // Init on the component changes only its keys, so calling this again is also a way to show the
  // new ones.
  if (std::find(textInts.begin(), textInts.end(), item) == textInts.end()) textInts.emplace_back(item);
  UpdateTextInt(item);
}

void TextLuangerManager::UpdateTextTag(UIWjTextTag* item) {
  auto text = GetStringByTag(item->Tag());
  if (!text) {
    tx::Log::error(std::string("no text for tag ") + textTagName(item->Tag()) + " on '" + item->object().name + "'");
    return;
  }
  setWidgetText(*item, *text);
}

// All or nothing: one missing id returns before the widget is touched, which keeps its former
// text. The break goes in front of every text but the first, so "A" and "B" become two lines with
// no empty one after them; no keys at all give an empty text.
void TextLuangerManager::UpdateTextInt(UIWjTextInt* item) {
  std::string joined;
  for (size_t i = 0; i < item->Key().size(); ++i) {
    auto text = GetStringById(item->Key()[i]);
    if (!text) {
      tx::Log::error("no text with id " + std::to_string(item->Key()[i]) + " on '" + item->object().name + "'");
      return;
    }
    if (i) joined += huanhang;
    joined += *text;
  }
  setWidgetText(*item, joined);
}

// Forgets the components, not the texts: lookups still work, but a component must register again
// to follow a language change.
void TextLuangerManager::Clear() {
  textTag.clear();
  textInts.clear();
}

void UIWjTextTag::onStart() {
  if (startRegister) TextLuangerManager::RegisterTextAndUpdate(this);
}

void UIWjTextInt::onStart() { TextLuangerManager::RegisterTextAndUpdate(this); }

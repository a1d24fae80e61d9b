/*
 * Forwards typed reads and writes to the preference store and gives some types an encoding of
 * their own. A bool becomes the text true or false, a long becomes a float, and a colour becomes
 * four floats under suffixed keys. A value therefore has to be read with the getter that matches
 * its setter.
 */
#include "game/data/SaveStore.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {
tx::PrefStore& prefs() { return tx::PrefStore::get(); }

std::string suffixed(std::string_view key, const char* suffix) {
  std::string k(key);
  k += suffix;
  return k;
}
}  // namespace

bool SaveStore::HasKey(std::string_view key) { return prefs().hasKey(key); }

void SaveStore::SetString(std::string_view key, std::string_view value) { prefs().setString(key, value); }
std::string SaveStore::GetString(std::string_view key) { return prefs().getString(key); }
std::string SaveStore::GetString(std::string_view key, std::string_view defaultValue) {
  return prefs().getString(key, defaultValue);
}

void SaveStore::SetInt(std::string_view key, int value) { prefs().setInt(key, value); }
int SaveStore::GetInt(std::string_view key) { return prefs().getInt(key); }
int SaveStore::GetInt(std::string_view key, int defaultValue) { return prefs().getInt(key, defaultValue); }

void SaveStore::SetFloat(std::string_view key, float value) { prefs().setFloat(key, value); }
float SaveStore::GetFloat(std::string_view key) { return prefs().getFloat(key); }
float SaveStore::GetFloat(std::string_view key, float defaultValue) {
  return prefs().getFloat(key, defaultValue);
}

void SaveStore::SetLong(std::string_view key, int64_t value) {
  prefs().setFloat(key, static_cast<float>(value));
}

int64_t SaveStore::GetLong(std::string_view key, int64_t defaultValue) {
  float f = prefs().getFloat(key, static_cast<float>(defaultValue));
  // Converting a float outside the long range is undefined; such a value can only come from a
  // float written under this key by other means.
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63
  // The upper test uses >= because 2^63 is one past the largest long, and the lower uses < because
  // -2^63 is itself valid. NaN makes both comparisons false, so it needs its own test.
  if (std::isnan(f) || f >= kLimit || f < -kLimit) {
    tx::Log::warning(fmt::format("saved value \"{}\" ({}) is outside the range of a long number", key, f));
    // NaN lies at neither end, so it gives the default; an infinity is clamped to the end it lies
    // beyond.
    if (std::isnan(f)) return defaultValue;
    return f > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(f);  // truncates toward zero
}

void SaveStore::SetBool(std::string_view key, bool value) {
  prefs().setString(key, value ? "true" : "false");
}
bool SaveStore::GetBool(std::string_view key) { return prefs().getString(key) == "true"; }
bool SaveStore::GetBool(std::string_view key, bool defaultValue) {
  // The default is turned into text as well, so one comparison settles both cases. Stored text
  // other than true, such as 1, reads as false even when the default is true.
  return prefs().getString(key, defaultValue ? "true" : "false") == "true";
}

// Nothing is written under the bare key, so HasKey and DeleteKey need the suffixed keys for a
// colour.
void SaveStore::SetColor(std::string_view key, const tx::Color& co) {
  tx::PrefStore& p = prefs();
  p.setFloat(suffixed(key, STR_COLOR_R), co.r);
  p.setFloat(suffixed(key, STR_COLOR_G), co.g);
  p.setFloat(suffixed(key, STR_COLOR_B), co.b);
  p.setFloat(suffixed(key, STR_COLOR_A), co.a);
}

tx::Color SaveStore::GetColor(std::string_view key, const tx::Color& co) {
  const tx::PrefStore& p = prefs();
  // Each component falls back on its own: if just the alpha key is absent, alpha comes from co and
  // the rest from the store.
  return {p.getFloat(suffixed(key, STR_COLOR_R), co.r), p.getFloat(suffixed(key, STR_COLOR_G), co.g),
          p.getFloat(suffixed(key, STR_COLOR_B), co.b), p.getFloat(suffixed(key, STR_COLOR_A), co.a)};
}

void SaveStore::DeleteKey(std::string_view key) { prefs().deleteKey(key); }
void SaveStore::DeleteAll() { prefs().deleteAll(); }
void SaveStore::Flush() { prefs().save(); }

#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vec.h"

// Typed front over the engine preference store: adds booleans, colours and long numbers, and an
// explicit write to the device. It has no state of its own, so a key written here can be read
// through tx::PrefStore directly (and the other way round) as long as the value type matches.
//
// Encodings:
//   bool   - the string "true" or "false"; reads true only for exactly "true".
//   long   - a float (precision ends at 2^24); read back truncated toward zero.
//   colour - four floats under key + STR_COLOR_R / _G / _B / _A; nothing under the bare key.
class SaveStore {
 public:
  static constexpr const char* STR_COLOR_R = "STR_COLOR_R";
  static constexpr const char* STR_COLOR_G = "STR_COLOR_G";
  static constexpr const char* STR_COLOR_B = "STR_COLOR_B";
  static constexpr const char* STR_COLOR_A = "STR_COLOR_A";

  static bool HasKey(std::string_view key);

  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view defaultValue);

  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key);
  static int GetInt(std::string_view key, int defaultValue);

  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key);
  static float GetFloat(std::string_view key, float defaultValue);

  static void SetLong(std::string_view key, int64_t value);
  static int64_t GetLong(std::string_view key, int64_t defaultValue);

  static void SetBool(std::string_view key, bool value);
  static bool GetBool(std::string_view key);
  static bool GetBool(std::string_view key, bool defaultValue);

  // Written in the order r, g, b, a.
  static void SetColor(std::string_view key, const tx::Color& co);
  // Each component falls back to the same component of `co`.
  static tx::Color GetColor(std::string_view key, const tx::Color& co);

  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the store to the device now.
  static void Flush();

  SaveStore() = delete;
};

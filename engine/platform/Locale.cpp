/*
 * Derives a language code from the locale environment variables, read through a lookup the caller
 * can replace.
 */
#include "engine/platform/Locale.h"

#include <cstdlib>
#include <string_view>

namespace tx {

const char* systemEnv(const char* name) { return std::getenv(name); }

std::string desktopLanguage(const EnvLookup& env) {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = env(name);
    // An empty value counts as unset, and the first non-empty one decides alone: LC_ALL=C with
    // LANG=fr_FR gives an empty result, not fr.
    if (value && value[0]) {
      locale = value;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]
  std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  // Two or three letters name a language; "C" and "POSIX" do not.
  if (language.size() < 2 || language.size() > 3) return {};
  std::string code;
  for (char c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return {};
    code += c;
  }
  return code;
}

}  // namespace tx

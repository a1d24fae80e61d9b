// The desktop's message language, read from the locale variables.
#include "engine/platform/Locale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string languageOf(const std::map<std::string, std::string>& vars) {
  return tx::desktopLanguage([&](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  });
}

TEST(DesktopLanguage, FirstSetVariableWinsInPosixOrder) {
  struct Case {
    std::map<std::string, std::string> vars;
    const char* language;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "fr_FR.UTF-8"}}, "fr"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "ja_JP"}, {"LC_ALL", "ko_KR.UTF-8"}}, "ko"},
      // An empty variable counts as unset.
      {{{"LANG", "es_ES.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}}, "es"},
      // A locale without a language says nothing, even over a variable further down.
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "pt_BR"}}, "pt"},
      {{{"LANG", "ZH_cn.GB18030"}}, "zh"},
      {{{"LANG", "ar"}}, "ar"},
      {{{"LANG", "sr_RS@latin"}}, "sr"},
      {{{"LANG", "fil_PH.UTF-8"}}, "fil"},
      {{{"LANG", "en-US"}}, ""},
      {{{"LANG", "/usr/share/locale/x"}}, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.vars) shown += k + "=" + v + " ";
    EXPECT_EQ(languageOf(c.vars), c.language) << shown;
  }
}

}  // namespace

#pragma once
#include <functional>
#include <string>

namespace tx {

// Reads one environment variable: its value, or null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The process environment.
const char* systemEnv(const char* name);

// The language the desktop shows its messages in, as a lower-case ISO 639 code: "fr" for
// "fr_FR.UTF-8", "pt" for "pt_BR". The locale is the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty, in the order POSIX gives them precedence. Empty for the "C" and "POSIX"
// locales, a value that names no language, or when none is set.
std::string desktopLanguage(const EnvLookup& env = systemEnv);

}  // namespace tx

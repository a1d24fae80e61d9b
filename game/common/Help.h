#pragma once
#include <string>

// Race time texts.
class Help {
 public:
  // "mm:ss.hh" from whole hundredths of `elapsed` (cut, not rounded): 83.456 gives "01:23.45".
  static std::string FormatSeconds(float elapsed);
  static int Minutes(float elapsed);
  static int Seconds(float elapsed);
  static int Hundredths(float elapsed);
};

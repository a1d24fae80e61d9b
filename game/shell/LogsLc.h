#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

// On-screen trace text (the ad-consent code writes here) and the component that draws it.
class LogsLc : public tx::Component {
  TX_COMPONENT(LogsLc)
 public:
  static inline std::string logstr;
  static inline tx::Rect rect;

  static void Log(const std::string& str) { logstr += str + "\r\n"; }

  void onCreate() override;
  void onInterfacePass() override;
};

#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"

// The inbound half of the bridge: the Android side addresses its reward confirmations to this
// component's object by name. The first receiver survives scene loads; a copy that comes with a
// later load of the same scene removes itself.
class ReciveAndroidMsgUtil : public tx::Component, public tx::MessageReceiver {
  TX_COMPONENT(ReciveAndroidMsgUtil)
 public:
  // The scene object the Android side sends to, and the method it names.
  static constexpr const char* ObjectName = "AndroidMsgReceiver";
  static constexpr const char* MethodName = "GetAndroidMsg";

  static inline tx::Ref<ReciveAndroidMsgUtil> instance;
  // The scene in which the last receiver started.
  static inline std::string mark;

  // Forgets the receiver, as a fresh start of the application would.
  static void Reset();

  void onCreate() override;
  bool receiveMessage(const std::string& method, const std::string& message) override;

  // Runs the reward callback registered on the current sender for `str`.
  void GetAndroidMsg(const std::string& str);
};

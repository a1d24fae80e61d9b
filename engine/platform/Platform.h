#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace tx {

// The longest inbound message (in bytes) the platform hands to the game; longer ones are refused.
inline constexpr size_t kMaxInboundMessage = 4096;

// A component that takes named messages from outside the game (the Android side, the automation
// script). Returns true when it has a method of that name.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  virtual bool receiveMessage(const std::string& method, const std::string& message) = 0;
};

// An object created on the Android side; id 0 is none.
struct JavaObject {
  uint64_t id = 0;
  std::string className;
  explicit operator bool() const { return id != 0; }
};

// The value of a static field of an Android-side class.
using FieldValue = std::variant<bool, int64_t, double, std::string>;

// The outcome of a call into the Android side: a value, or the text of what went wrong.
template <class T>
struct PeerResult {
  std::optional<T> value;
  std::string error;

  static PeerResult ok(T v) { return PeerResult{std::move(v), {}}; }
  static PeerResult fail(std::string why) {
    return PeerResult{std::nullopt, why.empty() ? std::string("failed") : std::move(why)};
  }
  explicit operator bool() const { return value.has_value(); }
};
using PeerStatus = PeerResult<bool>;

// An Android intent: what the game asks the device to show (a store page, the share sheet).
struct Intent {
  static constexpr const char* ACTION_VIEW = "android.intent.action.VIEW";
  static constexpr const char* ACTION_SEND = "android.intent.action.SEND";
  static constexpr const char* ACTION_CHOOSER = "android.intent.action.CHOOSER";
  static constexpr const char* EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
  static constexpr const char* EXTRA_TEXT = "android.intent.extra.TEXT";
  static constexpr const char* EXTRA_TITLE = "android.intent.extra.TITLE";
  static constexpr int FLAG_ACTIVITY_NEW_TASK = 0x10000000;

  std::string action;
  std::string data;     // an address
  std::string type;     // a MIME type
  std::string package;  // restricts the intent to one application
  std::map<std::string, std::string> extras;
  int flags = 0;
  std::shared_ptr<const Intent> target;  // what a chooser wraps

  static Intent createChooser(Intent target, std::string title);
  nlohmann::json toJson() const;
};

// The Android side as the game sees it. The desktop peer stands in for it on this machine, the
// scripted peer in tests; a real Android build implements the same calls.
class PlatformPeer {
 public:
  virtual ~PlatformPeer() = default;

  // A new object of a named Android-side class, created with no arguments.
  virtual PeerResult<JavaObject> createObject(const std::string& className) = 0;
  // Calls a method of that object with one string.
  virtual PeerStatus callMethod(const JavaObject& object, const std::string& method, const std::string& argument) = 0;
  virtual PeerResult<FieldValue> getStaticField(const std::string& className, const std::string& field) = 0;
  // Whether the package manager has a launch intent for the package (the application is installed).
  virtual PeerResult<bool> hasLaunchIntent(const std::string& packageName) = 0;
  // Starts the intent from the current activity.
  virtual PeerStatus startActivity(const Intent& intent) = 0;
  // Opens an address with the system's opener.
  virtual PeerStatus openURL(const std::string& url) = 0;
  // Once a frame, before inbound messages are handed out, with the real time since start-up.
  virtual void update(double /*realNow*/) {}
};

// The process-wide link to the Android side: the peer, the queue of inbound messages (handed to
// the named scene object's receivers at the start of the next frame) and the sink that reports
// outbound traffic as events.
class Platform : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Platform; }
  // One event: a kind and its fields (the app writes them as JSON lines).
  using EventSink = std::function<void(const std::string& kind, const nlohmann::json& fields)>;

  static Platform& get();

  Platform();
  ~Platform() override;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Back to the start state: the default desktop peer, nothing queued, events to standard output.
  void reset();

  void setPeer(std::unique_ptr<PlatformPeer> peer);
  // The peer in use; also joins the running engine's frame.
  PlatformPeer& peer();
  template <class T>
  T* peerAs() {
    return dynamic_cast<T*>(&peer());
  }

  // Queues a message for the method `method` of the scene object named `objectName`; it is handed
  // out at the start of the next frame, on the main thread. Safe to call from any thread. Refused
  // (logged, false) when the message is longer than kMaxInboundMessage or a name is empty or long.
  bool deliver(const std::string& objectName, const std::string& method, const std::string& message);
  size_t pendingCount() const;

  void setEventSink(EventSink sink);
  void emit(const std::string& kind, const nlohmann::json& fields);

  // Joins the running engine's frame (idempotent; every peer() call does it).
  void attach();

  void beginFrame() override;

 private:
  struct Inbound {
    std::string object;
    std::string method;
    std::string message;
  };
  void handOut(const Inbound& m);

  std::unique_ptr<PlatformPeer> peer_;
  mutable std::mutex inboxLock_;
  std::vector<Inbound> inbox_;
  EventSink sink_;
  std::thread::id mainThread_;
};

// Writes one event as a JSON line ({"event": kind, "frame": n, ...fields}) to standard output.
void writeEventLine(const std::string& kind, const nlohmann::json& fields);

}  // namespace tx

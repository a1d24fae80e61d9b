#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Platform.h"

namespace tx {

// The Android side for tests: records every call, creates objects of any class unless told to
// fail, answers static-field reads and package queries from what the test set, and sends messages
// back to the game when the test says so.
class ScriptedPeer : public PlatformPeer {
 public:
  struct Call {
    std::string kind;       // "create", "call", "static", "package", "activity", "open"
    std::string className;  // create, call, static
    std::string name;       // method, field or package
    std::string argument;   // the string argument of a call; the address of an open
    Intent intent;          // activity
  };

  std::vector<Call> calls;

  // Object creation fails for these classes (or for every class).
  std::set<std::string> failingClasses;
  bool failAllCreates = false;
  // Calls of these methods fail with this text.
  std::map<std::string, std::string> failingMethods;
  // Installed applications; a non-empty text makes every package query fail with it.
  std::set<std::string> installed;
  std::string packageQueryError;
  std::string activityError;
  std::string openError;

  void setStatic(const std::string& className, const std::string& field, FieldValue value) {
    statics_[{className, field}] = std::move(value);
  }
  // The arguments of every call of `method`, in order.
  std::vector<std::string> arguments(const std::string& method) const;
  // The messages sent through the helper's "invoke".
  std::vector<std::string> messages() const { return arguments("invoke"); }
  std::vector<Call> callsOf(const std::string& kind) const;
  void clearCalls() { calls.clear(); }

  // Sends a message to the game as the Android side would; it arrives at the next frame.
  bool reply(const std::string& objectName, const std::string& method, const std::string& message) {
    return Platform::get().deliver(objectName, method, message);
  }

  PeerResult<JavaObject> createObject(const std::string& className) override;
  PeerStatus callMethod(const JavaObject& object, const std::string& method, const std::string& argument) override;
  PeerResult<FieldValue> getStaticField(const std::string& className, const std::string& field) override;
  PeerResult<bool> hasLaunchIntent(const std::string& packageName) override;
  PeerStatus startActivity(const Intent& intent) override;
  PeerStatus openURL(const std::string& url) override;

 private:
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::string> objects_;
  std::map<std::pair<std::string, std::string>, FieldValue> statics_;
};

}  // namespace tx

/*
 * Plays the Android side from what a test has set. An incoming call is first appended to `calls`,
 * even one that then fails, and only afterwards answered from the failure settings, the installed
 * set or the stored statics. Objects exist merely as ids mapped to class names, so a method call
 * is checked against the ids that object creation gave out. The query helpers read the same record
 * back in call order.
 */
#include "engine/platform/ScriptedPeer.h"

namespace tx {

std::vector<std::string> ScriptedPeer::arguments(const std::string& method) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.kind == "call" && c.name == method) out.push_back(c.argument);
  return out;
}

std::vector<ScriptedPeer::Call> ScriptedPeer::callsOf(const std::string& kind) const {
  std::vector<Call> out;
  for (const auto& c : calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

PeerResult<JavaObject> ScriptedPeer::createObject(const std::string& className) {
  calls.push_back({"create", className, {}, {}, {}});
  if (failAllCreates || failingClasses.count(className))
    return PeerResult<JavaObject>::fail("java.lang.ClassNotFoundException: " + className);
  // Ids start at 1 because 0 means no object. A failed creation returns before this and uses none
  // up.
  JavaObject obj{nextId_++, className};
  objects_[obj.id] = className;
  return PeerResult<JavaObject>::ok(obj);
}

PeerStatus ScriptedPeer::callMethod(const JavaObject& object, const std::string& method, const std::string& argument) {
  auto it = objects_.find(object.id);
  // The class recorded is the one stored under the id, not the caller's `className`; an unknown id
  // is recorded with an empty class.
  calls.push_back({"call", it == objects_.end() ? std::string() : it->second, method, argument, {}});
  if (it == objects_.end()) return PeerStatus::fail("java.lang.NullPointerException: no such object");
  if (auto f = failingMethods.find(method); f != failingMethods.end()) return PeerStatus::fail(f->second);
  return PeerStatus::ok(true);
}

PeerResult<FieldValue> ScriptedPeer::getStaticField(const std::string& className, const std::string& field) {
  calls.push_back({"static", className, field, {}, {}});
  auto it = statics_.find({className, field});
  if (it == statics_.end()) return PeerResult<FieldValue>::fail("java.lang.NoSuchFieldError: " + field);
  return PeerResult<FieldValue>::ok(it->second);
}

PeerResult<bool> ScriptedPeer::hasLaunchIntent(const std::string& packageName) {
  calls.push_back({"package", {}, packageName, {}, {}});
  if (!packageQueryError.empty()) return PeerResult<bool>::fail(packageQueryError);
  // A missing package is a successful answer holding false, so callers must look at `value`, not
  // just at the result's own bool.
  return PeerResult<bool>::ok(installed.count(packageName) > 0);
}

PeerStatus ScriptedPeer::startActivity(const Intent& intent) {
  calls.push_back({"activity", {}, intent.action, {}, intent});
  if (!activityError.empty()) return PeerStatus::fail(activityError);
  return PeerStatus::ok(true);
}

PeerStatus ScriptedPeer::openURL(const std::string& url) {
  calls.push_back({"open", {}, {}, url, {}});
  if (!openError.empty()) return PeerStatus::fail(openError);
  return PeerStatus::ok(true);
}

}  // namespace tx

/*
 * Answers Android-style calls on a desktop from a little state of its own and reports them through
 * Platform::emit. Work that takes time is stored as a due time on the engine's real-time clock,
 * and update() finishes it once that time has come. A reward request thus goes from callMethod to
 * invokeHelper to replies_, and update() later passes it to Platform::deliver. Processes started
 * by the opener are tracked for the whole program, not per peer.
 */
#include "engine/platform/DesktopPeer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Address.h"

extern char** environ;

namespace tx {

namespace {

std::vector<pid_t> g_children;

// WNOHANG makes waitpid return 0 for a child still running, which stays in the list. ECHILD means
// there is nothing left to wait for, so that pid is dropped too instead of being tried again on
// every update.
void reapChildren() {
  std::erase_if(g_children, [](pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

double now() { return engine().clock().realtimeSinceStartup; }

}  // namespace

DesktopPeer::Opener DesktopPeer::systemOpener() {
  return [](const std::vector<std::string>& argv, std::string& error) {
    reapChildren();
    if (argv.empty()) {
      error = "nothing to run";
      return false;
    }
    // posix_spawnp wants a null-terminated array of mutable char pointers. These point into argv's
    // strings, which outlive the call.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // The error comes back as the return value, not in errno.
    if (rc != 0) {
      error = argv[0] + ": " + std::strerror(rc);
      return false;
    }
    g_children.push_back(pid);
    return true;
  };
}

PeerResult<JavaObject> DesktopPeer::createObject(const std::string& className) {
  if (className != HelperClass && className != ConsentClass)
    return PeerResult<JavaObject>::fail("java.lang.ClassNotFoundException: " + className);
  JavaObject obj{nextId_++, className};
  objects_[obj.id] = className;
  return PeerResult<JavaObject>::ok(obj);
}

PeerStatus DesktopPeer::callMethod(const JavaObject& object, const std::string& method, const std::string& argument) {
  auto it = objects_.find(object.id);
  if (!object || it == objects_.end()) return PeerStatus::fail("java.lang.NullPointerException: no such object");
  const std::string& cls = it->second;
  if (cls == HelperClass && method == "invoke") {
    Platform::get().emit("android", {{"class", cls}, {"method", method}, {"message", argument}});
    return invokeHelper(argument);
  }
  if (cls == ConsentClass && method == "checkConsentStatus") {
    Platform::get().emit("android", {{"class", cls}, {"method", method}, {"message", argument}});
    // A new check hides the previous result until it ends, and a second call while one runs
    // restarts the wait: called at 10 s with consentSeconds 1, it is due at 11 s.
    consentUpdated_ = false;
    consentDue_ = now() + std::max(0.0f, config_.consentSeconds);
    return PeerStatus::ok(true);
  }
  return PeerStatus::fail("java.lang.NoSuchMethodError: " + cls + "." + method);
}

PeerStatus DesktopPeer::invokeHelper(const std::string& message) {
  if (!message.starts_with("Reward")) return PeerStatus::ok(true);
  // The advert confirms with the request's own key; a bare "Reward" asks for the default reward,
  // which is confirmed with an empty message.
  Platform::get().emit("advert", {{"message", message},
                                  {"seconds", config_.adSeconds},
                                  {"rewarded", !config_.adDecline}});
  // "RewardCoins" would be queued as it stands, "Reward" as an empty message. With adDecline
  // nothing is queued, yet the call still succeeds, so the game gets no reply.
  if (!config_.adDecline)
    replies_.push_back({now() + std::max(0.0f, config_.adSeconds), message == "Reward" ? std::string() : message});
  return PeerStatus::ok(true);
}

PeerResult<FieldValue> DesktopPeer::getStaticField(const std::string& className, const std::string& field) {
  if (className != ConsentClass) {
    if (className == HelperClass) return PeerResult<FieldValue>::fail("java.lang.NoSuchFieldError: " + field);
    return PeerResult<FieldValue>::fail("java.lang.ClassNotFoundException: " + className);
  }
  if (field == "bConsentUpdated") return PeerResult<FieldValue>::ok(consentUpdated_);
  // Keeps the answer of the last finished check, so it is current only while bConsentUpdated is
  // true.
  if (field == "isLocationInEea") return PeerResult<FieldValue>::ok(locationInEea_);
  return PeerResult<FieldValue>::fail("java.lang.NoSuchFieldError: " + field);
}

PeerResult<bool> DesktopPeer::hasLaunchIntent(const std::string&) {
  // No store or other application is installed on a desktop.
  return PeerResult<bool>::ok(false);
}

PeerStatus DesktopPeer::startActivity(const Intent& intent) {
  Platform::get().emit("intent", intent.toJson());
  const Intent* shown = &intent;
  std::string title;
  // A chooser is unwrapped one level, and the checks below look at the intent inside. Without a
  // target the chooser itself falls through to the failure at the end.
  if (intent.action == Intent::ACTION_CHOOSER && intent.target) {
    auto t = intent.extras.find(Intent::EXTRA_TITLE);
    if (t != intent.extras.end()) title = t->second;
    shown = intent.target.get();
  }
  if (shown->action == Intent::ACTION_SEND) {
    auto field = [&](const char* key) {
      auto it = shown->extras.find(key);
      return it == shown->extras.end() ? std::string() : it->second;
    };
    Platform::get().emit("share",
                         {{"title", title}, {"subject", field(Intent::EXTRA_SUBJECT)}, {"text", field(Intent::EXTRA_TEXT)}});
    return PeerStatus::ok(true);
  }
  // A view intent aimed at a named package fails below, in line with hasLaunchIntent reporting no
  // installed application.
  if (shown->action == Intent::ACTION_VIEW && shown->package.empty()) return openURL(shown->data);
  return PeerStatus::fail("android.content.ActivityNotFoundException: No Activity found to handle Intent { act=" +
                          shown->action + (shown->package.empty() ? "" : " pkg=" + shown->package) + " }");
}

PeerStatus DesktopPeer::openURL(const std::string& url) {
  std::string why;
  if (!isOpenableAddress(url, &why)) {
    Platform::get().emit("open", {{"url", url}, {"opened", false}, {"reason", why}});
    return PeerStatus::fail("address refused: " + why);
  }
  // Without an opener the address counts as handled: the event says opened is false, but the
  // caller gets success.
  if (!config_.opener) {
    Platform::get().emit("open", {{"url", url}, {"opened", false}, {"reason", "no opener on this run"}});
    return PeerStatus::ok(true);
  }
  std::string error;
  bool opened = config_.opener({"xdg-open", url}, error);
  nlohmann::json fields = {{"url", url}, {"opened", opened}};
  if (!opened) fields["reason"] = error;
  Platform::get().emit("open", fields);
  if (!opened) return PeerStatus::fail(error);
  return PeerStatus::ok(true);
}

void DesktopPeer::update(double realNow) {
  reapChildren();
  // The 1e-9 tolerance keeps rounding from pushing a due time into the next frame.
  if (consentDue_ >= 0 && realNow + 1e-9 >= consentDue_) {
    consentDue_ = -1;
    consentUpdated_ = true;
    locationInEea_ = config_.eea;
    Platform::get().emit("consent", {{"isLocationInEea", locationInEea_}});
  }
  // Replies go out in the order their adverts end (requests of equal length keep their order).
  std::vector<Reply> due;
  for (auto it = replies_.begin(); it != replies_.end();) {
    if (realNow + 1e-9 >= it->due) {
      due.push_back(std::move(*it));
      it = replies_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Reply& a, const Reply& b) { return a.due < b.due; });
  for (const Reply& r : due) {
    // The reply has already left replies_, so without a receiver it is dropped with a warning, not
    // tried again.
    if (config_.receiverObject.empty()) {
      Log::warning("simulated advert ended, but no receiver is configured for its reply");
      continue;
    }
    Platform::get().emit("android-reply",
                         {{"object", config_.receiverObject}, {"method", config_.receiverMethod}, {"message", r.message}});
    // This only queues the message. Platform::beginFrame calls update() before it takes the inbox,
    // so the reply is handed out in the same frame.
    Platform::get().deliver(config_.receiverObject, config_.receiverMethod, r.message);
  }
}

}  // namespace tx

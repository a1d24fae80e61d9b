#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace tx {

// Stands in for the Android side on a desktop. It knows the game's helper class and the advertising
// consent checker, reports every outbound call as an event, plays a simulated advertisement for
// each reward request and then sends the request's key back to the game's receiver, has no store
// application installed, prints the share sheet's text as an event and opens store addresses with
// the system opener (never through a shell).
class DesktopPeer : public PlatformPeer {
 public:
  static constexpr const char* HelperClass = "com.android.boot.faker.AndroidHelper";
  static constexpr const char* ConsentClass = "com.admob.eu.consent.AdMobEUConsent";

  // Runs a program given as an argument vector; false with the reason when it cannot start.
  using Opener = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;

  struct Config {
    float adSeconds = 0.0f;     // length of a simulated advertisement, in real seconds
    bool adDecline = false;     // advertisements never reward
    bool eea = false;           // the consent check's answer: located in the European Economic Area
    float consentSeconds = 1.0f;  // how long the consent check takes
    // Where reward replies go (the game's receiver object and its method).
    std::string receiverObject;
    std::string receiverMethod = "GetAndroidMsg";
    // Empty: addresses are reported but nothing is launched.
    Opener opener;
  };

  DesktopPeer() = default;
  explicit DesktopPeer(Config config) : config_(std::move(config)) {}

  // Starts `xdg-open <address>` with posix_spawnp; children are reaped as they end.
  static Opener systemOpener();

  const Config& config() const { return config_; }

  PeerResult<JavaObject> createObject(const std::string& className) override;
  PeerStatus callMethod(const JavaObject& object, const std::string& method, const std::string& argument) override;
  PeerResult<FieldValue> getStaticField(const std::string& className, const std::string& field) override;
  PeerResult<bool> hasLaunchIntent(const std::string& packageName) override;
  PeerStatus startActivity(const Intent& intent) override;
  PeerStatus openURL(const std::string& url) override;
  void update(double realNow) override;

  size_t pendingReplies() const { return replies_.size(); }

 private:
  struct Reply {
    double due;
    std::string message;
  };

  PeerStatus invokeHelper(const std::string& message);

  Config config_;
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::string> objects_;  // id -> class
  std::vector<Reply> replies_;
  // The consent checker's static fields.
  bool consentUpdated_ = false;
  bool locationInEea_ = false;
  double consentDue_ = -1.0;  // < 0: no check running
};

}  // namespace tx

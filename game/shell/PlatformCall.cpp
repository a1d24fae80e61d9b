/*
 * Opens store pages and the share sheet through the platform peer. Both the rating and the
 * download call end in OpenGooglePlay, which checks the package name, builds the store link and
 * picks a way to open it. Failures are logged and not passed on to the caller.
 */
#include "game/shell/PlatformCall.h"

#include "engine/core/Log.h"
#include "engine/platform/Address.h"
#include "engine/platform/Platform.h"
#include "game/shell/GameLc.h"

std::string PlatformCall::StoreLink(const std::string& pName) { return "market://details?id=" + pName; }

std::string PlatformCall::WebLink(const std::string& pName) {
  return "https://play.google.com/store/apps/details?id=" + pName;
}

// False covers three cases: a malformed name, a failed query and a package without a launch
// intent. Only the first two are logged.
bool PlatformCall::ChecakPacakge(const std::string& pName) {
  if (!tx::isPackageName(pName)) {
    tx::Log::error("exception: '" + pName + "' is not a package name");
    return false;
  }
  auto r = tx::Platform::get().peer().hasLaunchIntent(pName);
  if (!r) {
    tx::Log::error("exception" + r.error);
    return false;
  }
  return *r.value;
}

void PlatformCall::OpenGooglePlay(const std::string& pName) {
  // Store addresses are only ever built from checked package names.
  if (!tx::isPackageName(pName)) {
    tx::Log::error("store page not opened: '" + pName + "' is not a package name");
    return;
  }
  const std::string link = StoreLink(pName);
  auto& peer = tx::Platform::get().peer();
  // With the store application present, the link goes to it directly; otherwise the system decides
  // who opens the same market link.
  if (ChecakPacakge(storePackage)) {
    tx::Intent view;
    view.action = tx::Intent::ACTION_VIEW;
    view.data = link;
    // Ties the intent to the store application, so no other handler of market links can answer it.
    // If the start fails, the error is logged and openURL is not tried.
    view.package = storePackage;
    auto r = peer.startActivity(view);
    if (!r) tx::Log::error("store page of " + pName + " not shown: " + r.error);
    return;
  }
  auto r = peer.openURL(link);
  if (!r) tx::Log::error("store page of " + pName + " not opened: " + r.error);
}

void PlatformCall::RateGame() { OpenGooglePlay(GameLc::packageName); }

void PlatformCall::OpenDownload(const std::string& pName) { OpenGooglePlay(pName); }

void PlatformCall::ShareOther() {
  if (!tx::isPackageName(GameLc::packageName)) {
    tx::Log::error("share sheet not opened: '" + GameLc::packageName + "' is not a package name");
    return;
  }
  tx::Intent send;
  send.action = tx::Intent::ACTION_SEND;
  send.type = "text/plain";
  send.extras[tx::Intent::EXTRA_SUBJECT] = productName;
  send.extras[tx::Intent::EXTRA_TEXT] =
      std::string(productName) + " Great Game. Download Url " + WebLink(GameLc::packageName);
  send.flags |= tx::Intent::FLAG_ACTIVITY_NEW_TASK;
  // The chooser wraps the finished send intent, so the player picks the receiving application.
  auto r = tx::Platform::get().peer().startActivity(tx::Intent::createChooser(std::move(send), "Share Games"));
  if (!r) tx::Log::error("share sheet not opened: " + r.error);
}

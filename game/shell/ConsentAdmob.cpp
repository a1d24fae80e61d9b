/*
 * Settles whether the player must be asked for consent. On enabling, the saved flags pick one of
 * three paths: inside the area, where the dialog opens if no choice is saved; outside it, where
 * nothing more happens; or unknown, where the Java checker is started and CheckIsLocationInEea
 * polls its static fields. The presence of a key matters as much as its value, because a saved
 * "false" is an answer too. The setters change the static field and the saved flag together.
 */
#include "game/shell/ConsentAdmob.h"

#include "engine/core/Log.h"
#include "game/data/SaveStore.h"
#include "game/shell/ConsentUI.h"
#include "game/shell/LogsLc.h"

namespace {

void trace(const std::string& line) {
  LogsLc::Log(line);
  tx::Log::info(line);
}

const char* boolText(bool b) { return b ? "True" : "False"; }

// Any stored text other than exactly "false" counts as true.
bool readFlag(const char* key) { return SaveStore::GetString(key, "false") != "false"; }

void storeFlag(const char* key, bool b) {
  SaveStore::SetString(key, b ? "true" : "false");
  SaveStore::Flush();
}

// An empty result means the field could not be read as a boolean. Callers give up on that, whereas
// false from bConsentUpdated means keep waiting.
std::optional<bool> readStaticBool(const char* field) {
  auto r = tx::Platform::get().peer().getStaticField(ConsentAdmob::ConsentClass, field);
  if (!r) {
    tx::Log::warning(std::string("consent check: ") + field + " cannot be read: " + r.error);
    return std::nullopt;
  }
  if (const bool* b = std::get_if<bool>(&*r.value)) return *b;
  tx::Log::warning(std::string("consent check: ") + field + " is not a boolean");
  return std::nullopt;
}

// Both callers pass false, so the dialog opens without its close button.
void showDialog(bool withClose) {
  if (!ConsentUI::consentUI) {
    tx::Log::warning("consent dialog not shown: there is none in the scene");
    return;
  }
  ConsentUI::consentUI->ShowConsent(true, withClose);
}

}  // namespace

void ConsentAdmob::setIsLocationInEea(bool b) {
  isLocationInEea = b;
  storeFlag(isLocationInEeaStr, b);
}

void ConsentAdmob::setIsShowNonPersonalizedAdRequests(bool b) {
  trace(std::string("setIsShowNonPersonalizedAdRequests:") + boolText(b));
  isShowNonPersonalizedAdRequests = b;
  storeFlag(isShowNonPersonalizedAdRequestsStr, b);
}

// The saved flags stay, so the next onEnable reads them back.
void ConsentAdmob::Reset() {
  consentAdmob = nullptr;
  isLocationInEea = false;
  isShowNonPersonalizedAdRequests = false;
  adMobEUConsent.reset();
}

void ConsentAdmob::onEnable() {
  consentAdmob = this;
  isLocationInEea = readFlag(isLocationInEeaStr);
  isShowNonPersonalizedAdRequests = readFlag(isShowNonPersonalizedAdRequestsStr);

  if (isLocationInEea) {
    trace("Location In Eea");
    if (SaveStore::HasKey(isShowNonPersonalizedAdRequestsStr)) return;
    trace("Location In Eea NO Set");
    // Rewrites the flag as plain "true", since readFlag also accepts other texts as true.
    setIsLocationInEea(true);
    showDialog(false);
    return;
  }
  if (SaveStore::HasKey(isLocationInEeaStr)) {
    trace("No Location In Eea");
    return;
  }

  // The location was never determined: ask the consent checker.
  trace("No Where");
  auto& peer = tx::Platform::get().peer();
  auto created = peer.createObject(ConsentClass);
  if (!created) {
    tx::Log::warning(std::string("consent check not started: ") + created.error);
    return;
  }
  adMobEUConsent = *created.value;
  if (publisherId == GameSettings::PlaceholderPublisherId)
    tx::Log::warning("consent check uses the placeholder publisher id; set GameSettings::publisherId");
  auto called = peer.callMethod(*adMobEUConsent, "checkConsentStatus", publisherId);
  if (!called) {
    tx::Log::warning(std::string("consent check not started: ") + called.error);
    return;
  }
  startRoutine(CheckIsLocationInEea(), "CheckIsLocationInEea");
}

// A failed read ends the routine with nothing saved, so the location stays unknown and a later
// onEnable asks again.
tx::Routine ConsentAdmob::CheckIsLocationInEea() {
  std::optional<bool> updated = readStaticBool("bConsentUpdated");
  if (!updated) co_return;
  trace(std::string("bConsentUpdated:") + boolText(*updated));
  // There is no limit on the number of polls; the loop ends when the checker reports an update or
  // a read fails.
  while (!*updated) {
    co_await tx::realSeconds(PollSeconds);
    updated = readStaticBool("bConsentUpdated");
    if (!updated) co_return;
  }
  std::optional<bool> inEea = readStaticBool("isLocationInEea");
  if (!inEea) co_return;
  trace(std::string("isLocationInEea:") + boolText(*inEea));
  // Must precede the test below, which reads the static field set here.
  setIsLocationInEea(*inEea);
  if (isLocationInEea && !SaveStore::HasKey(isShowNonPersonalizedAdRequestsStr)) {
    trace("ShowConsent");
    showDialog(false);
  }
}

// Ad consent: the location check through the consent checker, the stored answers and the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Button.h"
#include "game/data/SaveStore.h"
#include "game/shell/GameManager.h"
#include "tests/game/shell/bridge_support.h"

namespace {

// The Java class whose creation and static fields make up the consent check. The scripted peer is
// set up and queried under this name.
const char* kCls = ConsentAdmob::ConsentClass;

// Works on a real preference file rather than one in memory, so that a test can start the
// application a second time and see what the first start stored.
class ConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in different processes
    // off each other's file.
    path_ = std::filesystem::temp_directory_path() /
            ("tarvix-consent-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    std::filesystem::remove(path_);
    startApp();
  }
  void TearDown() override {
    bridgetest::freshStart();
    tx::Engine::reset();
    // The store is closed before its file is removed.
    tx::PrefStore::close();
    std::filesystem::remove(path_);
  }

  // A new start of the application on the same preference file, with a new consent checker.
  void startApp() {
    // The engine, the bridge state and the peer are all new, and only the preference file carries
    // over. The new peer has no recorded calls and no answers, so a second start that talks to the
    // checker shows up at once.
    tx::Engine::reset();
    tx::PrefStore::open(path_.string());
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    tx::engine().registerScene("Garage", [](tx::Scene& s) {
      tx::SceneObject* ui = s.createObject("ConsentUI");
      tx::SceneObject* dialog = ui->createChild("Dialog");
      tx::SceneObject* close = dialog->createChild("Close");
      // The dialog starts hidden, so seeing it later means the consent code opened it.
      dialog->setActive(false);
      auto* c = ui->addComponent<ConsentUI>();
      c->consentObj = dialog;
      c->closeObj = close;
      c->btnNo = dialog->createChild("No")->addComponent<tx::Button>();
      c->btnYes = dialog->createChild("Yes")->addComponent<tx::Button>();
      c->btnClose = close->addComponent<tx::Button>();
      s.createObject("Consent")->addComponent<ConsentAdmob>()->publisherId = "pub-3940256099942544";
    });
  }
  // Sets the two static fields the check reads: whether the checker has finished, and what it
  // found.
  void checkerAnswers(bool done, bool inEea) {
    peer->setStatic(kCls, "bConsentUpdated", done);
    peer->setStatic(kCls, "isLocationInEea", inEea);
  }
  void run(int frames = 1, float seconds = 1.0f) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(seconds);
  }
  // A frame of zero length starts the check without using up time, so the seconds a test then runs
  // count exactly from the first read.
  void load() {
    tx::engine().loadScene("Garage");
    run(1, 0.0f);
  }
  tx::SceneObject* dialog() const { return tx::engine().find("ConsentUI/Dialog"); }
  tx::SceneObject* closeButton() const { return tx::engine().find("ConsentUI/Dialog/Close"); }
  bool dialogShown() const { return dialog()->activeSelf(); }
  // Counts reads of one static field, which makes the polling visible.
  size_t reads(const std::string& field) const {
    size_t n = 0;
    for (auto& c : peer->callsOf("static"))
      if (c.name == field) ++n;
    return n;
  }

  std::filesystem::path path_;
  tx::ScriptedPeer* peer = nullptr;
};

// The checker answers at once with "outside". That answer is stored, and the second start works
// from the stored text alone.
TEST_F(ConsentTest, FirstStartOutsideTheAreaStoresTheAnswerAndLaterStartsAskNothing) {
  checkerAnswers(true, false);
  load();
  auto creates = peer->callsOf("create");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].className, kCls);
  EXPECT_EQ(peer->arguments("checkConsentStatus"), std::vector<std::string>{"pub-3940256099942544"});
  // The log is compared as a whole, so an extra, missing or reordered step fails.
  EXPECT_EQ(LogsLc::logstr, "No Where\r\nbConsentUpdated:True\r\nisLocationInEea:False\r\n");
  EXPECT_EQ(tx::PrefStore::get().getString(ConsentAdmob::isLocationInEeaStr), "false");
  EXPECT_FALSE(dialogShown());

  startApp();
  load();
  EXPECT_EQ(LogsLc::logstr, "No Location In Eea\r\n");
  // No call of any sort was recorded: with a stored answer the checker is not even created.
  EXPECT_TRUE(peer->calls.empty());
  EXPECT_FALSE(dialogShown());

  // Outside the area the privacy button does nothing.
  GameManager::OpenPrivateURL();
  EXPECT_FALSE(dialogShown());
}

// Goes through a first start in the area once for each button, then restarts to see that the
// stored choice keeps the dialog closed.
TEST_F(ConsentTest, FirstStartInTheAreaOpensTheDialogUntilAChoiceIsStored) {
  struct Case {
    bool declines;
    const char* stored;
    const char* line;
  } cases[] = {{true, "true", "setIsShowNonPersonalizedAdRequests:True"},
               {false, "false", "setIsShowNonPersonalizedAdRequests:False"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Clears what the previous row stored, so this start counts as a first one again.
    tx::PrefStore::get().deleteAll();
    startApp();
    checkerAnswers(false, true);
    load();
    EXPECT_FALSE(dialogShown());
    // Two of the three seconds between polls pass, so the new answer is there but has not been
    // read yet.
    run(2);  // the checker finishes while the routine waits
    checkerAnswers(true, true);
    EXPECT_FALSE(dialogShown());
    run(1);  // three seconds after the first read
    // The finished flag is logged at the first read alone. The line therefore still says False,
    // although a later read has seen the checker finish.
    EXPECT_EQ(LogsLc::logstr, "No Where\r\nbConsentUpdated:False\r\nisLocationInEea:True\r\nShowConsent\r\n");
    ASSERT_TRUE(dialogShown());
    // While the first choice is open there is no close button, so the dialog can be left only
    // through yes or no.
    EXPECT_FALSE(closeButton()->activeSelf());
    EXPECT_EQ(tx::PrefStore::get().getString(ConsentAdmob::isLocationInEeaStr), "true");

    // The dialog's buttons are bound to its actions.
    auto* ui = ConsentUI::consentUI.get();
    (c.declines ? ui->btnNo : ui->btnYes)->onClick.invoke();
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(tx::PrefStore::get().getString(ConsentAdmob::isShowNonPersonalizedAdRequestsStr), c.stored);
    EXPECT_NE(LogsLc::logstr.find(c.line), std::string::npos);
    // The stored text and the static flag must agree. Declining makes both true, since the flag
    // means that non-personalized adverts are requested.
    EXPECT_EQ(ConsentAdmob::isShowNonPersonalizedAdRequests, c.declines);

    startApp();
    load();
    // Both the location and the choice are stored now, so the log stops after the location line.
    EXPECT_EQ(LogsLc::logstr, "Location In Eea\r\n");
    EXPECT_FALSE(dialogShown());
    EXPECT_TRUE(peer->calls.empty());

    // The privacy button reopens it, with its close button, which closes it.
    GameManager::OpenPrivateURL();
    ASSERT_TRUE(dialogShown());
    EXPECT_TRUE(closeButton()->activeSelf());
    ConsentUI::consentUI->btnClose->onClick.invoke();
    EXPECT_FALSE(dialogShown());
  }
}

// The location is known but the choice is not, as after a start that ended with the dialog still
// open.
TEST_F(ConsentTest, AStartInTheAreaWithoutAChoiceShowsTheDialogAgain) {
  // Any stored text other than exactly "false" counts as true.
  tx::PrefStore::get().setString(ConsentAdmob::isLocationInEeaStr, "yes");
  load();
  EXPECT_EQ(LogsLc::logstr, "Location In Eea\r\nLocation In Eea NO Set\r\n");
  EXPECT_TRUE(dialogShown());
  EXPECT_FALSE(closeButton()->activeSelf());
  // The text is written back in its normal form, so "yes" has become "true".
  EXPECT_EQ(tx::PrefStore::get().getString(ConsentAdmob::isLocationInEeaStr), "true");
  EXPECT_TRUE(peer->calls.empty());
}

// The check reads once at the start and again after each three seconds until the checker has
// finished.
TEST_F(ConsentTest, ACheckerThatNeverFinishesIsPolledEveryThreeSeconds) {
  checkerAnswers(false, true);
  load();
  EXPECT_EQ(reads("bConsentUpdated"), 1u);
  run(2);
  EXPECT_EQ(reads("bConsentUpdated"), 1u);
  run(1);
  EXPECT_EQ(reads("bConsentUpdated"), 2u);
  run(30);
  // Thirty more seconds add ten reads to the two before: 2 + 10 = 12.
  EXPECT_EQ(reads("bConsentUpdated"), 12u);
  // The location is not read while the check is unfinished, so an early value, here true, is
  // neither stored nor acted on.
  EXPECT_EQ(reads("isLocationInEea"), 0u);
  EXPECT_FALSE(dialogShown());
  EXPECT_FALSE(tx::PrefStore::get().hasKey(ConsentAdmob::isLocationInEeaStr));
}

TEST_F(ConsentTest, ACheckerThatCannotBeCreatedStopsTheCheck) {
  // Goes to the peer made in startApp, before load() starts the check.
  peer->failingClasses.insert(kCls);
  tx::LogCapture log;
  load();
  // Ten seconds would be enough for three more polls, but no static field is ever read.
  run(10);
  EXPECT_EQ(LogsLc::logstr, "No Where\r\n");
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "consent check not started"));
  EXPECT_TRUE(peer->callsOf("static").empty());
  // Nothing is stored, so the next start will find no answer and check again.
  EXPECT_FALSE(tx::PrefStore::get().hasKey(ConsentAdmob::isLocationInEeaStr));
  EXPECT_FALSE(dialogShown());
}

}  // namespace

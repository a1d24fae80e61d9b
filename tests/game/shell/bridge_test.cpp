// The platform bridge: outbound messages, reward callbacks, the receiver, the reward dispatch, the
// lifecycle facade and the store and share calls.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopPeer.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/common/GameMgr.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/PlayShare.h"
#include "game/shell/GameManager.h"
#include "engine/ui/Text.h"
#include "game/shell/PlatformCall.h"
#include "game/ui/MessageWindow.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"

namespace {

// Any component; stands in for the double-reward panel.
class Panel : public tx::Component {
  TX_COMPONENT(Panel)
};

// Each test runs against a scripted peer that records what the game would send to Android and
// queues the replies a test writes. The scenes "Garage" and "3" both carry a receiver, so a reply
// has a target whichever of them is loaded. The flow under test is: sender call, recorded message,
// queued reply, one engine frame, then the receiver running the stored callback.
class BridgeTest : public ::testing::Test {
 protected:
  // The game fixture comes first, then the bridge's own state is reset, and after that the
  // scripted peer is installed. The scenes are registered here but not loaded, so a test can still
  // change the peer, for example by making a class fail, before the bridge first uses it.
  void SetUp() override {
    game = std::make_unique<GameFixture>();
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    race = std::make_unique<GameMgr>();
    GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
    GameLc::packageName = "com.pelvorn.tarvix";
    // Both scenes have the same content and differ in name alone, which is enough to pick a
    // different branch in the reward dispatch. The builder runs at each load, so loading again
    // creates another receiver beside the one that was kept.
    for (const char* name : {"Garage", "3"})
      tx::engine().registerScene(name, [](tx::Scene& s) {
        s.createObject(ReciveAndroidMsgUtil::ObjectName)->addComponent<ReciveAndroidMsgUtil>();
      });
  }
  // The race manager is released before the game fixture, the reverse of the order in which SetUp
  // built them.
  void TearDown() override {
    race.reset();
    bridgetest::freshStart();
    game.reset();
  }

  // Loading is followed by one frame of 0.02 seconds, so a test that calls this finds the scene's
  // objects already started.
  void load(const std::string& scene) {
    tx::engine().loadScene(scene);
    tx::engine().frame(0.02f);
  }
  void frame() { tx::engine().frame(0.02f); }
  // The Android side confirms; the message arrives at the next frame.
  void reply(const std::string& message) {
    // The reply is addressed by object name and method name. The object name is the one both
    // scenes give their receiver, so renaming the object in a scene builder would cut it off from
    // replies.
    peer->reply(ReciveAndroidMsgUtil::ObjectName, ReciveAndroidMsgUtil::MethodName, message);
    frame();
  }
  // Looks the sender up afresh on each call. A sender belongs to its scene, so a reference from
  // here must not be kept across load().
  SendMsgAndroidUtil& sender() { return *SendMsgAndroidUtil::Instance(); }
  // Counts how often the Java helper behind the sender was created. It filters by class name
  // because other classes can be created through the same peer.
  size_t helperCreations() const {
    size_t n = 0;
    for (auto& c : peer->callsOf("create"))
      if (c.className == SendMsgAndroidUtil::JavaClassStr) ++n;
    return n;
  }

  std::unique_ptr<GameFixture> game;
  std::unique_ptr<GameMgr> race;
  // Not owned. The headless test installs another peer through setPeer, and from then on it must
  // not use this pointer.
  tx::ScriptedPeer* peer = nullptr;
};

// Pins the exact text of the outbound messages. Some texts are fixed, others are a prefix plus the
// argument: "Load" and "12" give "Load12", and an empty advert key leaves the bare "Reward".
TEST_F(BridgeTest, EveryOutboundOperationSendsItsMessage) {
  load("Garage");
  using Op = std::function<void(SendMsgAndroidUtil&)>;
  // The flag does not mean the same in all operations. True sends "OpenSetting" for the settings
  // button and "OpenBouns" for a panel, but "CloseBgMusic" for the music button, and audio,
  // vibrate, rank and skin follow the music button. Closing a panel also drops its name: "Map"
  // with false sends "CloseUIBtn".
  struct Case {
    Op op;
    const char* message;
  } cases[] = {
      {[](auto& s) { s.ClickOpenSettingBtn(true); }, "OpenSetting"},
      {[](auto& s) { s.ClickOpenSettingBtn(false); }, "CloseSetting"},
      {[](auto& s) { s.ClickStartGameBtn(); }, "StartGame"},
      {[](auto& s) { s.ClickPauseBtn(); }, "PauseGame"},
      {[](auto& s) { s.ClickContinueGameBtn(); }, "ContinueGame"},
      {[](auto& s) { s.ClickQuitCurrentGameBtn(); }, "QuitCurrentGame"},
      {[](auto& s) { s.GameOver(); }, "GameOver"},
      {[](auto& s) { s.ClickReturnBtn(); }, "ReturnBtn"},
      {[](auto& s) { s.ClickSelectBtn("BtnColor"); }, "ClickBtnColor"},
      {[](auto& s) { s.ClickSkillUpBtn("CarSkill"); }, "SkillUpCarSkill"},
      {[](auto& s) { s.ClickWatchAdBtn("FreeCoins", [] {}); }, "RewardFreeCoins"},
      {[](auto& s) { s.ClickWatchAdBtn("", nullptr); }, "Reward"},
      {[](auto& s) { s.ClickOpenUIBtn("Bouns", true); }, "OpenBouns"},
      {[](auto& s) { s.ClickOpenUIBtn("Map", false); }, "CloseUIBtn"},
      {[](auto& s) { s.LoadScene("GameStart"); }, "LoadGameStart"},
      {[](auto& s) { s.LoadScene("12"); }, "Load12"},
      {[](auto& s) { s.ClickRestartGameBtn(); }, "RestartGame"},
      {[](auto& s) { s.ClickExitGameBtn(); }, "ExitGame"},
      {[](auto& s) { s.ClickHomeBtn(); }, "HomeBtn"},
      {[](auto& s) { s.ClickBgMusicBtn(true); }, "CloseBgMusic"},
      {[](auto& s) { s.ClickBgMusicBtn(false); }, "OpenBgMusic"},
      {[](auto& s) { s.ClickAudioBtn(true); }, "CloseAudio"},
      {[](auto& s) { s.ClickAudioBtn(false); }, "OpenAudio"},
      {[](auto& s) { s.ClickVibrateBtn(true); }, "CloseVibrate"},
      {[](auto& s) { s.ClickVibrateBtn(false); }, "OpenVibrate"},
      {[](auto& s) { s.ClickRankBtn(true); }, "CloseRank"},
      {[](auto& s) { s.ClickRankBtn(false); }, "OpenRank"},
      {[](auto& s) { s.ClickOpenSkinBtn(true); }, "CloseSelectSkin"},
      {[](auto& s) { s.ClickOpenSkinBtn(false); }, "OpenSelectSkin"},
      {[](auto& s) { s.ClickConfirmBtn(); }, "ConfirmBtn"},
      {[](auto& s) { s.ClickCancleBtn(); }, "CancleBtn"},
      {[](auto& s) { s.ClickBuyBtn(); }, "BuyBtn"},
      {[](auto& s) { s.ClickStoreBtn(); }, "StoreBtn"},
      {[](auto& s) { s.ClickUseSkillBtn(); }, "UseSkillBtn"},
  };
  for (const auto& c : cases) {
    // Without clearing, messages of earlier rows would add to the count of one checked below.
    peer->clearCalls();
    c.op(sender());
    // Filtering on "call" leaves out the "create" record that appears when a sender makes its Java
    // helper.
    auto calls = peer->callsOf("call");
    // This must be an assert, since the lines after it index the first element.
    ASSERT_EQ(calls.size(), 1u) << c.message;  // exactly one message per operation
    EXPECT_EQ(calls[0].className, SendMsgAndroidUtil::JavaClassStr);
    EXPECT_EQ(calls[0].name, SendMsgAndroidUtil::methodNameStr);
    EXPECT_EQ(calls[0].argument, c.message);
  }
}

// Covers how long a sender lives: one per scene, made on demand if the scene has none, and taken
// from the scene if one is placed there.
TEST_F(BridgeTest, TheSenderIsLookedUpAgainAfterASceneChangeWithANewHelperObject) {
  load("Garage");
  SendMsgAndroidUtil* first = SendMsgAndroidUtil::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SendMsgAndroidUtil::Instance(), first);
  // Two lookups in the same scene gave one helper, so the second lookup created nothing.
  EXPECT_EQ(helperCreations(), 1u);

  load("3");  // the scene's sender goes with the scene
  SendMsgAndroidUtil* second = SendMsgAndroidUtil::Instance();
  ASSERT_NE(second, nullptr);
  // The two pointers are not compared, because the first sender is gone and its address may be
  // used again. The helper count going from 1 to 2 is what shows that a new sender was made.
  EXPECT_EQ(helperCreations(), 2u);

  // A sender placed in the scene is the one found.
  tx::engine().registerScene("Placed", [](tx::Scene& s) { s.createObject("Bridge")->addComponent<SendMsgAndroidUtil>(); });
  load("Placed");
  SendMsgAndroidUtil* placed = SendMsgAndroidUtil::Instance();
  // The object's identity proves the point here: a sender made on demand would sit on some object
  // other than "Bridge".
  EXPECT_EQ(&placed->object(), tx::engine().findByName("Bridge"));
}

// When the Java helper cannot be created, the sender still exists and can be called, but its
// operations do nothing. GameManager calls go through the same sender and are silent too.
TEST_F(BridgeTest, AFailedHelperCreationSendsAndRegistersNothing) {
  // Must be set before the first lookup, because the helper is created when the sender comes up.
  peer->failingClasses.insert(SendMsgAndroidUtil::JavaClassStr);
  load("Garage");
  tx::LogCapture log;
  SendMsgAndroidUtil& s = sender();
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "JavaObject异常"));
  bool ran = false;
  s.ClickWatchAdBtn("FreeCoins", [&] { ran = true; });
  s.ClickStartGameBtn();
  GameManager::GameStart();
  EXPECT_TRUE(peer->callsOf("call").empty());
  // The callback is not stored either. If it were, a reply could grant a reward for an advert that
  // was never requested.
  EXPECT_FALSE(s.acDirect.has_value());
  // The receiver still gets the message, finds no callback under that key and logs the error
  // checked below.
  reply("RewardFreeCoins");
  EXPECT_FALSE(ran);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "参数异常或未注册Action"));
}

// The sender keeps one default callback, used for an empty key, and one callback per named key. A
// reply is "Reward" plus the key, and this test follows which callback it reaches.
TEST_F(BridgeTest, RewardCallbacksByKey) {
  load("Garage");
  int defaults = 0, first = 0, second = 0;
  // An empty key stores the default callback, which the two replies below try to reach.
  sender().ClickWatchAdBtn("", [&] { ++defaults; });
  tx::LogCapture log;

  // A keyed reply does not run the default callback; an empty one does.
  reply("RewardFreeCoins");
  EXPECT_EQ(defaults, 0);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "参数异常或未注册Action"));
  reply("");
  EXPECT_EQ(defaults, 1);
  // The default grant writes its line at Error level, while a keyed grant, checked further down,
  // writes at Info.
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "默认奖励发放!"));

  // Two shop items asking in turn: the reply runs the second one's callback, and again on a repeat.
  sender().ClickWatchAdBtn("DiamondBuy", [&] { ++first; });
  // Registering a key again replaces its callback, so the first item's callback can no longer run.
  sender().ClickWatchAdBtn("DiamondBuy", [&] { ++second; });
  sender().ClickWatchAdBtn("DiamondBuy", nullptr);  // no callback: changes nothing
  log.clear();
  reply("RewardDiamondBuy");
  reply("RewardDiamondBuy");
  EXPECT_EQ(first, 0);
  // Two replies ran the callback twice: an entry stays registered after it has run, so a repeated
  // reply grants again.
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(log.contains(tx::LogLevel::Info, "有参奖励发放!"));

  // A key that was never requested grants nothing.
  log.clear();
  reply("RewardCarUpMax");
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "参数异常或未注册Action"));
  // The total is 1 default run, 0 of the first and 2 of the second, the same as before the unknown
  // key arrived.
  EXPECT_EQ(defaults + first + second, 3);

  // A callback that fails is logged and the next reply still works.
  sender().ClickWatchAdBtn("Broken", [] { throw std::runtime_error("boom"); });
  reply("RewardBroken");
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "boom"));
  reply("RewardDiamondBuy");
  // The third run shows that the exception was caught inside the message handling and left the
  // other registrations in place.
  EXPECT_EQ(second, 3);
}

// The first receiver moves to the keep-alive scene and serves all later scenes. A second one from
// a scene of the same name must go, or one reply could be handled twice.
TEST_F(BridgeTest, TheFirstReceiverSurvivesAndACopyFromTheSameSceneRemovesItself) {
  load("Garage");
  ReciveAndroidMsgUtil* first = ReciveAndroidMsgUtil::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->object().scene(), &tx::engine().keepAliveScene());
  // The mark holds the name of the scene the kept receiver came from.
  EXPECT_EQ(ReciveAndroidMsgUtil::mark, "Garage");

  load("Garage");
  // One more frame after the one in load() lets the copy's removal take effect before the scene is
  // searched.
  frame();
  EXPECT_EQ(ReciveAndroidMsgUtil::instance.get(), first);
  EXPECT_EQ(tx::engine().activeScene()->findByName(ReciveAndroidMsgUtil::ObjectName), nullptr);

  // Replies still arrive, through the survivor, on the sender of the current scene.
  int got = 0;
  // The kept receiver does not hold on to the sender of the first load. It has to reach the one
  // that belongs to the scene loaded now.
  sender().ClickWatchAdBtn("FreeCoins", [&] { ++got; });
  reply("RewardFreeCoins");
  EXPECT_EQ(got, 1);

  // Nothing long from outside is looked at.
  tx::LogCapture log;
  // One character over the limit, passed straight to the receiver so that nothing on the way can
  // drop it first.
  first->GetAndroidMsg(std::string(tx::kMaxInboundMessage + 1, 'R'));
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "reward message refused"));
  // No error about an unregistered key means the length check comes before the lookup of a
  // callback.
  EXPECT_FALSE(log.contains("参数异常或未注册Action"));
}

// The reward depends on the active scene's name and on the pending kind in GameMgr::gt. The amount
// passed to AddCoins has no effect: 300 is passed in all rows and appears in none of the results.
TEST_F(BridgeTest, RewardDispatchBySceneAndKind) {
  // The coin and nitro columns are changes, not totals. The notice is the text that follows
  // "notice: " in the log.
  struct Case {
    const char* scene;
    AdGetType kind;
    int coins;
    int nos;
    const char* notice;  // empty: none
  } cases[] = {
      {"3", AdGetType::FreeCoins, 10000, 0, "tag8210000tag3"},
      {"3", AdGetType::FreeNos, 0, 3, "tag823 Nos."},
      {"3", AdGetType::DoubleReward, 250, 0, "tag82500tag3"},
      {"3", AdGetType::FreeBonus, 0, 0, ""},
      {"3", AdGetType::FreeDiamond, 0, 0, ""},
      {"Garage", AdGetType::FreeCoins, 10000, 0, "tag8210000tag3"},
      {"Garage", AdGetType::FreeNos, 0, 3, "tag823 Nos."},
      {"Garage", AdGetType::FreeBonus, 0, 0, "Got 1 Free Chance"},
      {"Garage", AdGetType::FreeDiamond, 0, 0, ""},
      {"Garage", AdGetType::DoubleReward, 0, 0, ""},
      {"Garage", AdGetType::CarUpMax, 0, 0, ""},
  };
  PlayerManager& pm = game->player();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " kind " + std::to_string(static_cast<int>(c.kind)));
    // The scene is loaded again for each row because the dispatch looks at the active scene when
    // the reward arrives.
    load(c.scene);
    // Feeds the double reward. In scene "3" the player gains another 250 coins and the notice
    // shows the doubled sum, 500, between "tag82" and "tag3". In "Garage" the same kind pays
    // nothing.
    GameInterfaceImp::allRecond = 250;
    GameMgr::gt = c.kind;
    // The player is shared by all rows and keeps earlier rewards, so the checks below work on
    // differences.
    int coins = pm.Coins(), nos = pm.Nos(), tickets = pm.Tickets();
    tx::LogCapture log;
    GameInterface::gameInterface->AddCoins(300);
    EXPECT_EQ(pm.Coins() - coins, c.coins);
    EXPECT_EQ(pm.Nos() - nos, c.nos);
    // Tickets stay the same for all listed kinds, FreeDiamond included.
    EXPECT_EQ(pm.Tickets(), tickets);
    bool noticed = false;
    // Neither scene has a message window, so the notice is read from the log. Each notice entry
    // must match the row, and the check after the loop also catches a notice that is missing or
    // unexpected.
    for (auto& e : log.entries())
      if (e.text.starts_with("notice: ")) {
        noticed = true;
        EXPECT_EQ(e.text, std::string("notice: ") + c.notice);
      }
    EXPECT_EQ(noticed, c.notice[0] != '\0');
  }
}

// With a MessageWindow in the scene, the same notice text goes to its label.
TEST_F(BridgeTest, TheNoticeShowsInTheSceneMessageWindow) {
  tx::engine().registerScene("WithWindow", [](tx::Scene& s) {
    tx::SceneObject* root = s.createObject("MessageWindow");
    auto* window = root->addComponent<MessageWindow>();
    window->tusi = root->createChild("Tusi");
    window->txtMessageTuSi = window->tusi->addComponent<tx::Text>();
  });
  load("WithWindow");
  GameMgr::gt = AdGetType::FreeCoins;
  // The argument is 0, yet the label shows 10000, because the amount follows from the kind.
  GameInterface::gameInterface->AddCoins(0);
  ASSERT_TRUE(MessageWindow::Instance);
  EXPECT_TRUE(MessageWindow::Instance->object().activeSelf());
  EXPECT_EQ(MessageWindow::Instance->txtMessageTuSi->text(), "tag8210000tag3");
}

// Two side effects of the dispatch: closing the reward panel after a double reward, and running a
// pending action after a nitro reward in the garage.
TEST_F(BridgeTest, DoubleRewardClosesItsPanelAndGarageNitroRunsTheActionOnce) {
  load("3");
  tx::SceneObject* panel = tx::engine().activeScene()->createObject("RewardPanel");
  GameInterfaceImp::RewardPanel = panel->addComponent<Panel>();
  GameInterfaceImp::allRecond = 40;
  GameMgr::gt = AdGetType::DoubleReward;
  GameInterface::gameInterface->AddCoins(0);
  // The panel's removal takes effect during a frame, so a search straight after AddCoins could
  // still find it.
  frame();
  EXPECT_EQ(tx::engine().findByName("RewardPanel"), nullptr);

  load("Garage");
  int runs = 0;
  GameInterfaceImp::action = [&] { ++runs; };
  GameMgr::gt = AdGetType::FreeNos;
  GameInterface::gameInterface->AddCoins(0);
  GameInterface::gameInterface->AddCoins(0);
  // The first reward runs the action and empties it, so the second finds nothing to run. An action
  // left in place would make this 2.
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(GameInterfaceImp::action);
}

// The facade operations set the game state, write a log line and send one message. Where an action
// is passed, it runs before the message goes out.
TEST_F(BridgeTest, LifecycleOperationsRecordStateLogAndSendAfterTheAction) {
  load("Garage");
  using Op = std::function<void(const GameManager::Action&)>;
  // The names cross over: GameStart sends "LoadGameStart", while LoadGame sends "StartGame".
  struct Case {
    Op op;
    GameStateLc state;
    const char* line;
    const char* message;
  } cases[] = {
      {[](auto&) { GameManager::GameStart(); }, GameStateLc::MENU, "Lc++GameStart", "LoadGameStart"},
      {[](auto& a) { GameManager::LoadGame(a); }, GameStateLc::GAMEPLAY, "Lc++LoadGame", "StartGame"},
      {[](auto& a) { GameManager::GamePause(a); }, GameStateLc::PAUSE, "Lc++GamePause", "PauseGame"},
      {[](auto& a) { GameManager::GameOver(a); }, GameStateLc::GAMEOVER, "Lc++GameOver", "GameOver"},
      {[](auto& a) { GameManager::BackMenu(a); }, GameStateLc::MENU, "Lc++ExitMenu", "ReturnBtn"},
      {[](auto& a) { GameManager::ExitGame(a); }, GameStateLc::EXIT, "Lc++ExitGame", "QuitCurrentGame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Two rows end in MENU, so the state is set back to NONE to show that each operation writes it
    // itself.
    GameLc::gameState = GameStateLc::NONE;
    peer->clearCalls();
    tx::LogCapture log;
    // A marker that no row can produce by sending. It stays at 99 if the action never runs, which
    // then fails the check for 0.
    size_t sentBeforeAction = 99;
    // Samples the message count while the action is running. 0 here and one message afterwards
    // prove the order.
    c.op([&] { sentBeforeAction = peer->messages().size(); });
    EXPECT_EQ(GameLc::gameState, c.state);
    EXPECT_TRUE(log.contains(tx::LogLevel::Info, c.line));
    EXPECT_EQ(peer->messages(), std::vector<std::string>{c.message});
    // GameStart takes no action, so its marker is still 99 and the check does not apply.
    if (std::string(c.line) != "Lc++GameStart") {
      EXPECT_EQ(sentBeforeAction, 0u);
    }
  }

  // MoreGame records its state only.
  peer->clearCalls();
  tx::LogCapture log;
  bool ran = false;
  GameManager::MoreGame([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(GameLc::gameState, GameStateLc::MORE);
  EXPECT_TRUE(log.contains("Lc++MoreGame"));
  // Looks at all recorded calls, not just messages, so creating a helper would fail here too.
  EXPECT_TRUE(peer->calls.empty());
}

// The request and the grant are separate: GetFreeCoint sends "RewardFreeCoins", and the kind
// pending when the reply arrives decides what is given.
TEST_F(BridgeTest, FreeRewardGoesThroughTheGameInterfaceByPendingKind) {
  load("3");
  GameMgr::gt = AdGetType::FreeNos;
  int nos = game->player().Nos();
  GameManager::GetFreeCoint();
  EXPECT_EQ(peer->messages(), std::vector<std::string>{"RewardFreeCoins"});
  reply("RewardFreeCoins");
  // Nitro rises by 3 although the key names coins, because the pending kind is FreeNos.
  EXPECT_EQ(game->player().Nos(), nos + 3);

  // The profile hook for ad removal reaches the facade.
  tx::LogCapture log;
  game->player().SetRemoveAds(true);
  EXPECT_TRUE(log.contains("advertisements removed: true"));
}

// A headless run: the desktop peer with zero-second adverts answers through the frame loop.
TEST_F(BridgeTest, AHeadlessRewardIsGrantedOnceTheDesktopPeerAnswers) {
  tx::DesktopPeer::Config config;
  config.adSeconds = 0;
  // The desktop peer delivers its answer to this object and method, so both must match the
  // receiver in the scene or the reward never arrives.
  config.receiverObject = ReciveAndroidMsgUtil::ObjectName;
  config.receiverMethod = ReciveAndroidMsgUtil::MethodName;
  tx::Platform::get().setPeer(std::make_unique<tx::DesktopPeer>(config));
  std::vector<std::string> outbound;
  // The scripted peer's call records cannot be used here, so outgoing messages are picked up from
  // the platform's event sink.
  tx::Platform::get().setEventSink([&](const std::string& kind, const nlohmann::json& f) {
    if (kind == "android") outbound.push_back(f["message"]);
  });

  load("Garage");
  int coins = game->player().Coins();
  GameMgr::gt = AdGetType::FreeCoins;
  GameManager::GetFreeCoint();
  EXPECT_EQ(outbound, std::vector<std::string>{"RewardFreeCoins"});
  // Even an advert of zero seconds does not pay inside the request. The answer waits for the next
  // frame.
  EXPECT_EQ(game->player().Coins(), coins);
  frame();
  EXPECT_EQ(game->player().Coins(), coins + 10000);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(game->player().Coins(), coins + 10000);  // one advert, one reward
}

// Covers three parts of the platform calls: opening a store page with and without the store
// application, checking that a package is installed, and building the share intent.
TEST_F(BridgeTest, StorePagesAndTheShareSheet) {
  // No store application: the link goes to the address opener.
  PlatformCall::OpenDownload("com.pelvorn.marlix");
  ASSERT_EQ(peer->callsOf("open").size(), 1u);
  EXPECT_EQ(peer->callsOf("open")[0].argument, "market://details?id=com.pelvorn.marlix");
  EXPECT_TRUE(peer->callsOf("activity").empty());

  // With the store installed, a view intent restricted to it.
  peer->installed.insert(PlatformCall::storePackage);
  peer->clearCalls();
  // Takes no argument: the page it opens is that of GameLc::packageName, which SetUp assigned.
  GameManager::RateGame();
  auto views = peer->callsOf("activity");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].intent.action, tx::Intent::ACTION_VIEW);
  EXPECT_EQ(views[0].intent.data, "market://details?id=com.pelvorn.tarvix");
  EXPECT_EQ(views[0].intent.package, "com.android.vending");
  EXPECT_TRUE(peer->callsOf("open").empty());

  // A package name that is not one never reaches the Android side.
  peer->clearCalls();
  tx::LogCapture log;
  PlatformCall::OpenDownload("com.x&id=evil");
  PlatformCall::OpenDownload("");
  // Both names are refused before anything reaches the peer, including the query for an installed
  // store. In the first name, "&" would have begun a second parameter in the market link.
  EXPECT_TRUE(peer->calls.empty());
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);

  // A failing package query counts as not installed.
  peer->packageQueryError = "DeadObjectException";
  // The exception does not reach the caller. It is logged, and the answer is false.
  EXPECT_FALSE(PlatformCall::ChecakPacakge("com.android.vending"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "exceptionDeadObjectException"));

  peer->clearCalls();
  // Two intents are nested: the chooser carries the title, and its target carries the text to
  // send.
  GameManager::ShareOther();
  auto shares = peer->callsOf("activity");
  ASSERT_EQ(shares.size(), 1u);
  const tx::Intent& chooser = shares[0].intent;
  EXPECT_EQ(chooser.action, tx::Intent::ACTION_CHOOSER);
  EXPECT_EQ(chooser.extras.at(tx::Intent::EXTRA_TITLE), "Share Games");
  ASSERT_TRUE(chooser.target);
  EXPECT_EQ(chooser.target->action, tx::Intent::ACTION_SEND);
  EXPECT_EQ(chooser.target->type, "text/plain");
  EXPECT_EQ(chooser.target->extras.at(tx::Intent::EXTRA_SUBJECT), "Tarvix");
  EXPECT_EQ(chooser.target->extras.at(tx::Intent::EXTRA_TEXT),
            "Tarvix Great Game. Download Url https://play.google.com/store/apps/details?id=com.pelvorn.tarvix");
  // Masks the flag before comparing, so further flags on the intent do not fail the test.
  EXPECT_EQ(chooser.target->flags & tx::Intent::FLAG_ACTIVITY_NEW_TASK, tx::Intent::FLAG_ACTIVITY_NEW_TASK);
}

// The root installs the bridge's pieces at start-up: the game interface its scene gives it, and the race
// manager.
TEST(BridgeRoot, TheRootInstallsTheGameInterfaceAndTheRaceManager) {
  // There is no game fixture here, because the root itself has to build the managers. The test
  // therefore resets the engine and the resource store and opens the preferences on its own.
  tx::Engine::reset();
  bridgetest::freshStart();
  tx::ResourceStore::get().reset();
  tx::ResourceStore::get().setRoot(TARVIX_TEST_DATA "/records");
  tx::PrefStore::openInMemory();
  tx::engine().registerScene("Garage", [](tx::Scene& s) {
    auto* ctx = s.createObject("GameContext")->addComponent<GameContext>();
    // Assigned while the scene is being built, so the root finds it when it starts.
    ctx->gameInterface = std::make_shared<GameInterfaceImp>();
    for (int i = 0; i < 6; ++i) {
      std::string name = "Car" + std::to_string(i);
      // The car models go into the template scene, not into "Garage", and the root refers to them
      // by pointer together with a look of the same name.
      auto* model = tx::engine().templateScene().createObject(name)->addComponent<PlayShare>();
      ctx->prefabs.push_back({model, CarTemplateLook{name}});
    }
  });
  // Starts from a value other than the expected one, so Normal below proves that start-up wrote
  // it.
  GameMgr::bp = BackPanel::Map;
  tx::engine().loadScene("Garage");
  tx::engine().frame(0.02f);
  EXPECT_NE(dynamic_cast<GameInterfaceImp*>(GameInterface::gameInterface.get()), nullptr);
  ASSERT_NE(GameMgr::Instance, nullptr);
  EXPECT_EQ(GameMgr::Instance->playnum, 0);
  EXPECT_EQ(GameMgr::bp, BackPanel::Normal);
  EXPECT_FALSE(GameMgr::Instance->gameControll);

  tx::Engine::reset();
  // Resetting the engine takes the race manager down with the root and clears its static pointer.
  EXPECT_EQ(GameMgr::Instance, nullptr);
  // These registries are static and outlive the engine, so they are emptied by hand before the
  // next test.
  bridgetest::freshStart();
  TextLuangerManager::Clear();
  PoolManager::Reset();
  tx::PrefStore::close();
}

}  // namespace

// The link to the Android side: address checks, inbound delivery, the desktop and scripted peers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Address.h"
#include "engine/platform/DesktopPeer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedPeer.h"

namespace {

// One emission as the fixture's sink saw it; the JSON is stored by value so that tests can check
// it long after the emitting call has returned.
struct Event {
  std::string kind;
  nlohmann::json fields;
};

// Takes named messages and remembers them.
class Inbox : public tx::Component, public tx::MessageReceiver {
  TX_COMPONENT(Inbox)
 public:
  std::vector<std::pair<std::string, std::string>> got;
  std::function<void()> onMessage;
  bool receiveMessage(const std::string& method, const std::string& message) override {
    // False tells the sender that no such method exists here; the refusal test relies on it to get
    // the warning about 'Missing'.
    if (method != "Take") return false;
    got.emplace_back(method, message);
    // Runs after the message is stored but before this call returns, so a test can send another
    // message while the current one is still being handed out.
    if (onMessage) onMessage();
    return true;
  }
};

class PlatformTest : public ::testing::Test {
 protected:
  // Engine and platform are shared by the whole process, so both are reset before the sink and
  // scene are set up. Loading the scene and running one frame of zero length gets the builder run,
  // which fills inbox before the test body uses it, without moving the clock.
  void SetUp() override {
    tx::Engine::reset();
    tx::Platform::get().reset();
    tx::Platform::get().setEventSink([this](const std::string& kind, const nlohmann::json& f) {
      events.push_back({kind, f});
    });
    tx::engine().registerScene("Main", [this](tx::Scene& s) { inbox = s.createObject("Receiver")->addComponent<Inbox>(); });
    tx::engine().loadScene("Main");
    tx::engine().frame(0.0f);
  }
  // The sink from SetUp captures this fixture, so the platform is reset while the fixture still
  // exists.
  void TearDown() override {
    tx::Platform::get().reset();
    tx::Engine::reset();
  }
  std::vector<Event> eventsOf(const std::string& kind) const {
    std::vector<Event> out;
    for (auto& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  static tx::DesktopPeer::Config config(float adSeconds = 0, bool decline = false, bool eea = false) {
    tx::DesktopPeer::Config c;
    c.adSeconds = adSeconds;
    c.adDecline = decline;
    c.eea = eea;
    return c;
  }
  // Routes the peer's answers to the Inbox object and hands ownership to the platform. The
  // returned reference is only borrowed: a further call installs another peer, after which the
  // earlier reference must not be used.
  tx::DesktopPeer& useDesktop(tx::DesktopPeer::Config c) {
    c.receiverObject = "Receiver";
    c.receiverMethod = "Take";
    tx::Platform::get().setPeer(std::make_unique<tx::DesktopPeer>(std::move(c)));
    return *tx::Platform::get().peerAs<tx::DesktopPeer>();
  }

  std::vector<Event> events;
  tx::Ref<Inbox> inbox;
};

TEST(Address, PackageNamesAndOpenableAddresses) {
  EXPECT_TRUE(tx::isPackageName("com.pelvorn.tarvix"));
  // Capitals, underscores and a part that starts with a digit are accepted: the check is narrower
  // than "any text" but looser than Java's naming rules.
  EXPECT_TRUE(tx::isPackageName("A_b.9"));
  for (const char* bad : {"", "com.x;rm", "com x", "com/x", "com.x&id=y", "ü", "-x"}) EXPECT_FALSE(tx::isPackageName(bad)) << bad;
  // Each character here is allowed, so it is the length of 256 that fails.
  EXPECT_FALSE(tx::isPackageName(std::string(256, 'a')));

  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"market://details?id=com.pelvorn.tarvix", true},
      {"https://play.google.com/store/apps/details?id=com.pelvorn.tarvix", true},
      {"http://play.google.com/store/apps/details?hl=en&id=com.a_b", true},
      {"market://details", false},                              // no package
      {"https://example.com/", false},                          // not a store page
      {"market://details?id=com.x;touch", false},               // package with a shell character
      {"market://details?id=com.x%3Btouch", false},             // encoded characters are not a package name
      {"market://details?id=a b", false},                       // space
      {"market://details?id=\"a\"", false},                     // quotes
      {"file:///etc/passwd?id=a", false},                       // other schemes
      {"javascript:alert(1)?id=a", false},
      {"--help?id=a", false},                                   // an option to the opener
      {"HTTPS://play.google.com/?id=a", false},                 // schemes are matched exactly
      {"market://details?id=a\n", false},                       // control characters
  };
  for (const auto& c : cases) {
    std::string why;
    // A refusal has to give its reason through the second argument, which a caller may also leave
    // out, as the length check below does.
    EXPECT_EQ(tx::isOpenableAddress(c.url, &why), c.ok) << c.url;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.url;
    }
  }
  EXPECT_FALSE(tx::isOpenableAddress("https://play.google.com/?id=a&x=" + std::string(3000, 'a')));
  // The value stops at the fragment, giving "p.q" and not "p.q#frag", and is found although
  // another parameter comes first.
  EXPECT_EQ(tx::queryValue("x://d?a=1&id=p.q#frag", "id"), "p.q");
  // A missing key gives nullopt, which a caller can tell apart from a key with an empty value.
  EXPECT_EQ(tx::queryValue("x://d?a=1", "id"), std::nullopt);
}

TEST_F(PlatformTest, InboundMessagesArriveAtTheNextFrame) {
  // True means the message was accepted into the queue, not that it was handled: the inbox stays
  // empty until a frame runs.
  ASSERT_TRUE(tx::Platform::get().deliver("Receiver", "Take", "first"));
  EXPECT_TRUE(inbox->got.empty());
  tx::engine().frame(0.016f);
  ASSERT_EQ(inbox->got.size(), 1u);
  EXPECT_EQ(inbox->got[0].second, "first");

  // A message sent while one is handed out waits for the frame after.
  inbox->onMessage = [] { tx::Platform::get().deliver("Receiver", "Take", "echo"); };
  tx::Platform::get().deliver("Receiver", "Take", "second");
  // This frame hands out "second", whose callback queues "echo". The count is therefore 2 and not
  // 3; handing out new arrivals in the same frame would let a receiver that always answers keep
  // the frame from ending.
  tx::engine().frame(0.016f);
  EXPECT_EQ(inbox->got.size(), 2u);
  // Cleared before the next frame, or handing out "echo" would queue yet another one.
  inbox->onMessage = nullptr;
  tx::engine().frame(0.016f);
  ASSERT_EQ(inbox->got.size(), 3u);
  EXPECT_EQ(inbox->got[2].second, "echo");
}

TEST_F(PlatformTest, UnknownTargetsAndOverlongMessagesAreRefused) {
  tx::LogCapture log;
  // The results of these two calls are left unchecked; what counts is the warning each has
  // produced by the end of the frame.
  tx::Platform::get().deliver("Nobody", "Take", "x");
  tx::Platform::get().deliver("Receiver", "Missing", "x");
  // The limit is inclusive: 4097 characters are refused at once by the return value, while 4096
  // pass two lines below. An empty object name is refused at once too.
  EXPECT_FALSE(tx::Platform::get().deliver("Receiver", "Take", std::string(tx::kMaxInboundMessage + 1, 'a')));
  EXPECT_FALSE(tx::Platform::get().deliver("", "Take", "x"));
  EXPECT_TRUE(tx::Platform::get().deliver("Receiver", "Take", std::string(tx::kMaxInboundMessage, 'a')));
  tx::engine().frame(0.016f);
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "no active object named 'Nobody'"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "has no method 'Missing'"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "more than 4096"));
  ASSERT_EQ(inbox->got.size(), 1u);  // only the message of exactly 4 KiB
  // Messages without a taker are dropped with their warning, not kept for a later frame.
  EXPECT_EQ(tx::Platform::get().pendingCount(), 0u);

  // An inactive object takes nothing.
  inbox->object().setActive(false);
  tx::Platform::get().deliver("Receiver", "Take", "x");
  tx::engine().frame(0.016f);
  EXPECT_EQ(inbox->got.size(), 1u);
}

TEST_F(PlatformTest, DesktopPeerAnswersRewardsAfterTheAdvert) {
  auto& peer = useDesktop(config(3.0f));
  auto obj = peer.createObject(tx::DesktopPeer::HelperClass);
  ASSERT_TRUE(obj);
  // The peer stands in for a fixed set of Java classes, so creating another one gives a failed
  // result.
  EXPECT_FALSE(peer.createObject("com.example.Other"));
  ASSERT_TRUE(peer.callMethod(*obj.value, "invoke", "RewardFreeCoins"));
  EXPECT_TRUE(peer.callMethod(*obj.value, "invoke", "StartGame"));
  // Only the "invoke" method is answered here. The refused call also leaves no "android" event,
  // which is why two and not three are counted below.
  EXPECT_FALSE(peer.callMethod(*obj.value, "other", "x"));

  auto outbound = eventsOf("android");
  ASSERT_EQ(outbound.size(), 2u);
  EXPECT_EQ(outbound[0].fields["message"], "RewardFreeCoins");
  EXPECT_EQ(outbound[0].fields["class"], tx::DesktopPeer::HelperClass);
  EXPECT_EQ(outbound[1].fields["message"], "StartGame");

  // Two frames of one second bring the advert to 2 of its 3 seconds, so nothing may arrive yet.
  tx::engine().frame(1.0f);
  tx::engine().frame(1.0f);
  EXPECT_TRUE(inbox->got.empty());
  tx::engine().frame(1.0f);  // real time 3: the advert ends
  ASSERT_EQ(inbox->got.size(), 1u);
  EXPECT_EQ(inbox->got[0].second, "RewardFreeCoins");
  // Two messages went out but one reply came back: "StartGame" is passed on without being
  // answered, unlike the reward request.
  EXPECT_EQ(eventsOf("android-reply").size(), 1u);

  // A bare request is the default reward, confirmed with an empty message.
  peer.callMethod(*obj.value, "invoke", "Reward");
  // Five seconds are more than the 3 the advert needs, and the inbox still grows by just one: a
  // request is answered once, not on each frame after the end.
  for (int i = 0; i < 5; ++i) tx::engine().frame(1.0f);
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(inbox->got[1].second, "");
}

TEST_F(PlatformTest, DesktopPeerWithZeroSecondsAnswersAtTheNextFrameAndDeclineNeverAnswers) {
  auto& peer = useDesktop(config());
  auto obj = peer.createObject(tx::DesktopPeer::HelperClass);
  peer.callMethod(*obj.value, "invoke", "RewardDiamondBuy");
  // With an advert of zero seconds a frame of zero length is enough, but a frame is still needed:
  // the answer takes the same queue as other inbound messages.
  tx::engine().frame(0.0f);
  ASSERT_EQ(inbox->got.size(), 1u);
  EXPECT_EQ(inbox->got[0].second, "RewardDiamondBuy");

  // This replaces the first peer; the inbox keeps its one message, so the count of 1 after a
  // hundred seconds shows that nothing was added.
  auto& declining = useDesktop(config(0, true));
  auto o2 = declining.createObject(tx::DesktopPeer::HelperClass);
  declining.callMethod(*o2.value, "invoke", "RewardFreeCoins");
  for (int i = 0; i < 100; ++i) tx::engine().frame(1.0f);
  EXPECT_EQ(inbox->got.size(), 1u);
  // The last "advert" event comes from the declining peer, which reports the missing reward there
  // instead of sending a message.
  EXPECT_EQ(eventsOf("advert").back().fields["rewarded"], false);
}

TEST_F(PlatformTest, DesktopConsentCheckerAnswersAfterADelay) {
  // A new peer for each value starts again with bConsentUpdated false, so the second round cannot
  // pass on the first one's answer.
  for (bool eea : {false, true}) {
    auto& peer = useDesktop(config(0, false, eea));
    const char* cls = tx::DesktopPeer::ConsentClass;
    auto obj = peer.createObject(cls);
    ASSERT_TRUE(obj);
    EXPECT_EQ(std::get<bool>(*peer.getStaticField(cls, "bConsentUpdated").value), false);
    ASSERT_TRUE(peer.callMethod(*obj.value, "checkConsentStatus", "pub-1"));
    tx::engine().frame(0.5f);
    EXPECT_EQ(std::get<bool>(*peer.getStaticField(cls, "bConsentUpdated").value), false);
    // The half seconds add up to 1.0, where the flag turns true; at 0.5 it was still false. The
    // game has to poll this field, as no message is sent for it in this test.
    tx::engine().frame(0.5f);
    EXPECT_EQ(std::get<bool>(*peer.getStaticField(cls, "bConsentUpdated").value), true);
    EXPECT_EQ(std::get<bool>(*peer.getStaticField(cls, "isLocationInEea").value), eea);
    // An unknown field of a known class and an unknown class both give a failed result, not a
    // default value.
    EXPECT_FALSE(peer.getStaticField(cls, "nothing"));
    EXPECT_FALSE(peer.getStaticField("com.example.Nope", "x"));
  }
}

TEST_F(PlatformTest, DesktopPeerOpensOnlyCheckedStoreAddressesThroughAnArgumentVector) {
  std::vector<std::vector<std::string>> launched;
  auto c = config();
  // Takes the place of the system opener, so the test records what would be started and starts
  // nothing.
  c.opener = [&](const std::vector<std::string>& argv, std::string&) {
    launched.push_back(argv);
    return true;
  };
  auto& peer = useDesktop(c);
  EXPECT_EQ(*peer.hasLaunchIntent("com.android.vending").value, false);
  EXPECT_TRUE(peer.openURL("market://details?id=com.pelvorn.marlix"));
  EXPECT_FALSE(peer.openURL("market://details?id=x;reboot"));
  EXPECT_FALSE(peer.openURL("file:///etc/passwd?id=a"));
  // Three addresses were tried and one reached the opener: the check comes before the launch, so a
  // refused address never gets that far.
  ASSERT_EQ(launched.size(), 1u);
  // The address is an argument of its own and is never joined into a command line, so its
  // characters have no meaning to a shell.
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "market://details?id=com.pelvorn.marlix"}));

  // A view intent for the store application cannot start: it is not installed.
  tx::Intent store;
  store.action = tx::Intent::ACTION_VIEW;
  store.data = "market://details?id=com.pelvorn.marlix";
  store.package = "com.android.vending";
  // The intent names a package that hasLaunchIntent reported as absent, so it fails even though
  // its address is fine. With the package cleared, the same address goes to the opener and the
  // launch count rises to 2.
  EXPECT_FALSE(peer.startActivity(store));
  store.package.clear();
  EXPECT_TRUE(peer.startActivity(store));
  EXPECT_EQ(launched.size(), 2u);

  // The share sheet's text goes out as an event.
  tx::Intent send;
  send.action = tx::Intent::ACTION_SEND;
  send.type = "text/plain";
  send.extras[tx::Intent::EXTRA_SUBJECT] = "Tarvix";
  send.extras[tx::Intent::EXTRA_TEXT] = "Tarvix rocks";
  // The chooser wraps the send intent: the event below takes its title from the wrapper and its
  // text from the extras of the intent inside.
  EXPECT_TRUE(peer.startActivity(tx::Intent::createChooser(send, "Share Games")));
  auto shares = eventsOf("share");
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].fields["title"], "Share Games");
  EXPECT_EQ(shares[0].fields["text"], "Tarvix rocks");
  // Still 2, because sharing goes out through the event sink and not through the opener.
  EXPECT_EQ(launched.size(), 2u);
}

TEST(SystemOpener, RunsAProgramWithoutAShellAndReportsAMissingOne) {
  tx::Engine::reset();
  auto open = tx::DesktopPeer::systemOpener();
  std::string error;
  // `true` ignores its arguments and exits with 0. A shell would split this one at the semicolon
  // and try to run `b`, so success shows the text was passed through whole.
  EXPECT_TRUE(open({"true", "a;b $(x)"}, error)) << error;
  // A program that cannot be started must be reported as a failure, with its path in the error
  // text.
  EXPECT_FALSE(open({"/nonexistent/opener", "x"}, error));
  EXPECT_NE(error.find("/nonexistent/opener"), std::string::npos);
  // An empty vector has no program name to run and must be refused before its first element is
  // used.
  EXPECT_FALSE(open({}, error));
}

TEST_F(PlatformTest, ScriptedPeerRecordsCallsAndFailsOnDemand) {
  auto scripted = std::make_unique<tx::ScriptedPeer>();
  // Taken before the move below; moving the unique_ptr changes the owner but not the address, so
  // the reference stays valid while the platform keeps this peer.
  tx::ScriptedPeer& peer = *scripted;
  tx::Platform::get().setPeer(std::move(scripted));
  peer.failingClasses.insert("Bad");
  EXPECT_FALSE(peer.createObject("Bad"));
  auto obj = peer.createObject("Good");
  ASSERT_TRUE(obj);
  peer.callMethod(*obj.value, "invoke", "A");
  peer.callMethod(*obj.value, "invoke", "B");
  EXPECT_EQ(peer.messages(), (std::vector<std::string>{"A", "B"}));
  // The failed attempt on "Bad" is recorded as well, so the count is 2 although one object was
  // made.
  EXPECT_EQ(peer.callsOf("create").size(), 2u);
  peer.setStatic("Good", "flag", true);
  EXPECT_EQ(std::get<bool>(*peer.getStaticField("Good", "flag").value), true);
  peer.packageQueryError = "boom";
  EXPECT_EQ(peer.hasLaunchIntent("x").error, "boom");
  // A scripted reply is queued like a real inbound message, so it needs the frame below to reach
  // the inbox.
  peer.reply("Receiver", "Take", "hello");
  tx::engine().frame(0.016f);
  ASSERT_EQ(inbox->got.size(), 1u);
  EXPECT_EQ(inbox->got[0].second, "hello");
}

TEST_F(PlatformTest, DefaultSinkWritesJsonLines) {
  // A null sink brings back the built-in one, which writes to standard output.
  tx::Platform::get().setEventSink(nullptr);
  testing::internal::CaptureStdout();
  tx::Platform::get().emit("android", {{"message", "GameOver"}});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  // The parser accepts just one JSON value with nothing after it but white space, so this also
  // fails if anything else was printed.
  auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["event"], "android");
  EXPECT_EQ(j["message"], "GameOver");
  // The sink's line carries the event name and a frame entry on top of the fields the caller
  // passed.
  EXPECT_TRUE(j.contains("frame"));
}

}  // namespace

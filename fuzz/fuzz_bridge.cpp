// Inbound bridge messages: whatever the Android side sends is queued by the platform, handed to the
// named scene object at the next frame and, on the receiver, dispatched as a reward confirmation.
//
// Input: one message a line. "OBJECT<TAB>METHOD<TAB>MESSAGE" addresses any object and method; a
// line without two tabs is a MESSAGE for the receiver ("AndroidMsgReceiver", "GetAndroidMsg").
// The lines are sent in the reward probe scene (a race-side scene) and then in the garage, after
// the free-coins reward and a default one were asked for, each line with the next kind of pending
// reward and one frame to arrive.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Platform.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/HeadlessGame.h"
#include "game/common/AdGetType.h"
#include "game/common/GameMgr.h"
#include "game/data/PlayerManager.h"
#include "game/screens/GameInterfaceImp.h"
#include "game/shell/GameInterface.h"
#include "game/shell/GameManager.h"
#include "game/shell/ReciveAndroidMsgUtil.h"
#include "game/shell/SendMsgAndroidUtil.h"

namespace fuzz {

namespace {

struct Message {
  std::string object = ReciveAndroidMsgUtil::ObjectName;
  std::string method = ReciveAndroidMsgUtil::MethodName;
  std::string text;
};

std::vector<Message> readMessages(std::string_view input) {
  std::vector<Message> out;
  while (!input.empty()) {
    size_t eol = input.find('\n');
    std::string_view line = input.substr(0, eol);
    input = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
    Message m;
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) {
      m.text = line;
    } else {
      m.object = line.substr(0, t1);
      m.method = line.substr(t1 + 1, t2 - t1 - 1);
      m.text = line.substr(t2 + 1);
    }
    out.push_back(std::move(m));
  }
  return out;
}

constexpr AdGetType kKinds[] = {AdGetType::FreeCoins, AdGetType::FreeNos,   AdGetType::FreeDiamond,
                                AdGetType::DoubleReward, AdGetType::FreeBonus, AdGetType::CarUpMax};

// Only the confirmation of a reward that was asked for grants anything.
bool confirmsAReward(const Message& m) {
  return m.object == ReciveAndroidMsgUtil::ObjectName && m.method == ReciveAndroidMsgUtil::MethodName &&
         (m.text == "RewardFreeCoins" || m.text.empty());
}

void sendAll(const std::vector<Message>& messages, const std::string& scene) {
  HeadlessGame& game = HeadlessGame::get();
  game.start(scene);
  PlayerManager* pm = PlayerManager::Instance;
  check(pm != nullptr, "the scene has a player profile");
  // A fixed purse each run, so rewards never pile up across inputs.
  pm->player.SetCoins(1000);
  pm->player.SetNos(3);
  GameInterfaceImp::allRecond = 250;

  GameManager::GetFreeCoint();
  SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance();
  check(sender != nullptr, "the bridge has a sender");
  sender->ClickWatchAdBtn("", [] {
    if (GameInterface::gameInterface) GameInterface::gameInterface->AddCoins(0);
  });

  for (size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    GameMgr::gt = kKinds[i % std::size(kKinds)];
    const int coins = pm->Coins(), nos = pm->Nos();
    tx::Platform::get().deliver(m.object, m.method, m.text);
    game.frame();
    check(PlayerManager::Instance == pm, "messages leave the profile in place");
    check(pm->Coins() >= coins && pm->Nos() >= nos, "a message never takes coins or nitro");
    if (pm->Coins() != coins || pm->Nos() != nos) check(confirmsAReward(m), "only a requested reward is granted");
    // The garage's free-coins offer pays 10000 coins, in every scene.
    if (confirmsAReward(m) && !m.text.empty() && GameMgr::gt == AdGetType::FreeCoins)
      check(pm->Coins() == coins + 10000, "a confirmed free-coins reward is granted", std::to_string(pm->Coins() - coins));
  }
  game.frame();
}

}  // namespace

int bridgeInput(const uint8_t* data, size_t size) {
  silenceLog();
  const std::vector<Message> messages = readMessages(asText(data, size));
  sendAll(messages, "RewardProbe");
  sendAll(messages, "Garage");
  return 0;
}

}  // namespace fuzz

TARVIX_FUZZ_ENTRY(fuzz::bridgeInput)

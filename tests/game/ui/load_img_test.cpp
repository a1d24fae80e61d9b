// The race-loading screen over the asynchronous scene load.
#include <gtest/gtest.h>

#include <string>

#include "content/ui/LoadingView.h"
#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedPeer.h"
#include "engine/ui/Ui.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/ui/LoadImg.h"
#include "tests/support/GameFixture.h"

namespace {

// Builds the loading screen in a bare engine and follows it frame by frame until the race scene
// replaces it. SetUp registers just two scenes, "Loading" and "2", so a map whose scene number is
// anything else cannot be loaded; one test relies on that. Platform, message state and random seed
// are reset before each test, because they live outside the fixture and would otherwise carry
// over. A test picks its map first, then loads "Loading", since the screen reads the current map
// when it starts.
class LoadImgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<GameFixture>();
    tx::Platform::get().reset();
    tx::Platform::get().setEventSink([](const std::string&, const nlohmann::json&) {});
    SendMsgAndroidUtil::Reset();
    auto p = std::make_unique<tx::ScriptedPeer>();
    // The raw pointer has to be taken before the move, which leaves p empty. The platform owns the
    // peer from then on, so peer is good only until the reset in TearDown.
    peer = p.get();
    tx::Platform::get().setPeer(std::move(p));
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    tx::Random::seed(3);
    tx::engine().registerScene("Loading", [](tx::Scene& s) { buildLoadingScreen(*widgets::canvas(s)); });
    tx::engine().registerScene("2", [](tx::Scene& s) { s.createObject("Track 2"); });
  }
  void TearDown() override {
    SendMsgAndroidUtil::Reset();
    tx::Platform::get().reset();
    game.reset();
  }
  void step() { tx::engine().frame(1.0f / 60.0f); }
  // Gives null when there is no such object or it lacks the component, so a caller must check it
  // or know that the loading scene is still active.
  LoadImg* screen() const {
    tx::SceneObject* o = tx::engine().findByName("LoadImg");
    return o ? o->getComponent<LoadImg>() : nullptr;
  }
  // The index is a place in the list, not a scene number: index 1 gives the map with scene 2. A
  // bad index throws from at().
  Map& useMap(int index) {
    Map& m = *game->maps().mapList.at(index);
    game->maps().currentMap = &m;
    return m;
  }

  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
};

TEST_F(LoadImgTest, ShowsTheMapThenCountsToAHundredBeforeTheSceneComesIn) {
  Map& map = useMap(1);  // scene 2
  ASSERT_EQ(map.sceneId, 2);
  tx::engine().loadScene("Loading");
  step();
  LoadImg* load = screen();
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->txtPrice->text(), std::to_string(map.award[2]));
  EXPECT_FLOAT_EQ(load->imgload->fillAmount(), 0);
  std::string tip = load->txtTs->text();
  bool isHint = false;
  // Eleven tags, 58 to 68, are accepted, so the check does not depend on which hint was picked.
  for (int tag = 58; tag <= 68; ++tag) isHint = isHint || tip == TextLuangerManager::GetStringByTag(static_cast<TextTag>(tag));
  EXPECT_TRUE(isHint) << tip;
  ASSERT_TRUE(load->Operation());
  EXPECT_FALSE(load->Operation()->allowSceneActivation);
  EXPECT_EQ(peer->messages(), std::vector<std::string>{"Load2"});
  // Name and description follow the language through their data-text components.
  ASSERT_NE(load->txtName->object().getComponent<UIWjTextInt>(), nullptr);
  EXPECT_EQ(load->txtName->object().getComponent<UIWjTextInt>()->Key(), std::vector<int>{map.level_name});
  EXPECT_EQ(load->txtDesc->object().getComponent<UIWjTextInt>()->Key(), std::vector<int>{map.des});

  int frames = 0, last = 0;
  // The limit of 500 frames turns a load that never finishes into a failed check instead of an
  // endless loop.
  while (tx::engine().activeScene()->name() == "Loading" && frames < 500) {
    load = screen();
    int shown = load->ShownPercent();
    // The bar may rise by one percent a frame at most, even when the load itself is already done.
    EXPECT_LE(shown - last, 1);
    if (load->Operation()->progress >= 0.9f && load->Operation()->progress < 1.0f) {
      EXPECT_EQ(load->LoadedPercent(), 100);  // held at 90 %, counted as done
    }
    EXPECT_FLOAT_EQ(load->imgload->fillAmount(), shown / 100.0f);
    // Activation must stay off until the bar shows 100; otherwise the scene would come in under a
    // half-filled bar.
    EXPECT_TRUE(shown == 100 || !load->Operation()->allowSceneActivation);
    last = shown;
    step();
    ++frames;
  }
  EXPECT_EQ(tx::engine().activeScene()->name(), "2");
  // At one percent a frame, going from 0 to 100 takes at least 100 frames; the upper bound leaves
  // four more for starting and switching scenes.
  EXPECT_GE(frames, 100);  // the bar counted every percent
  EXPECT_LE(frames, 104);
}

TEST_F(LoadImgTest, AMissingRaceSceneIsLoggedAndNothingIsLoaded) {
  useMap(0);  // scene 1 is not registered here
  tx::LogCapture log;
  tx::engine().loadScene("Loading");
  for (int i = 0; i < 20; ++i) step();
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "LoadImg: race scene '1' cannot be loaded"));
  EXPECT_EQ(tx::engine().activeScene()->name(), "Loading");
  EXPECT_EQ(screen()->ShownPercent(), 0);
  // The peer is told of a load only when there is one, so no "Load" message may go out for a scene
  // that cannot be loaded.
  EXPECT_TRUE(peer->messages().empty());
}

TEST_F(LoadImgTest, WithoutACurrentMapThereIsNothingToLoad) {
  game->maps().currentMap = nullptr;
  tx::LogCapture log;
  tx::engine().loadScene("Loading");
  step();
  step();
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "LoadImg: no current map to load"));
  EXPECT_FALSE(screen()->Operation());
}

}  // namespace

// Application root start-up, asset cache, object pools and the small shell components.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameLc.h"
#include "game/shell/LogsLc.h"
#include "game/shell/PoolManager.h"
#include "game/shell/ResManager.h"
#include "game/vehicles/PlayShare.h"

namespace {

// Starts the application root from the test records and a real preference file. The managers it
// builds are reached through their static Instance pointers.
class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::ResourceStore::get().reset();
    tx::ResourceStore::get().setRoot(TARVIX_TEST_DATA "/records");
    // The name depends on the random seed and not on the test, so each test removes the file
    // before opening it and again after closing it.
    path_ = std::filesystem::temp_directory_path() / ("tarvix-root-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".db");
    std::filesystem::remove(path_);
    tx::PrefStore::open(path_.string());
  }
  void TearDown() override {
    // The engine goes first, so the root and its managers are taken down while the preference
    // store is still open.
    tx::Engine::reset();
    tx::PrefStore::close();
    TextLuangerManager::Clear();
    PoolManager::Reset();
    std::filesystem::remove(path_);
  }

  // A menu scene whose root carries six light car templates.
  void registerMenu(bool isTest) {
    // The flag is captured by value because the builder runs later, when the scene is loaded, and
    // again on each further load.
    tx::engine().registerScene("Garage", [isTest](tx::Scene& s) {
      tx::SceneObject* root = s.createObject("GameContext");
      auto* ctx = root->addComponent<GameContext>();
      ctx->isTest = isTest;
      for (int i = 0; i < 6; ++i) {
        tx::SceneObject* t = tx::engine().templateScene().createObject("Fixture" + std::to_string(i));
        ctx->prefabs.emplace_back(t->addComponent<PlayShare>());
      }
    });
  }

  std::filesystem::path path_;
};

// The first root builds the managers and moves to the keep-alive scene. Loading the menu again
// brings a second root, which must remove itself without building anything.
TEST_F(RootTest, BuildsManagersOnceAndSurvivesReloads) {
  registerMenu(false);
  tx::engine().loadScene("Garage");
  tx::engine().frame(1.0f / 60);
  ASSERT_TRUE(GameContext::gameContext);
  GameContext* first = GameContext::gameContext.get();
  EXPECT_EQ(GameLc::packageName, "com.pelvorn.tarvix");
  ASSERT_NE(PlayerManager::Instance, nullptr);
  PlayerManager* players = PlayerManager::Instance;
  EXPECT_EQ(players->StartNum(), 1);
  // The first car is usable on a first start, without test mode.
  EXPECT_FALSE(CarManager::Instance->cars[0]->Locked());
  EXPECT_NE(MapManager::Instance, nullptr);
  // Real-money products are registered without a handler yet.
  EXPECT_EQ(first->ProDictionary.size(), 3u);
  EXPECT_TRUE(first->ProDictionary.count("remove.ads"));

  tx::engine().loadScene("Garage");
  tx::engine().frame(1.0f / 60);
  // The second frame gives the extra root's removal time to take effect before the scene is
  // searched.
  tx::engine().frame(1.0f / 60);
  EXPECT_EQ(GameContext::gameContext.get(), first);
  EXPECT_EQ(PlayerManager::Instance, players);
  // A second build would have counted another start and made this 2.
  EXPECT_EQ(players->StartNum(), 1);  // the copy built nothing
  EXPECT_EQ(tx::engine().activeScene()->findByName("GameContext"), nullptr);
  // The kept object is its own topmost parent, so no parent from the old scene can take it down.
  EXPECT_EQ(&first->object().transform().root()->object(), &first->object());
  EXPECT_EQ(first->object().scene(), &tx::engine().keepAliveScene());
}

// Test mode unlocks the cars and maps in memory and also writes the result to the preferences.
TEST_F(RootTest, TestModeUnlocksEverythingPermanently) {
  registerMenu(true);
  tx::engine().loadScene("Garage");
  tx::engine().frame(1.0f / 60);
  for (auto& car : CarManager::Instance->cars) EXPECT_FALSE(car->Locked());
  for (auto& m : MapManager::Instance->mapList) EXPECT_FALSE(m->Locked());
  // The stored text is "false", meaning not locked. Since it is in the preferences, it stays after
  // test mode is turned off.
  EXPECT_EQ(tx::PrefStore::get().getString("C.active5"), "false");
  EXPECT_EQ(tx::PrefStore::get().getString("EPISODE_LOCKED1"), "false");
}

TEST_F(RootTest, UnknownOpponentTemplateIsLogged) {
  registerMenu(false);
  tx::engine().loadScene("Garage");
  tx::engine().frame(1.0f / 60);
  tx::LogCapture log;
  // An unknown name gives null, so callers have to check the result.
  EXPECT_EQ(GameContext::gameContext->GetAICarByName("AI_Nobody"), nullptr);
  EXPECT_TRUE(log.contains("没有车__AI_Nobody"));
}

// One pool named "Sparks" with room for 3 instances, built on an empty scene. Small numbers let a
// few calls fill it.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::ResourceStore::get().reset();
    tx::engine().registerScene("S", [](tx::Scene&) {});
    tx::engine().loadScene("S");
    tx::engine().frame(0.02f);
    tx::registerTemplate("Spark", [](tx::SceneObject&) {});
    ObjectPool p;
    p.Name = "Sparks";
    p.MaxCount = 3;
    p.Prefab = tx::ResourceStore::get().load<tx::ObjectTemplate>("Spark")->root();
    list_.PoolList.push_back(p);
    ASSERT_TRUE(pools_.Build(list_));
  }
  ObjectPoolList list_;
  PoolManager pools_;
};

// Three calls fill the pool with visible instances. The fourth has no hidden one to reuse and no
// room to grow, so the oldest gives way.
TEST_F(PoolTest, FullPoolRecyclesTheOldest) {
  tx::SceneObject* a = pools_.GetObject("Sparks");
  tx::SceneObject* b = pools_.GetObject("Sparks");
  tx::SceneObject* c = pools_.GetObject("Sparks");
  ASSERT_TRUE(a && b && c);
  // A Ref turns false once its object is destroyed, while the plain pointer would be left dangling
  // and could not be tested.
  tx::Ref<tx::SceneObject> oldest(a);
  tx::SceneObject* d = pools_.GetObject("Sparks");
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(pools_.Pools().at("Sparks").PrefabList.size(), 3u);
  // The old instance is destroyed during a frame, so it may still exist right after the fourth
  // call.
  tx::engine().frame(0.02f);
  EXPECT_FALSE(oldest);
}

// A hidden instance is reused before a new one is made, even when the pool still has room.
TEST_F(PoolTest, HiddenInstanceIsHandedOutAgain) {
  tx::SceneObject* a = pools_.GetObject("Sparks");
  pools_.GetObject("Sparks");
  pools_.HideObjet(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pools_.GetObject("Sparks"), a);
  EXPECT_TRUE(a->activeSelf());
  // Two instances, not three: the third request took the hidden one and made it active again.
  EXPECT_EQ(pools_.Pools().at("Sparks").PrefabList.size(), 2u);
  pools_.HideAllObject("Sparks");
  EXPECT_FALSE(a->activeSelf());
  pools_.InitAllPool();
  // Hiding keeps the instances for reuse, while InitAllPool empties the list.
  EXPECT_TRUE(pools_.Pools().at("Sparks").PrefabList.empty());
}

TEST_F(PoolTest, UnknownPoolAndDuplicatesAreErrors) {
  tx::LogCapture log;
  EXPECT_EQ(pools_.GetObject("Nope"), nullptr);
  pools_.HideAllObject("Nope");
  // One error from GetObject and one from HideAllObject. Neither creates the missing pool.
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);
  EXPECT_TRUE(log.contains("没有这个 Nope 池子！"));
  PoolManager twice;
  ObjectPoolList dup = list_;
  dup.PoolList.push_back(list_.PoolList[0]);
  // The list now holds "Sparks" twice. Pools are found by name, so Build reports failure.
  EXPECT_FALSE(twice.Build(dup));
}

// The cache keeps failed lookups as well as successes, so a missing asset is not searched for on
// each request.
TEST(ResManagerTest, LoadsOnceAndCachesMisses) {
  tx::Engine::reset();
  tx::ResourceStore::get().reset();
  int builds = 0;
  tx::ResourceStore::get().registerFactory("Thing", [&](const std::string& n) {
    ++builds;
    auto a = std::make_shared<tx::Asset>();
    a->name = n;
    return a;
  });
  ResManager res;
  // Constructing the manager is enough to set the static pointer.
  EXPECT_EQ(ResManager::Instance, &res);
  auto first = res.LoadPrefab("Thing");
  auto second = res.LoadPrefab("Thing");
  EXPECT_EQ(first, second);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(res.LoadPrefab(""), nullptr);
  // An empty name returns null like a missing asset but leaves no entry behind, unlike
  // "Missing/Thing" below.
  EXPECT_FALSE(res.IsCached(""));
  EXPECT_EQ(res.LoadPrefab("Missing/Thing"), nullptr);
  EXPECT_TRUE(res.IsCached("Missing/Thing"));
  res.UnLoadPrefab("Thing");
  EXPECT_FALSE(res.IsCached("Thing"));
}

TEST(LogsLcTest, KeepsLinesInOrder) {
  // The text is static and may hold lines from earlier tests.
  LogsLc::logstr.clear();
  LogsLc::Log("a");
  LogsLc::Log("b");
  EXPECT_EQ(LogsLc::logstr, "a\r\nb\r\n");
}

}  // namespace

#include "engine/render/MeshRenderer.h"
#include "game/shell/ObjectRenderSorting.h"
#include "game/shell/ShowFPS.h"
#include "game/shell/TestRotation.h"

namespace {

// An empty running scene to which single components are added directly, without the root or its
// managers.
class ShellComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::engine().registerScene("S", [](tx::Scene&) {});
    tx::engine().loadScene("S");
    tx::engine().frame(0.02f);
  }
  tx::SceneObject* make(const char* name) { return tx::engine().activeScene()->createObject(name); }
};

TEST_F(ShellComponents, ShowFpsMeasuresRealTimeOverItsInterval) {
  auto* fps = make("fps")->addComponent<ShowFPS>();
  tx::engine().clock().timeScale = 0;  // the overlay counts real frames, not game time
  // 31 frames of 1/60 second make about 0.517 seconds, just past one half-second interval, so one
  // sample has been taken.
  for (int i = 0; i < 31; ++i) tx::engine().frame(1.0f / 60);
  // The frame that closes an interval counts in it too, so half-second samples read two high.
  EXPECT_NEAR(fps->Fps(), 60.0f, 2.5f);
}

// After a starting frame, 50 frames of 0.02 seconds make one second, which at 90 degrees per
// second is a quarter turn.
TEST_F(ShellComponents, TestRotationTurnsAboutForwardByAnglePerSecond) {
  auto* obj = make("spinner");
  obj->addComponent<TestRotation>()->Angle = 90;
  tx::engine().frame(0.02f);  // starts
  for (int i = 0; i < 50; ++i) tx::engine().frame(0.02f);
  tx::Vec3 up = obj->transform().up();
  // The absolute value accepts a turn either way. The margin of 0.05 allows about 18 degrees, so
  // one frame more or less, 1.8 degrees, does not matter.
  EXPECT_NEAR(std::fabs(up.x), 1.0f, 0.05f);  // a quarter turn about z moves up onto the x axis
}

TEST_F(ShellComponents, RenderSortingSetsQueueOnOwnOrChildrenMaterials) {
  auto* own = make("own");
  auto* r = own->addComponent<tx::MeshRenderer>();
  r->setSharedMaterial(std::make_shared<tx::Material>());
  auto ownSorting = std::make_unique<ObjectRenderSorting>();
  ownSorting->queue = 3100;  // set before it wakes, as a scene object's value is
  own->addComponent(std::move(ownSorting));
  // No frame has run since the component was added: the queue is applied as it wakes, which is why
  // it had to be set beforehand.
  EXPECT_EQ(r->sharedMaterial()->renderQueue, 3100);

  auto* parent = make("parent");
  auto* child = parent->createChild("child");
  auto* cr = child->addComponent<tx::MeshRenderer>();
  cr->setSharedMaterial(std::make_shared<tx::Material>());
  auto sorting = std::make_unique<ObjectRenderSorting>();
  // Sends the queue to the child's material. The parent has no renderer of its own.
  sorting->applyToChildren = true;
  sorting->queue = 2500;
  parent->addComponent(std::move(sorting));
  EXPECT_EQ(cr->sharedMaterial()->renderQueue, 2500);

  tx::LogCapture log;
  // With no renderer to work on, the component logs and carries on.
  make("bare")->addComponent<ObjectRenderSorting>();
  EXPECT_TRUE(log.contains("No renderer found on this GameObject"));
}

}  // namespace

#include "game/ui/GoodMono.h"
#include "game/shell/LoadLevelUnDestroy.h"

namespace {

// A confirmed purchase goes to the one item registered for its product id. Registering another
// item for the same id replaces the first.
TEST_F(RootTest, ConfirmedPurchaseGrantsThroughTheLastRegisteredItem) {
  registerMenu(false);
  tx::engine().loadScene("Garage");
  tx::engine().frame(1.0f / 60);
  GameContext& ctx = *GameContext::gameContext;
  tx::LogCapture log;
  ctx.GetDiaEvent("com.example.dia1");  // known product, nobody handles it yet
  ctx.GetDiaEvent("no.such.product");
  // A known product without an item and an unknown product each log one error, and the tickets
  // stay at 20.
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);
  EXPECT_EQ(PlayerManager::Instance->Tickets(), 20);

  auto* shopItem = tx::engine().activeScene()->createObject("shop")->addComponent<GoodMono>();
  shopItem->Init(1);
  auto* pauseItem = tx::engine().activeScene()->createObject("pause")->addComponent<GoodMono>();
  pauseItem->Init(1);
  EXPECT_EQ(ctx.ProDictionary["com.example.dia1"].get(), pauseItem);
  ctx.GetDiaEvent("com.example.dia1");
  // From 20 to 80 is one grant of 60. Had both items been paid, the result would be 140.
  EXPECT_EQ(PlayerManager::Instance->Tickets(), 80);
}

// Two classes with the same behaviour keep separate static pointers, so the first holder of one
// class does not make the other's remove itself.
TEST(KeepAliveHolders, FirstCopySurvivesLoadsAndEachClassGuardsItsOwn) {
  tx::Engine::reset();
  // The pointers are static, so what an earlier test left there could make the first holder look
  // like a copy.
  LoadLevelUnDestroy::Instance = nullptr;
  LoadLevelUnDestroyLc::Instance = nullptr;
  tx::engine().registerScene("S", [](tx::Scene& s) {
    s.createObject("Holder")->addComponent<LoadLevelUnDestroy>();
    s.createObject("HolderLc")->addComponent<LoadLevelUnDestroyLc>();
  });
  tx::engine().loadScene("S");
  tx::engine().frame(0.02f);
  tx::SceneObject* first = LoadLevelUnDestroy::Instance.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(LoadLevelUnDestroyLc::Instance);
  EXPECT_NE(LoadLevelUnDestroyLc::Instance.get(), first);
  tx::engine().loadScene("S");
  tx::engine().frame(0.02f);
  tx::engine().frame(0.02f);
  EXPECT_EQ(LoadLevelUnDestroy::Instance.get(), first);
  int holders = 0;
  // Adds 1 for each kept root named "Holder". With the check on the active scene below, it shows
  // that the copy was neither kept nor left behind.
  for (auto& r : tx::engine().keepAliveScene().roots()) holders += r->name == "Holder";
  EXPECT_EQ(holders, 1);
  EXPECT_EQ(tx::engine().activeScene()->findByName("Holder"), nullptr);
  tx::Engine::reset();
}

}  // namespace

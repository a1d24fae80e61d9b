// Text tables in the chosen language and the components that show them.
#include <gtest/gtest.h>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/data/TextLuangerManager.h"

namespace {

class LocalisationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::ResourceStore::get().reset();
    tx::ResourceStore::get().setRoot(TARVIX_TEST_DATA "/records");
    tx::engine().registerScene("S", [](tx::Scene&) {});
    tx::engine().loadScene("S");
    tx::engine().frame(0.02f);
    TextLuangerManager::Clear();
    TextLuangerManager::InitDicByLuange(LanguageType::English);
  }
  void TearDown() override {
    TextLuangerManager::Clear();
    tx::Engine::reset();
  }

  template <class C>
  C* widget(const char* name) {
    tx::SceneObject* o = tx::engine().activeScene()->createObject(name);
    o->addComponent<tx::Text>();
    return o->addComponent<C>();
  }
  static std::string textOf(tx::Component* c) { return c->getComponent<tx::Text>()->text(); }
};

TEST_F(LocalisationTest, LooksUpTagsIdsAndDriverNames) {
  EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Coin).value_or(""), "tag3");
  EXPECT_EQ(TextLuangerManager::GetStringById(9).value_or(""), "nine");
  EXPECT_FALSE(TextLuangerManager::GetStringById(12345).has_value());
  ASSERT_EQ(TextLuangerManager::aiRacerName.size(), 2u);
  EXPECT_EQ(TextLuangerManager::aiRacerName[1], "Nova");
  TextLuangerManager::InitDicByLuange(LanguageType::Chinese);
  EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Coin).value_or(""), "标签3");
  EXPECT_EQ(TextLuangerManager::aiRacerName[0], "烈焰");
}

TEST_F(LocalisationTest, JoinsSeveralIdsWithLineBreaks) {
  auto* t = widget<UIWjTextInt>("desc");
  t->Init(std::vector<int>{5, 9});
  tx::engine().frame(0.02f);  // registers itself before its first frame
  EXPECT_EQ(textOf(t), "five\nnine");
}

TEST_F(LocalisationTest, LanguageChangeRetextsRegisteredComponents) {
  auto* tag = widget<UIWjTextTag>("coin");
  tag->textTag = TextTag::Coin;
  auto* id = widget<UIWjTextInt>("name");
  id->Init(100);
  auto* manual = widget<UIWjTextTag>("manual");
  manual->startRegister = false;
  manual->textTag = TextTag::Gift;
  tx::engine().frame(0.02f);
  EXPECT_EQ(textOf(tag), "tag3");
  EXPECT_EQ(textOf(id), "Episode One");
  EXPECT_EQ(textOf(manual), "");

  TextLuangerManager::ChangeLuanage(LanguageType::Chinese);
  EXPECT_EQ(textOf(tag), "标签3");
  EXPECT_EQ(textOf(id), "第一章");
  EXPECT_EQ(textOf(manual), "");
}

TEST_F(LocalisationTest, ClearForgetsComponentsOfThePreviousScene) {
  auto* tag = widget<UIWjTextTag>("coin");
  tag->textTag = TextTag::Coin;
  tx::engine().frame(0.02f);
  TextLuangerManager::Clear();
  TextLuangerManager::ChangeLuanage(LanguageType::Chinese);
  EXPECT_EQ(textOf(tag), "tag3");
}

TEST_F(LocalisationTest, AbsentIdIsLoggedAndLeavesTheText) {
  auto* t = widget<UIWjTextInt>("bad");
  t->Init(777);
  tx::LogCapture log;
  tx::engine().frame(0.02f);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "777"));
  EXPECT_EQ(textOf(t), "");
}

}  // namespace

// The one notice a run shows when progress cannot be saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/ui/MessageWindowView.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Text.h"
#include "game/data/TextLuangerManager.h"
#include "game/ui/MessageWindow.h"
#include "tests/game/ui/UiGameTest.h"

namespace fs = std::filesystem;

namespace {

class SaveWarningTest : public uitest::UiGameTest {
 protected:
  void SetUp() override {
    UiGameTest::SetUp();
    dir_ = fs::temp_directory_path() / ("tarvix-save-warning-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tx::ResourceStore::get().reset();
    tx::ResourceStore::get().setRoot(TARVIX_ASSETS_DIR);
    TextLuangerManager::InitDicByLuange(LanguageType::English);
  }
  void TearDown() override {
    tx::PrefStore::close();
    fs::remove_all(dir_);
    UiGameTest::TearDown();
  }
  void startScene() {
    tx::engine().registerScene("Menu", [](tx::Scene& s) { buildMessageWindow(*widgets::canvas(s)); });
    tx::engine().loadScene("Menu");
    step();
    w = MessageWindow::Instance.get();
    ASSERT_NE(w, nullptr);
  }
  bool noticeShown() const { return w->object().activeSelf() && w->tusi->activeSelf(); }
  // A store whose folder cannot be made: the parent is a file.
  void openUnsavableStore() {
    std::ofstream(dir_ / "file") << "x";
    tx::PrefStore::open((dir_ / "file" / "prefs.db").string());
    ASSERT_FALSE(tx::PrefStore::get().saveProblem().empty());
  }

  fs::path dir_;
  MessageWindow* w = nullptr;
};

const char* kNotice = "Progress can't be saved: changes made this session will be lost.";

TEST_F(SaveWarningTest, AStoreThatCannotSaveIsToldOncePerRun) {
  openUnsavableStore();
  startScene();
  step();
  ASSERT_TRUE(noticeShown());
  EXPECT_EQ(w->txtMessageTuSi->text(), kNotice);
  run(3.0f);  // the notice has come and gone
  EXPECT_FALSE(noticeShown());

  // A scene loaded later in the same run says nothing more.
  tx::engine().loadScene("Menu");
  step(3);
  w = MessageWindow::Instance.get();
  EXPECT_FALSE(noticeShown());
}

// The window watches the store, so trouble that starts in the middle of play is told when it starts.
TEST_F(SaveWarningTest, AHealthyStoreSaysNothingUntilItCannotSave) {
  tx::PrefStore::open((dir_ / "prefs.db").string());
  startScene();
  step(3);
  EXPECT_FALSE(noticeShown());
  openUnsavableStore();
  step();
  EXPECT_TRUE(noticeShown());
  EXPECT_EQ(w->txtMessageTuSi->text(), kNotice);
}

}  // namespace

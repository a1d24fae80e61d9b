/*
 * Runs the managers against a private temporary folder that holds the preference file, while
 * tables are read from tablesDir_. The folder outlives stop(), so a following start() reopens the
 * same preferences.
 */
#include "tests/support/GameFixture.h"

#include <unistd.h>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/CarManager.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/Managers.h"

GameFixture::GameFixture(std::string tablesDir, int carCount) : tablesDir_(std::move(tablesDir)), carCount_(carCount) {
  static int serial = 0;
  // The process id separates parallel test processes, and the serial separates fixtures within one
  // process.
  dir_ = std::filesystem::temp_directory_path() /
         ("tarvix-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(dir_);
  prefsPath_ = dir_ / "prefs.db";
  tx::Engine::reset();
  tx::ResourceStore::get().reset();
  tx::ResourceStore::get().setRoot(tablesDir_);
  start();
}

GameFixture::~GameFixture() {
  stop();
  tx::PrefStore::close();
  TextLuangerManager::Clear();
  tx::Engine::reset();
  std::error_code ec;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::filesystem::remove_all(dir_, ec);
}

void GameFixture::start() {
  tx::PrefStore::open(prefsPath_.string());
  std::vector<std::optional<CarTemplateLook>> looks;
  for (int i = 0; i < carCount_; ++i)
    looks.push_back(CarTemplateLook{"Fixture" + std::to_string(i), tx::Color(0.1f * static_cast<float>(i), 0.2f, 0.3f, 1)});
  m_ = std::make_unique<Managers>(looks, nullptr);
}

void GameFixture::stop() {
  // The managers go before the store closes. Until the next start() m_ is null, so the accessors
  // below must not be called, and references taken earlier dangle.
  m_.reset();
  tx::PrefStore::close();
}

PlayerManager& GameFixture::player() { return *m_->player; }
SetManager& GameFixture::settings() { return *m_->settings; }
CarManager& GameFixture::cars() { return *m_->cars; }
MapManager& GameFixture::maps() { return *m_->maps; }

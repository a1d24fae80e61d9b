#include "tests/support/GameFixture.h"

#include <unistd.h>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Material.h"
#include "game/data/CarManager.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/ResManager.h"
#include "game/vehicles/PlayShare.h"

struct GameFixture::Managers {
  std::unique_ptr<GameDataGet> data;
  std::unique_ptr<PlayerManager> player;
  std::unique_ptr<SetManager> settings;
  std::unique_ptr<ResManager> res;
  std::unique_ptr<CarManager> cars;
  std::unique_ptr<MapManager> maps;
  ~Managers() {
    maps.reset();
    cars.reset();
    res.reset();
    settings.reset();
    player.reset();
    data.reset();
  }
};

GameFixture::GameFixture(std::string tablesDir, int carCount) : tablesDir_(std::move(tablesDir)), carCount_(carCount) {
  static int serial = 0;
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
  std::filesystem::remove_all(dir_, ec);
}

void GameFixture::start() {
  tx::PrefStore::open(prefsPath_.string());
  templates_.clear();
  for (int i = 0; i < carCount_; ++i) {
    tx::SceneObject* t = tx::engine().templateScene().createObject("Fixture" + std::to_string(i));
    auto* ps = t->addComponent<PlayShare>();
    ps->bodyMaterial = std::make_shared<tx::Material>("body");
    ps->bodyMaterial->setColor("_DiffuseColor", tx::Color(0.1f * static_cast<float>(i), 0.2f, 0.3f, 1));
    templates_.emplace_back(ps);
  }
  m_ = std::make_unique<Managers>();
  m_->data = std::make_unique<GameDataGet>();
  m_->player = std::make_unique<PlayerManager>();
  m_->settings = std::make_unique<SetManager>();
  m_->res = std::make_unique<ResManager>();
  m_->cars = std::make_unique<CarManager>(templates_);
  m_->maps = std::make_unique<MapManager>();
}

void GameFixture::stop() {
  m_.reset();
  for (auto& t : templates_)
    if (t) tx::engine().destroy(&t->object());
  templates_.clear();
  tx::PrefStore::close();
}

PlayerManager& GameFixture::player() { return *m_->player; }
SetManager& GameFixture::settings() { return *m_->settings; }
CarManager& GameFixture::cars() { return *m_->cars; }
MapManager& GameFixture::maps() { return *m_->maps; }

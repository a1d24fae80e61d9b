#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

class GameDataGet;
class PlayerManager;
class SetManager;
class CarManager;
class MapManager;
class ResManager;
class PlayShare;

// The game's managers over a real preference file and a folder of small tables, built in the root's
// order. restart() tears them down and builds them again on the same file, as a new start would.
class GameFixture {
 public:
  explicit GameFixture(std::string tablesDir = TARVIX_TEST_DATA "/records", int carCount = 6);
  ~GameFixture();

  void start();
  void stop();
  void restart() {
    stop();
    start();
  }
  const std::filesystem::path& prefsPath() const { return prefsPath_; }

  PlayerManager& player();
  SetManager& settings();
  CarManager& cars();
  MapManager& maps();

 private:
  struct Managers;
  std::string tablesDir_;
  int carCount_;
  std::filesystem::path dir_;
  std::filesystem::path prefsPath_;
  std::vector<tx::Ref<PlayShare>> templates_;
  std::unique_ptr<Managers> m_;
};

#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class PlayerManager;
class SetManager;
class CarManager;
class MapManager;
class Managers;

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
  std::string tablesDir_;
  int carCount_;
  std::filesystem::path dir_;
  std::filesystem::path prefsPath_;
  std::unique_ptr<Managers> m_;
};

#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/data/GameDataGet.h"
#include "game/common/GameMode.h"

// One map (race): its table data and its persisted progress.
class Map {
 public:
  static constexpr const char* STR_MAPLOCKED = "STR_MAPLOCKED";
  static constexpr const char* STR_STAR = "STR_STAR";
  static constexpr const char* STR_BESTTIME = "STR_BESTTIME";

  explicit Map(int id);

  int Id() const { return id; }
  bool Locked() const { return locked; }
  void SetLocked(bool v);
  int StarNum() const { return starNum; }
  // Only ever raises the stored count.
  void SetStarNum(int v);
  float BestTime() const { return bestTime; }
  // Only ever lowers the stored time, except that the first finished time is always stored.
  void SetBestTime(float t);

  int id = 0;
  bool isexam = false;
  bool played = false;
  int level_name = 0;
  std::string scene_name;
  int episodeid = 0;
  int lap = 1;
  int sceneId = 0;
  int levelindex = 0;
  int busNum = 0;
  int copNum = 0;
  float passtimer = 0;
  int aiAcc = 0;
  int advice_car = 0;
  int first_price = 0;
  int record = 0;
  std::array<int, 3> award{};
  bool level_unlock_price_type = true;
  int level_unlock_price = 0;
  int des = 0;
  GameMode gameMode = GameMode::Classics;
  std::vector<AiCar> aiCars;

 private:
  bool locked = true;
  float bestTime = 0;
  int starNum = 0;
};

// An episode: its maps in id order (the exam last), its lock and its exam data.
class Episode {
 public:
  static constexpr const char* EPISODE_LOCKED = "EPISODE_LOCKED";

  explicit Episode(int id);

  bool EpisodeLocked() const { return episodeLocked; }
  void SetEpisodeLocked(bool v);
  Map* ExamMap() const { return maps.empty() ? nullptr : maps.back(); }

  int id = 0;
  std::vector<Map*> maps;
  int currentMapIndexIn = 0;
  int episode_name = 0;
  bool exam_price_type = true;
  int exam_price = 0;
  int exam_sceneid = 0;
  std::string exam_scene_name;
  int exam_level_name = 0;
  std::vector<int> exam_des;

 private:
  bool episodeLocked = true;
};

#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vec.h"
#include "game/common/GameMode.h"
#include "game/race/RaceRecords.h"
#include "game/vehicles/RaceLinks.h"

namespace tx {
class SceneObject;
class Text;
}  // namespace tx
class AIWaypointsContainer;
class Map;
class RadialBlurEffect2;
class Zelk_AICarController;
class Zelk_CarControllerV3;

// Runs one race: spawns the field on the grid, hands the player's car to the input and the camera,
// releases the cars at the green light, keeps the race clock, watches for the wrong way, ranks the
// cars, runs the nitro boosts and ends the race with its settlement. One per race, built by
// CreateControl for the map's mode and kept in GameMgr::gameControll.
//
// Sources by duty: GameControll.cpp (constructor, clock, wrong way, race links),
// GameControllGuide.cpp (the factory and the tutorial's nitro),
// GameControllSpawn.cpp (field, player, HUD bindings, green light), GameControllRanking.cpp (ranking
// pass, rank and lap reactions, banners), GameControllNitro.cpp (both boosts, AI nitro rolls),
// GameControllSettlement.cpp (race end, stars, results record).
class GameControll : public RaceLinks {
 public:
  // A new controller: GC_Guide in the tutorial scene, else the mode's; none (logged) for a mode
  // outside 0-3.
  static std::shared_ptr<GameControll> CreateControl(bool guideScene, GameMode gm);

  // Reads the current map and the chosen layout (GamePlay::Instance->currentLevel must be set).
  GameControll();
  ~GameControll() override;
  GameControll(const GameControll&) = delete;
  GameControll& operator=(const GameControll&) = delete;

  // --- state (declaration order of the race's own record) ---
  bool over = false;
  bool start = false;
  bool useFull = false;
  int star = 0;
  int useNosNum = 0;
  int collisionNum = 0;
  float time = 0;  // clock of the current lap
  bool usefulltime = false;
  bool usenostime = false;
  float fullTime = 0;  // nitro gauge, seconds of boost
  float nosTime = 0;   // big boost left, seconds
  int decliningrate = 0;
  float cameraMaxFov = 0;
  bool isForward = true;
  int minute = 0;
  int second = 0;
  float millisecond = 0;
  float alltime = 0;
  int rankTemp = 0;
  int lapTemp = 0;
  float probability0 = 35, probability1 = 35, probability2 = 35;
  tx::Ref<Zelk_CarControllerV3> playerCarControll;
  tx::Ref<Zelk_AICarController> playerAICarControll;
  std::vector<tx::Ref<Zelk_AICarController>> cars;        // opponents in grid order, then the player
  std::vector<tx::Ref<Zelk_AICarController>> activeCars;  // still racing
  std::vector<LapdateArgs> lapdates;
  tx::Ref<RadialBlurEffect2> fbp;
  std::vector<std::string> rank_UpMusicName{"voice/voice_yeah", "voice/voice_wow"};
  std::vector<std::string> rank_DownMusicName{"voice/voice_hey", "voice/voice_ola", "voice/voice_uoh"};
  std::vector<std::string> small_NosMusicName{"voice/voice_yaho", "voice/perfect"};
  std::vector<std::string> big_NosMusicName{"voice/voice_yaho", "voice/voice_yahaho", "voice/gogogo"};
  float lastPlyaAuidoTime = -1000;  // long ago: the first rank change of a race may speak
  bool fireactive = false, cratelap2 = false, cratelap3 = false, cratefinsih = false;
  float txtUpdateTimer = 0;
  std::string m = ":", mm = "00", mmm = "000";
  tx::Vec3 temp2;
  float t = 0;
  bool imgfullGLactive = true;
  float checkDirTime = 0;
  bool nixing = false;
  float nixingTimer = 0;
  float tempFulltime = 0;
  // The results record handed to the results screen; set once, by GameOver.
  std::optional<OverArgs> results;

  // --- the race, in the order the race scene calls it ---
  virtual void GameStart(const std::vector<tx::Ref<AIWaypointsContainer>>& points,
                         const std::vector<tx::Ref<tx::SceneObject>>& aiSpawnPoint);
  void InitPlayer();
  virtual void LoadMaps();
  virtual void GameRacing();
  virtual void LateUpdate();
  virtual void CalculateAndUpdateTime();
  // Writes the clock's three labels from minute, second and millisecond as they stand.
  void ShowClock();
  void CheckDir();

  // --- ranking and laps ---
  void CalcuCarsDisAndRank();
  void UpdateRankAndLapView();

  // --- nitro ---
  void PlayerUseFull();
  void UseFullInGame();                 // the small boost
  void UseFullInGame(bool showGetNos);  // the big boost
  void UseFullInGuide();
  void AiNos();

  // --- race end ---
  virtual void GameOver();
  virtual OverArgs Settlement();
  virtual void CalculateStar(int rank);
  void PassCurrentMap();
  tx::Routine ShowOverPanel(OverArgs oa);

  // --- what the cars reach (RaceLinks) ---
  void AddFull(int ft) override;
  void RegisterLookAtMeTran(tx::SceneObject& label) override;
  void SetStartCameraPos() override;
  void HideCar(Zelk_AICarController& car) override;
  void CountCollision() override;
  std::optional<CrashClips> GetCrashClips() override;

 protected:
  // The map being raced; none outside a career race (logged by the caller that needs it).
  static Map* currentMap();
  // Writes a label the race scene may lack (a missing one was reported when the race was set up).
  static void setLabel(const tx::Ref<tx::Text>& label, const std::string& text);
  // Counts one whole second of race clock: seconds, minutes and their labels.
  void SecondTicked();
  // The fraction and speed labels, refreshed every 0.1 s of clock.
  void RefreshFastLabels(float delta);
  // The clock's hundredths, never "100" (just short of a whole second rounds up before it ticks).
  std::string HundredthsText() const;
  // The player's driver component; null when the spawn failed.
  Zelk_AICarController* player() const;
  // The cars still racing that still exist, for the ranking calls.
  std::vector<Zelk_AICarController*> liveActiveCars() const;
  // After the last ranking pass: cars that share a rank are told apart by grid order (the earlier
  // car in `cars` first), so the final ranks are 1..N, each once.
  void BreakRankTies();
  // One results row per car of `cars` at index rank - 1, with the controller's time for the player.
  std::vector<OverRankInfoArgs> RowsByRank() const;
  // The results record from its rows (by rank - 1), as every mode builds it.
  OverArgs MakeOverArgs(std::vector<OverRankInfoArgs> rows) const;
  void cameraShake(float delta);
  void endBoost();
  // Sets the nitro gauge's fill from fullTime.
  void showGauge();
  // The voice clip of a list, 7 times in 10, not interrupting one already playing.
  static void maybeSpeak(const std::vector<std::string>& clips);
};

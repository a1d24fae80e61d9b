#pragma once
#include "engine/ui/Event.h"
#include "game/data/Player.h"

// The process-wide facade every screen and the race use to read and change the profile.
class PlayerManager {
 public:
  static inline PlayerManager* Instance = nullptr;

  PlayerManager();
  ~PlayerManager();

  Player player;

  void AddCoins(int num);
  bool GetCoins(int num);
  void AddTickets(int num);
  bool GetTickets(int num);
  void AddNos(int num);
  bool GetNos(int num);

  int Coins() const { return player.Coins(); }
  int Tickets() const { return player.Tickets(); }
  int Nos() const { return player.Nos(); }
  int UsedNos() const { return player.Usednos(); }
  int Getcoins() const { return player.Getcoins(); }
  int UsedDia() const { return player.Useddia(); }
  // Sum of the best star counts of every map.
  int Star() const;

  bool CheckForHave(int goodid) const { return player.CheckForHave(goodid); }
  void SetGoodHave(int goodid) { player.SetGoodHave(goodid); }

  bool RemoveAds() const { return player.RemoveAds(); }
  // Stores the flag, then tells RemoveAdsChanged (the platform facade's hook listens).
  void SetRemoveAds(bool v);
  tx::Event<bool> RemoveAdsChanged;
  bool GuideEd() const { return player.Guideed(); }
  void SetGuideEd(bool v) { player.SetGuideed(v); }
  int PlayNum() const { return player.Playnum(); }
  void SetPlayNum(int v) { player.SetPlaynum(v); }
  int StartNum() const { return player.Startnum(); }
  void SetStartNum(int v) { player.SetStartnum(v); }
  bool Frist_three_star() const { return player.Frist_three_star(); }
  void SetFrist_three_star(bool v) { player.SetFrist_three_star(v); }
  bool Frist_unlocked_level_c() const { return player.Frist_unlocked_level_c(); }
  void SetFrist_unlocked_level_c(bool v) { player.SetFrist_unlocked_level_c(v); }
  bool Frist_used_nos() const { return player.Frist_used_nos(); }
  void SetFrist_used_nos(bool v) { player.SetFrist_used_nos(v); }

 private:
  static Player makePlayer();
};

/*
 * Gives typed access to the saved profile. The getters without a goods id answer from members
 * filled by the constructor, so they do not touch the store; changes must go through the setters,
 * which keep member and store equal. Goods ownership is the exception and lives in the store
 * alone.
 */
#pragma once
#include <string>

// The persisted player profile: currencies, lifetime counters and one-time flags.
// Every setter writes its key at once.
class Player {
 public:
  // These strings name the values in existing saves: changing one makes the old value unreachable,
  // and the default comes back.
  static constexpr const char* STR_COINS = "STR_COINS";
  static constexpr const char* STR_TICKETS = "STR_TICKETS";
  static constexpr const char* STR_NOS = "STR_NOS";
  static constexpr const char* STR_START = "STR_START";
  static constexpr const char* STR_GUIDE_ED = "STR_GUIDE_ED";
  static constexpr const char* STR_REMOVE_ADS = "STR_REMOVE_ADS";
  static constexpr const char* STR_PLAYNUM = "STR_PLAYNUM";
  // A prefix: the goods id is appended to form the key.
  static constexpr const char* STR_GOOD = "STR_GOOD";
  static constexpr const char* STR_USEDNOS = "STR_USEDNOS";
  static constexpr const char* STR_GETCOINS = "STR_GETCOINS";
  static constexpr const char* STR_USEDDIA = "STR_USEDDIA";
  static constexpr const char* STR_FRIST_THREE = "STR_FRIST_THREE";
  static constexpr const char* STR_FRIST_UNLOCKCAR_LEVEL_C = "STR_FRIST_UNLOCKCAR_LEVEL_C";
  static constexpr const char* STR_FRIST_USEDNOSNUM = "STR_FRIST_USEDNOSNUM";

  // Reads every field from the store, with the player table's defaults for the currencies.
  Player(int defaultCoins, int defaultDiamond, int defaultNos);

  int Coins() const { return coins; }
  void SetCoins(int v);
  int Tickets() const { return diamond; }
  void SetTickets(int v);
  int Nos() const { return nos; }
  void SetNos(int v);
  bool RemoveAds() const { return removeAds; }
  void SetRemoveAds(bool v);
  bool Guideed() const { return guideed; }
  void SetGuideed(bool v);
  int Playnum() const { return playnum; }
  void SetPlaynum(int v);
  int Startnum() const { return startnum; }
  void SetStartnum(int v);
  int Usednos() const { return usednos; }
  void SetUsednos(int v);
  int Getcoins() const { return getcoins; }
  void SetGetcoins(int v);
  int Useddia() const { return useddia; }
  void SetUseddia(int v);
  bool Frist_three_star() const { return frist_three_star; }
  void SetFrist_three_star(bool v);
  bool Frist_unlocked_level_c() const { return frist_unlocked_level_c; }
  void SetFrist_unlocked_level_c(bool v);
  bool Frist_used_nos() const { return frist_used_nos; }
  void SetFrist_used_nos(bool v);

  bool CheckForHave(int goodid) const;
  void SetGoodHave(int goodid);

 private:
  int coins = 0;
  // Callers see this as Tickets, and it is saved under STR_TICKETS.
  int diamond = 0;
  int nos = 0;
  bool removeAds = false;
  bool guideed = false;
  int playnum = 0;
  int startnum = 0;
  // The three counters here are running totals that PlayerManager raises beside the balances.
  // Adding 100 coins and then spending 30 leaves coins 70 higher but getcoins 100 higher.
  int usednos = 0;
  int getcoins = 0;
  int useddia = 0;
  bool frist_three_star = false;
  bool frist_unlocked_level_c = false;
  bool frist_used_nos = false;
};

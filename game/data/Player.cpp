/*
 * Loads the player profile into members and saves it one key at a time. Numbers go straight to the
 * preference store, while flags go through SaveStore, which encodes them as text, so a key must be
 * read and written by the same route. Goods ownership has no member and is looked up in the store
 * on each call.
 */
#include "game/data/Player.h"

#include "engine/prefs/PrefStore.h"
#include "game/data/SaveStore.h"

namespace {
tx::PrefStore& prefs() { return tx::PrefStore::get(); }
// Goods id 7 gives the key STR_GOOD7.
std::string goodKey(int goodid) { return std::string(Player::STR_GOOD) + std::to_string(goodid); }
}  // namespace

Player::Player(int defaultCoins, int defaultDiamond, int defaultNos) {
  // The currencies are read but not written back here, unlike the three counters below.
  coins = prefs().getInt(STR_COINS, defaultCoins);
  diamond = prefs().getInt(STR_TICKETS, defaultDiamond);
  nos = prefs().getInt(STR_NOS, defaultNos);
  // These three go through their setters, which write the values back unchanged.
  SetUsednos(prefs().getInt(STR_USEDNOS, 0));
  SetGetcoins(prefs().getInt(STR_GETCOINS, 0));
  SetUseddia(prefs().getInt(STR_USEDDIA, 0));
  playnum = prefs().getInt(STR_PLAYNUM, 0);
  startnum = prefs().getInt(STR_START, 0);
  removeAds = SaveStore::GetBool(STR_REMOVE_ADS, false);
  guideed = SaveStore::GetBool(STR_GUIDE_ED, false);
  frist_three_star = SaveStore::GetBool(STR_FRIST_THREE, false);
  frist_unlocked_level_c = SaveStore::GetBool(STR_FRIST_UNLOCKCAR_LEVEL_C, false);
  frist_used_nos = SaveStore::GetBool(STR_FRIST_USEDNOSNUM, false);
}

// The inner assignment updates the member, and its result is what gets saved. No range is checked
// here; PlayerManager refuses negative amounts before calling.
void Player::SetCoins(int v) { prefs().setInt(STR_COINS, coins = v); }
void Player::SetTickets(int v) { prefs().setInt(STR_TICKETS, diamond = v); }
void Player::SetNos(int v) { prefs().setInt(STR_NOS, nos = v); }
void Player::SetRemoveAds(bool v) { SaveStore::SetBool(STR_REMOVE_ADS, removeAds = v); }
void Player::SetGuideed(bool v) { SaveStore::SetBool(STR_GUIDE_ED, guideed = v); }
void Player::SetPlaynum(int v) { prefs().setInt(STR_PLAYNUM, playnum = v); }
void Player::SetStartnum(int v) { prefs().setInt(STR_START, startnum = v); }
void Player::SetUsednos(int v) { prefs().setInt(STR_USEDNOS, usednos = v); }
void Player::SetGetcoins(int v) { prefs().setInt(STR_GETCOINS, getcoins = v); }
void Player::SetUseddia(int v) { prefs().setInt(STR_USEDDIA, useddia = v); }
void Player::SetFrist_three_star(bool v) { SaveStore::SetBool(STR_FRIST_THREE, frist_three_star = v); }
void Player::SetFrist_unlocked_level_c(bool v) {
  SaveStore::SetBool(STR_FRIST_UNLOCKCAR_LEVEL_C, frist_unlocked_level_c = v);
}
void Player::SetFrist_used_nos(bool v) { SaveStore::SetBool(STR_FRIST_USEDNOSNUM, frist_used_nos = v); }

bool Player::CheckForHave(int goodid) const { return SaveStore::GetBool(goodKey(goodid), false); }
// Marking the same goods twice has no further effect, and no method of this class clears the mark.
void Player::SetGoodHave(int goodid) { SaveStore::SetBool(goodKey(goodid), true); }

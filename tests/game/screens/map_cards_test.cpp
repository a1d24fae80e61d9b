// The level map's pages and cards as the career's progress fills them, and picking a card.
#include "engine/physics/Collider.h"
#include "game/common/Help.h"
#include "tests/game/screens/map_fixture.h"

namespace maptest {
namespace {

// Episode 0: map 0 won with 2 stars, map 1 open but never finished, map 2 and on locked.
class MapCards : public MapTest {
 protected:
  // Runs from the fixture's SetUp before the menu scene is built, so the cards find this progress
  // when they are first filled.
  void prepare(MapManager& maps) override {
    Map& won = *maps.Episodes[0]->maps[0];
    won.SetStarNum(2);
    won.SetBestTime(83.456f);
    maps.Episodes[0]->maps[1]->SetLocked(false);
    // The map opens on the page of the current map's episode, so this also decides which page the
    // tests start on.
    maps.currentMap = &won;
  }
  static int bright(const MapSelelct& c) {
    int n = 0;
    // Compares the sprite alone and adds 1 for each match; a hidden star with the bright sprite
    // would count too, so visibility is checked separately.
    for (auto& s : c.stars) n += s->sprite() == c.brightStar;
    return n;
  }
};

TEST_F(MapCards, APlayedMapShowsItsStarsAndBestTime) {
  MapSelelct& c = *card(0, 0);
  ASSERT_TRUE(shown(c.UnLocked.get()));
  EXPECT_FALSE(shown(c.Locked.get()));
  ASSERT_EQ(c.stars.size(), 3u);
  for (auto& s : c.stars) EXPECT_TRUE(shown(&s->object()));
  EXPECT_EQ(bright(c), 2);
  // Two stars light the first two places and leave the last one dark, so the row fills from the
  // front.
  EXPECT_EQ(c.stars[2]->sprite(), c.darkStar);
  EXPECT_TRUE(shown(&c.txtBestTime->object()));
  EXPECT_EQ(c.txtBestTime->text(), Help::FormatSeconds(83.456f));
  // 83.456 s is 1 minute and 23.456 s. The hundredths are cut off, not rounded, which would give
  // 46. The literal also guards against the formatter and the card going wrong together.
  EXPECT_EQ(c.txtBestTime->text(), "01:23.45");
}

TEST_F(MapCards, AnOpenUnplayedMapShowsNoStarsAndNoBestTime) {
  MapSelelct& c = *card(0, 1);
  EXPECT_TRUE(shown(c.UnLocked.get()));
  EXPECT_FALSE(shown(c.Locked.get()));
  for (auto& s : c.stars) EXPECT_FALSE(shown(&s->object()));
  EXPECT_FALSE(shown(&c.txtBestTime->object()));
  // An open card needs its collider even before it has been played, since the locked card's is
  // switched off to keep it from being picked.
  EXPECT_TRUE(c.boxCollider->enabled());
}

TEST_F(MapCards, ACardShowsTheMapsNameVenueAndPicture) {
  const Map& m = *mapOf(0, 1);
  MapSelelct& c = *card(0, 1);
  EXPECT_EQ(c.mapName->text(), *TextLuangerManager::GetStringById(m.level_name));
  EXPECT_EQ(c.modeName->text(), m.scene_name);  // the venue, as it stands in every language
  EXPECT_EQ(c.mapSprite->sprite(), view()->mapSprites[static_cast<size_t>(m.sceneId)]);
  // Without this, a missing picture on both sides would pass the comparison above as equal.
  EXPECT_TRUE(c.mapSprite->sprite());
  // The collider covers the card.
  EXPECT_FLOAT_EQ(std::fabs(c.boxCollider->size().x), 150);
  EXPECT_FLOAT_EQ(std::fabs(c.boxCollider->size().y), 140);
}

TEST_F(MapCards, ALockedCardCannotBeMadeCurrent) {
  MapSelelct& locked = *card(0, 2);
  ASSERT_TRUE(mapOf(0, 2)->Locked());
  EXPECT_TRUE(shown(locked.Locked.get()));
  EXPECT_FALSE(shown(locked.UnLocked.get()));
  EXPECT_FALSE(locked.boxCollider->enabled());
  tap(locked);
  // Waits out any move the tap might have started, so a late change of the current map would still
  // be caught.
  settle();
  EXPECT_EQ(current(), mapOf(0, 0));
  EXPECT_EQ(MapManager::Instance->Episodes[0]->currentMapIndexIn, 0);
}

TEST_F(MapCards, TappingAnOpenCardMakesItCurrentAndMovesTheFrame) {
  // Pages are shifted by one against episodes: page 0 holds the last episode, so episode 0 is on
  // page 1.
  EpisodeSelect& page = *view()->ess[1];
  EXPECT_EQ(page.currentSelect->transform().position(), card(0, 0)->transform().position());
  tap(*card(0, 1));
  EXPECT_EQ(current(), mapOf(0, 1));
  // The episode remembers the choice by index as well as through the current map; paging back
  // later relies on it.
  EXPECT_EQ(MapManager::Instance->Episodes[0]->currentMapIndexIn, 1);
  EXPECT_EQ(page.currentSelect->transform().position(), card(0, 1)->transform().position());
  // Tapping nothing clickable (the page's name) changes nothing.
  tap(*page.episodeName);
  EXPECT_EQ(current(), mapOf(0, 1));
}

TEST_F(MapCards, TheLastChosenMapComesBackWithItsPage) {
  tap(*card(0, 1));
  tap(*view()->btnNext);
  settle();
  // Episode 1 is locked, so paging onto it makes its exam current and displaces map 1. Coming back
  // must therefore restore the remembered choice, not just keep the current map.
  ASSERT_TRUE(current()->isexam);
  tap(*view()->btnLast);
  settle();
  EXPECT_EQ(current(), mapOf(0, 1));
}

TEST_F(MapCards, ALockedEpisodeShowsItsLockAndEveryPageItsExam) {
  for (auto& es : view()->ess) {
    Episode& ep = *es->ep;
    SCOPED_TRACE(es->index);
    EXPECT_EQ(es->Locked->activeSelf(), ep.EpisodeLocked());
    EXPECT_EQ(es->UnLocked->activeSelf(), !ep.EpisodeLocked());
    EXPECT_EQ(es->episodeName->text(), *TextLuangerManager::GetStringById(ep.episode_name));
    EXPECT_EQ(es->examlevelname->text(), *TextLuangerManager::GetStringById(ep.exam_level_name));
    EXPECT_EQ(es->examscenename->text(), ep.exam_scene_name);
    EXPECT_EQ(es->examscene->sprite(), view()->mapSprites[static_cast<size_t>(ep.exam_sceneid)]);
    EXPECT_EQ(es->txtexamprice->text(), std::to_string(ep.exam_price));
    // The sprite order is the reverse of the flag: a set price type takes sprite 0, an unset one
    // sprite 1.
    EXPECT_EQ(es->imgexamprice->sprite(), view()->coinAndDiamond[ep.exam_price_type ? 0 : 1]);
    // Stops the test before the loop below indexes the descriptions by the number of text fields.
    ASSERT_EQ(ep.exam_des.size(), 3u);
    for (size_t i = 0; i < es->txtdess.size(); ++i) {
      EXPECT_TRUE(es->txtdess[i]->object().activeSelf());
      EXPECT_EQ(es->txtdess[i]->text(), *TextLuangerManager::GetStringById(ep.exam_des[i]));
    }
  }
}

TEST_F(MapCards, TextsFollowAChangeOfLanguage) {
  // The labels are read straight after the change, with no frame and no new ShowPanel between, so
  // the switch itself must rewrite them.
  TextLuangerManager::ChangeLuanage(LanguageType::Chinese);
  EXPECT_EQ(card(0, 0)->mapName->text(), *TextLuangerManager::GetStringById(mapOf(0, 0)->level_name));
  EXPECT_EQ(view()->ess[1]->episodeName->text(), "新秀巡回赛");
  // Switching back shows that the texts follow more than once, and it leaves the language as SetUp
  // chose it.
  TextLuangerManager::ChangeLuanage(LanguageType::English);
  EXPECT_EQ(view()->ess[1]->episodeName->text(), "Rookie Circuit");
}

}  // namespace
}  // namespace maptest

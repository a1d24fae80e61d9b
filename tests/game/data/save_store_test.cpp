/*
 * Pins down how the game's save layer encodes values in the engine's preference store, then checks
 * the table of save keys for clashes. Each fixture test starts on an in-memory store and closes it
 * afterwards. Values often go in through one layer and come out through the other, so the stored
 * form is tested as well as the round trip. The restart test swaps the in-memory store for a file
 * and opens it twice. The key table test needs no store, since it compares the listed keys with
 * each other.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/SaveKeys.h"
#include "game/data/SaveStore.h"

namespace {

class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { tx::PrefStore::openInMemory(); }
  void TearDown() override { tx::PrefStore::close(); }
  tx::PrefStore& prefs() { return tx::PrefStore::get(); }
};

TEST_F(SaveStoreTest, BoolIsTheExactStringTrue) {
  SaveStore::SetBool("STR_GUIDE_ED", true);
  EXPECT_EQ(SaveStore::GetString("STR_GUIDE_ED"), "true");
  EXPECT_TRUE(SaveStore::GetBool("STR_GUIDE_ED"));
  SaveStore::SetBool("STR_GUIDE_ED", false);
  EXPECT_EQ(prefs().getString("STR_GUIDE_ED"), "false");
  EXPECT_FALSE(SaveStore::GetBool("STR_GUIDE_ED", true));

  struct Case {
    const char* stored;
    bool reads;
  };
  for (Case c : {Case{"true", true}, Case{"True", false}, Case{"TRUE", false}, Case{" true", false},
                 Case{"true ", false}, Case{"1", false}, Case{"", false}}) {
    // Written straight to the engine store, because SetBool can produce just the two spellings
    // "true" and "false".
    prefs().setString("Mute", c.stored);
    EXPECT_EQ(SaveStore::GetBool("Mute"), c.reads) << '"' << c.stored << '"';
    // A stored value wins over the default, whatever it is.
    EXPECT_EQ(SaveStore::GetBool("Mute", true), c.reads) << '"' << c.stored << '"';
  }
}

TEST_F(SaveStoreTest, AbsentBoolGivesTheDefault) {
  EXPECT_FALSE(SaveStore::GetBool("STR_MAPLOCKED3"));
  EXPECT_FALSE(SaveStore::GetBool("STR_MAPLOCKED3", false));
  EXPECT_TRUE(SaveStore::GetBool("STR_MAPLOCKED3", true));
  EXPECT_FALSE(SaveStore::HasKey("STR_MAPLOCKED3"));  // reading wrote nothing
  // A key written as a number is not a bool: the default applies.
  prefs().setInt("STR_BLUR", 1);
  EXPECT_TRUE(SaveStore::GetBool("STR_BLUR", true));
  EXPECT_FALSE(SaveStore::GetBool("STR_BLUR"));
}

TEST_F(SaveStoreTest, LongGoesThroughAFloat) {
  // 16777217 is the first whole number a float cannot hold; it rounds to 16777216, which is what
  // both reads below give.
  const int64_t big = (int64_t{1} << 24) + 1;
  SaveStore::SetLong("score", big);
  EXPECT_EQ(prefs().typeOf("score"), tx::PrefType::Float);
  EXPECT_EQ(SaveStore::GetLong("score", 0), int64_t{1} << 24);
  EXPECT_EQ(SaveStore::GetLong("absent", big), int64_t{1} << 24);  // the default is converted too

  struct Case {
    float stored;
    int64_t reads;
  };
  // Fractions are cut towards zero, not floored: -2.9 reads -2 and -0.5 reads 0. 1e10 is exact as
  // a float and needs more than 32 bits.
  for (Case c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{-0.5f, 0}, Case{1e10f, 10000000000}}) {
    prefs().setFloat("score", c.stored);
    EXPECT_EQ(SaveStore::GetLong("score", 7), c.reads) << c.stored;
  }

  // Floats a long cannot hold are refused loudly instead of converting into undefined behaviour.
  tx::LogCapture log;
  // 1e30 and minus infinity clamp to the nearest end of the range. NaN has no nearest end, so the
  // caller's default of 7 comes back. Each of the three reads logs one warning.
  prefs().setFloat("score", 1e30f);
  EXPECT_EQ(SaveStore::GetLong("score", 7), std::numeric_limits<int64_t>::max());
  prefs().setFloat("score", -INFINITY);
  EXPECT_EQ(SaveStore::GetLong("score", 7), std::numeric_limits<int64_t>::min());
  prefs().setFloat("score", NAN);
  EXPECT_EQ(SaveStore::GetLong("score", 7), 7);
  EXPECT_EQ(log.count(tx::LogLevel::Warning), 3);
}

TEST_F(SaveStoreTest, ColourIsFourSuffixedFloats) {
  const tx::Color paint(0.25f, 0.5f, 0.75f, 1.0f);
  const tx::Color factory(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(SaveStore::GetColor("STR_COLOR7", factory), factory);

  SaveStore::SetColor("STR_COLOR7", paint);
  // The bare key stays absent, so HasKey on a colour's own name cannot tell whether a colour was
  // saved.
  EXPECT_FALSE(SaveStore::HasKey("STR_COLOR7"));
  EXPECT_EQ(prefs().all(), nlohmann::json({{"STR_COLOR7STR_COLOR_R", 0.25},
                                           {"STR_COLOR7STR_COLOR_G", 0.5},
                                           {"STR_COLOR7STR_COLOR_B", 0.75},
                                           {"STR_COLOR7STR_COLOR_A", 1.0}}));
  EXPECT_EQ(SaveStore::GetColor("STR_COLOR7", factory), paint);
  EXPECT_EQ(SaveStore::GetColor("STR_COLOR70", factory), factory);  // another car's key

  // Each component falls back on its own.
  SaveStore::DeleteKey("STR_COLOR7STR_COLOR_G");
  // Green comes from the default (0.2) while the other three components keep their saved values.
  EXPECT_EQ(SaveStore::GetColor("STR_COLOR7", factory), tx::Color(0.25f, 0.2f, 0.75f, 1.0f));
}

TEST_F(SaveStoreTest, PlainValuesShareTheEngineStore) {
  SaveStore::SetInt("STR_STAR12", 3);
  SaveStore::SetFloat("STR_BESTTIME12", 83.25f);
  SaveStore::SetString("isLocationInEeaStr", "true");
  EXPECT_EQ(prefs().getInt("STR_STAR12"), 3);
  EXPECT_EQ(prefs().getFloat("STR_BESTTIME12"), 83.25f);
  prefs().setInt("STR_COINS", 900);
  EXPECT_EQ(SaveStore::GetInt("STR_COINS"), 900);
  EXPECT_EQ(SaveStore::GetString("isLocationInEeaStr", "false"), "true");

  EXPECT_EQ(SaveStore::GetInt("STR_STAR5"), 0);
  EXPECT_EQ(SaveStore::GetInt("STR_STAR5", 2), 2);
  EXPECT_EQ(SaveStore::GetFloat("STR_BESTTIME5"), 0.0f);
  EXPECT_EQ(SaveStore::GetString("nothing"), "");
  // The stored 83.25 is not converted to 83: a type mismatch counts as absent and gives the
  // default.
  EXPECT_EQ(SaveStore::GetInt("STR_BESTTIME12", -1), -1);  // written as float

  SaveStore::DeleteKey("STR_STAR12");
  EXPECT_FALSE(SaveStore::HasKey("STR_STAR12"));
  // Clears the whole shared store, including STR_COINS, which was written through the engine side.
  SaveStore::DeleteAll();
  EXPECT_EQ(prefs().size(), 0u);
}

TEST_F(SaveStoreTest, FlushedValuesSurviveARestart) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that overlap out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("tarvix-savestore-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string file = (dir / "prefs.db").string();
  tx::PrefStore::open(file);
  SaveStore::SetBool("C.active3", false);
  SaveStore::SetColor("STR_INIT_COLOR3", tx::Color::red());
  SaveStore::Flush();
  // Opening the file again drops the values held in memory. The defaults below differ from what
  // was saved, so a lost value would show.
  tx::PrefStore::open(file);
  EXPECT_FALSE(SaveStore::GetBool("C.active3", true));
  EXPECT_EQ(SaveStore::GetColor("STR_INIT_COLOR3", tx::Color::white()), tx::Color::red());
  tx::PrefStore::close();
  fs::remove_all(dir);
}

bool allDigits(std::string_view s) {
  // An empty remainder means the two keys are equal, which the duplicate check in the key test
  // covers.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

TEST(SaveKeysTest, TheKeyListIsConsistent) {
  std::set<std::string_view> seen;
  for (const SaveKey& k : SaveKeys) {
    EXPECT_TRUE(seen.insert(k.key).second) << "twice: " << k.key;
    if (k.type == SaveKeyType::Bool) {
      EXPECT_TRUE(k.defaultValue == "true" || k.defaultValue == "false") << k.key;
      EXPECT_EQ(k.path, SavePath::SaveStore) << k.key;  // only the front knows the bool encoding
    }
    if (k.type == SaveKeyType::Color) {
      // A colour is stored under four suffixed names, so its listed key has to be a prefix.
      EXPECT_TRUE(k.prefix) << k.key;
    }
  }
  // A per-item key must never read as another key: prefix + number is never a listed key, nor
  // another prefix + number ("STR_STAR" + digits can never be "STR_START").
  for (const SaveKey& p : SaveKeys) {
    if (!p.prefix) continue;
    for (const SaveKey& other : SaveKeys) {
      // Compares addresses, not text, so that an entry skips just itself.
      if (&other == &p) continue;
      std::string_view k = other.key;
      if (k.substr(0, p.key.size()) != p.key) continue;
      std::string_view rest = k.substr(p.key.size());
      EXPECT_FALSE(allDigits(rest)) << p.key << " + number collides with " << k;
      // Two prefixes clash as soon as the longer one goes on with a digit: "A" + 12 and "A1" + 2
      // both give "A12".
      EXPECT_FALSE(other.prefix && (rest.empty() || std::isdigit(static_cast<unsigned char>(rest[0]))))
          << p.key << " and " << k;
    }
  }
}

}  // namespace

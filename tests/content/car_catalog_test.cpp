// The car catalogues: the game tables say which cars there are; the catalogues add their looks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Layers.h"
#include "game/common/GameLayers.h"
#include "tests/support/RunTarvix.h"

namespace {

// All looks are alike but for the name, so a test can tell only by name which one was used. The
// mass of 1200 and the 5 gears are read back below to show that a car takes them from its look.
CarLook look(const char* name) {
  return {name, CarShape::Coupe, {0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}, {1.8f, 1.3f, 4.4f}, false, 1200, 5,
          0.33f};
}

// One row of the car table: one upgrade level of one car. The speed, acceleration and brake passed
// in become the last entry of their lists, which is the one the tests expect in the finished car.
CarInfoConfigSheet step(int objid, int carid, int level, const char* name, int speed, int acc, int brake) {
  CarInfoConfigSheet r;
  r.objid = objid;
  r.carid = carid;
  r.level = level;
  r.carname = name;
  r.rate = "C";
  r.price = {0, 1000};
  r.carMaxSpeed = {0, level * 100, speed};
  r.carAcc = {0, level * 100, acc};
  r.carBrake = {0, level * 100, brake};
  r.carNos = {0, 0, 2.0f};
  return r;
}

// Two cars of two steps each.
CarInfoConfigSheetSerializableSet twoCars() {
  // The two rows of a car differ in every value tested, so taking the wrong step shows: Sparrow
  // has a speed of 165 at level 0 and 180 at level 1.
  CarInfoConfigSheetSerializableSet t;
  t.CarInfoConfigs = {step(0, 0, 0, "Sparrow", 165, 260, 1500), step(1, 0, 1, "Sparrow", 180, 300, 1600),
                      step(2, 1, 0, "Kestrel", 175, 290, 1600), step(3, 1, 1, "Kestrel", 190, 330, 1700)};
  return t;
}

TEST(PlayerCarCatalog, EachTableCarTakesItsLookByNameAndItsFactoryStep) {
  std::vector<std::string> problems;
  // The catalogue's order does not matter: cars come in the table's id order.
  auto cars = playerCarsFromTable(twoCars(), {look("Kestrel"), look("Sparrow")}, problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0].name, "Sparrow");
  EXPECT_EQ(cars[0].tag, "Player");
  EXPECT_EQ(cars[0].maxspeed, 165.0f);
  EXPECT_EQ(cars[0].tableAcc, 260.0f);
  EXPECT_EQ(cars[0].brakeTorque, 1500.0f);
  EXPECT_EQ(cars[1].name, "Kestrel");
  EXPECT_EQ(cars[1].maxspeed, 175.0f);
  // Mass and gears come from the look, while the speed above comes from the table.
  EXPECT_EQ(cars[1].mass, 1200.0f);
  EXPECT_EQ(cars[1].totalGears, 5);
}

TEST(PlayerCarCatalog, FaultsNameTheRowOrTheLook) {
  struct Case {
    // A table and a catalogue that disagree in one way, with the number of cars still built and a
    // part of the one message expected.
    const char* what;
    CarInfoConfigSheetSerializableSet table;
    std::vector<CarLook> catalog;
    size_t cars;
    std::string problem;
  };
  CarInfoConfigSheetSerializableSet third = twoCars();
  third.CarInfoConfigs.push_back(step(4, 2, 0, "Nimbus", 180, 300, 1700));
  CarInfoConfigSheetSerializableSet gap = twoCars();
  // The table has cars 0 and 1, so an id of 3 leaves out 2.
  gap.CarInfoConfigs.push_back(step(4, 3, 0, "Nimbus", 180, 300, 1700));
  CarInfoConfigSheetSerializableSet renamed = twoCars();
  // Both rows of car 0 are renamed, so the car is misspelt throughout and its steps still agree
  // with each other.
  renamed.CarInfoConfigs[0].carname = renamed.CarInfoConfigs[1].carname = "Sparow";
  // The list of cars ends at the first table fault, because a car's place in it is its id: a third
  // car without a look leaves 2, a first one leaves 0. A look that no car uses is reported but
  // costs no car. Rows are counted from 0, so the row added after the four is row 4.
  const std::vector<Case> cases = {
      {"a table car without a look",
       third,
       {look("Sparrow"), look("Kestrel")},
       2,
       "CarInfoConfigSheetSerializableSet.json: row 4, column \"carname\": car 2 \"Nimbus\" has no look in "
       "content/cars/CarCatalog.cpp"},
      {"a misspelt first car stops the list: later ids would shift",
       renamed,
       {look("Sparrow"), look("Kestrel")},
       0,
       "row 0, column \"carname\": car 0 \"Sparow\" has no look"},
      {"car ids with a gap",
       gap,
       {look("Sparrow"), look("Kestrel"), look("Nimbus")},
       2,
       "CarInfoConfigSheetSerializableSet.json: row 4, column \"carid\": car 3 where car 2 was due"},
      {"a look no car has",
       twoCars(),
       {look("Sparrow"), look("Kestrel"), look("Nimbus")},
       2,
       "content/cars/CarCatalog.cpp: the player car look \"Nimbus\" names no car of "
       "CarInfoConfigSheetSerializableSet.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> problems;
    auto cars = playerCarsFromTable(c.table, c.catalog, problems);
    EXPECT_EQ(cars.size(), c.cars);
    // One fault must give one message. In the misspelt case the Sparrow look also matches no car,
    // but that is not reported as a second problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

AiCarInfoConfigSheet opponent(const char* name, float speed, float acc) {
  AiCarInfoConfigSheet r;
  r.carname = name;
  r.rate = "C";
  r.maxspeed = speed;
  r.acc = acc;
  return r;
}

TEST(OpponentCarCatalog, OneTemplatePerCarnameWithItsFirstRowAndTheLooksBrake) {
  AiCarInfoConfigSheetSerializableSet t;
  // AI_Hornet has two rows, so AI_Gnat is at row 2 in the message below. A Hornet built from its
  // second row would have a speed of 157 instead of 150.
  t.AiCarInfoConfigs = {opponent("AI_Hornet", 150, 240), opponent("AI_Hornet", 157, 255),
                        opponent("AI_Gnat", 160, 260), opponent("AI_Beetle", 163, 270)};
  std::vector<std::string> problems;
  auto cars = opponentCarsFromTable(
      t, {{look("AI_Beetle"), 1550}, {look("AI_Hornet"), 1500}, {look("AI_Moth"), 1600}}, problems);
  // Unlike the player's cars, an opponent without a look is only left out: AI_Gnat is missing, but
  // AI_Beetle after it is still built.
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0].name, "AI_Hornet");
  EXPECT_EQ(cars[0].tag, "AI");
  EXPECT_EQ(cars[0].maxspeed, 150.0f);
  EXPECT_EQ(cars[0].tableAcc, 240.0f);
  // The table rows here set no brake, so this comes from the number beside the look.
  EXPECT_EQ(cars[0].brakeTorque, 1500.0f);
  EXPECT_EQ(cars[1].name, "AI_Beetle");
  // Problems with table rows come first, then looks that no row uses.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(
      problems[0],
      "AiCarInfoConfigSheetSerializableSet.json: row 2, column \"carname\": opponent 2 races the car "
      "\"AI_Gnat\", which has no look in content/cars/OpponentCatalog.cpp (add a line under that name to "
      "opponentCarCatalog)");
  EXPECT_EQ(problems[1],
            "content/cars/OpponentCatalog.cpp: the opponent look \"AI_Moth\" names no row of "
            "AiCarInfoConfigSheetSerializableSet.json");
}

// The shipped tables and catalogues agree: every car the tables name is built, nothing is left over.
TEST(CarCatalogs, TheShippedTablesAndCataloguesAgree) {
  // The engine and the resource store are shared by the whole process, so both are reset to clear
  // what earlier tests left. The log capture has to exist before the registering calls, or their
  // errors would be missed.
  tx::Engine::reset();
  tx::ResourceStore::get().reset();
  tx::LogCapture log;
  registerCarTemplates();
  registerOpponentTemplates();
  EXPECT_TRUE(carCatalogProblems().empty());
  // Equal sizes on both sides mean that no table car was dropped and no look was left unused.
  EXPECT_EQ(playerCarSpecs().size(), playerCarCatalog().size());
  EXPECT_EQ(playerCarLooks().size(), playerCarSpecs().size());
  EXPECT_EQ(opponentCarSpecs().size(), opponentCarCatalog().size());
  EXPECT_EQ(log.count(tx::LogLevel::Error), 0);
}

// A car added to the car table without a look used to be left out without a word.
TEST(CarCatalogs, ATableCarWithoutALookIsAnErrorNamingItsRow) {
  namespace fs = std::filesystem;
  tx::Engine::reset();
  tx::ResourceStore& store = tx::ResourceStore::get();
  store.reset();
  fs::path dir = makeTempDir("car-catalog");
  fs::create_directories(dir / "data");
  // The files are found through the store, so they have to be copied while it still points at the
  // shipped assets, before setRoot. The opponent table goes along because its cars are registered
  // from the new root too.
  for (const char* name : {"CarInfoConfigSheetSerializableSet", "AiCarInfoConfigSheetSerializableSet"})
    fs::copy_file(store.findFile(name), dir / "data" / (std::string(name) + ".json"));
  nlohmann::json cars;
  // The temporary stream closes the file at the end of this statement, before the same path is
  // opened again for writing.
  std::ifstream(dir / "data" / "CarInfoConfigSheetSerializableSet.json") >> cars;
  // The new row is a copy of the last one, so it has every column. The id is one more than the
  // last row's, which leaves no gap, so the missing look is the only fault. The row number is the
  // size before the row is added, since rows count from 0.
  nlohmann::json extra = cars["CarInfoConfigs"].back();
  const int row = static_cast<int>(cars["CarInfoConfigs"].size());
  const int id = extra["carid"].get<int>() + 1;
  extra["objid"] = row;
  extra["carid"] = id;
  extra["level"] = 0;
  extra["carname"] = "NoLookCar";  // a name no catalogue line has
  cars["CarInfoConfigs"].push_back(extra);
  std::ofstream(dir / "data" / "CarInfoConfigSheetSerializableSet.json") << cars.dump(1);
  // From here on the tables are read from the temporary folder, so this has to come before the
  // registering calls.
  store.setRoot(dir);

  tx::LogCapture log;
  registerCarTemplates();
  registerOpponentTemplates();
  const std::string expected = "CarInfoConfigSheetSerializableSet.json: row " + std::to_string(row) +
                               ", column \"carname\": car " + std::to_string(id) +
                               " \"NoLookCar\" has no look";
  ASSERT_EQ(carCatalogProblems().size(), 1u);
  EXPECT_NE(carCatalogProblems()[0].find(expected), std::string::npos) << carCatalogProblems()[0];
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, expected));
  // Ids start at 0 without gaps, so the new car's id is also the number of cars before it.
  EXPECT_EQ(playerCarSpecs().size(), static_cast<size_t>(id));  // the cars before it are still there

  // The store is reset before the folder is deleted, so that later tests do not look for their
  // files in a folder that is gone.
  store.reset();
  fs::remove_all(dir);
}

}  // namespace

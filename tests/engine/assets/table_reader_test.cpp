/*
 * Checks how a JSON table is turned into typed rows. One shared layout ties column names to the
 * members of Row and adds two rules, a unique key and a minimum array size; the helpers build JSON
 * documents from row texts and pass them to readTable with that layout. A good table must yield
 * its rows in order, a bad one an exact error text and no rows, and an unknown column just a
 * warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/TableReader.h"
#include "engine/core/Log.h"

namespace {

// One member for each column type under test: int, float, string, bool, and arrays of int and of
// float.
struct Row {
  int key = 0;
  float speed = 0;
  std::string name;
  bool exam = false;
  std::vector<int> price;
  std::vector<float> nos;
};

const tx::TableLayout<Row>& layout() {
  // Built on the first call and then shared, so the returned reference stays valid between tests.
  // A member added to Row is read only if it also gets a column here, and the columns listed here
  // must then appear in the test rows, since a missing one is an error.
  static const auto l = tx::TableLayout<Row>()
                            .column("key", &Row::key, {.unique = true})
                            .column("speed", &Row::speed)
                            .column("name", &Row::name)
                            .column("exam", &Row::exam)
                            .column("price", &Row::price, {.minSize = 2})
                            .column("nos", &Row::nos);
  return l;
}

// A table of `rows` (JSON texts of row objects) under the array "Rows".
nlohmann::json table(const std::vector<std::string>& rows) {
  std::string text = R"({"Rows": [)";
  // The comma goes in front of each row but the first, so an empty list still gives a valid empty
  // array. Rows are pasted in unchecked: "7" after a good row gives {"Rows": [{...},7]}, which is
  // how a row that is not an object gets in.
  for (size_t i = 0; i < rows.size(); ++i) text += (i ? "," : "") + rows[i];
  return nlohmann::json::parse(text + "]}");
}

// Has key 1, so a row placed beside it needs another key unless the duplicate is what is being
// tested. Its price array holds exactly the minimum of two elements.
const std::string kGood =
    R"({"key": 1, "speed": 210, "name": "Vortex", "exam": true, "price": [0, 1500], "nos": [0.0, 99.9, 3.5]})";

TEST(TableReader, ReadsRowsInOrder) {
  // The second row covers the edges: an empty string, an empty float array, which has no minimum
  // size, and three prices where two are required.
  auto read = tx::readTable(table({kGood, R"({"key": 2, "speed": 1.5, "name": "", "exam": false,
                                              "price": [1, 20, 7], "nos": []})"}),
                            "Cars.json", "Rows", layout());
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].key, 1);
  EXPECT_FLOAT_EQ(read.rows[0].speed, 210.0f);  // whole numbers are fine in float columns
  EXPECT_EQ(read.rows[0].name, "Vortex");
  EXPECT_TRUE(read.rows[0].exam);
  EXPECT_EQ(read.rows[0].price, (std::vector<int>{0, 1500}));
  EXPECT_EQ(read.rows[0].nos, (std::vector<float>{0.0f, 99.9f, 3.5f}));
  EXPECT_EQ(read.rows[1].price, (std::vector<int>{1, 20, 7}));
  EXPECT_TRUE(read.rows[1].nos.empty());
}

// The input is kept as text so that documents which table() cannot build, such as a bare [], fit
// in the same list.
struct BadCase {
  const char* what;
  std::string json;  // the whole file
  std::string error;
};

TEST(TableReader, ErrorsNameFileRowAndColumn) {
  // Places the faulty row behind a good one. Rows count from zero, so the errors say row 1, and a
  // row has already been accepted when the failure occurs, which gives the check for empty rows
  // its point.
  auto second = [](const std::string& row) { return table({kGood, row}).dump(); };
  // Array elements count from zero as well: in [0, 1.5] the fault is element 1. The out of range
  // key 4294967296 is 2 to the power 32, too large for a 32-bit int, and must be reported rather
  // than wrapped to 0. An int is accepted in a float column, but a float is not accepted in an int
  // column.
  const std::vector<BadCase> cases = {
      {"missing column", second(R"({"key": 2, "speed": 1, "exam": false, "price": [0, 1], "nos": []})"),
       R"(Cars.json: row 1, column "name": missing (expected a string))"},
      {"string for an int array", second(R"({"key": 2, "speed": 1, "name": "x", "exam": false, "price": "1500", "nos": []})"),
       R"(Cars.json: row 1, column "price": expected an int array, found a string)"},
      {"float in an int array", second(R"({"key": 2, "speed": 1, "name": "x", "exam": false, "price": [0, 1.5], "nos": []})"),
       R"(Cars.json: row 1, column "price": element 1: expected an int, found a float)"},
      {"short array", second(R"({"key": 2, "speed": 1, "name": "x", "exam": false, "price": [0], "nos": []})"),
       R"(Cars.json: row 1, column "price": expected at least 2 elements, found 1)"},
      {"float for an int", second(R"({"key": 2.5, "speed": 1, "name": "x", "exam": false, "price": [0, 1], "nos": []})"),
       R"(Cars.json: row 1, column "key": expected an int, found a float)"},
      {"int out of range", second(R"({"key": 4294967296, "speed": 1, "name": "x", "exam": false, "price": [0, 1], "nos": []})"),
       R"(Cars.json: row 1, column "key": expected an int, found 4294967296 (out of range))"},
      {"number for a bool", second(R"({"key": 2, "speed": 1, "name": "x", "exam": 1, "price": [0, 1], "nos": []})"),
       R"(Cars.json: row 1, column "exam": expected a bool, found an int)"},
      {"null for a float", second(R"({"key": 2, "speed": null, "name": "x", "exam": false, "price": [0, 1], "nos": []})"),
       R"(Cars.json: row 1, column "speed": expected a float, found null)"},
      {"string in a float array", second(R"({"key": 2, "speed": 1, "name": "x", "exam": false, "price": [0, 1], "nos": ["3"]})"),
       R"(Cars.json: row 1, column "nos": element 0: expected a float, found a string)"},
      {"duplicate key", table({kGood, kGood}).dump(),
       R"(Cars.json: row 1, column "key": duplicate value 1 (already in row 0))"},
      {"row not an object", table({kGood, "7"}).dump(), "Cars.json: row 1: expected an object, found an int"},
      {"rows not an array", R"({"Rows": {}})", R"(Cars.json: "Rows": expected an array of rows, found an object)"},
      {"no row array", R"({"Other": []})", R"(Cars.json: the array "Rows" is missing)"},
      {"not a container", "[]", R"(Cars.json: expected an object holding the array "Rows", found an array)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tx::LogCapture quiet;
    auto read = tx::readTable(nlohmann::json::parse(c.json), "Cars.json", "Rows", layout());
    EXPECT_FALSE(read.ok());
    // The whole text is compared, so rewording a message in the reader means changing the matching
    // case here.
    EXPECT_EQ(read.error, c.error);
    EXPECT_TRUE(read.rows.empty());  // nothing half-read
  }
}

TEST(TableReader, UnknownColumnsWarnOncePerColumn) {
  // The capture must be in place before the read, because the warning is issued during it.
  tx::LogCapture log;
  const std::string extra =
      R"({"key": 3, "speed": 1, "name": "x", "exam": false, "price": [0, 1], "nos": [], "colour": "red"})";
  const std::string extra2 =
      R"({"key": 4, "speed": 1, "name": "x", "exam": false, "price": [0, 1], "nos": [], "colour": "blue"})";
  auto read = tx::readTable(table({kGood, extra, extra2}), "Cars.json", "Rows", layout());
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.rows.size(), 3u);
  // Rows 1 and 2 both carry "colour", yet one warning appears and it names the first of them. The
  // unknown column does not fail the read: all three rows are kept.
  EXPECT_EQ(log.count(tx::LogLevel::Warning), 1);
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, R"(Cars.json: row 1, column "colour": unknown column, ignored)"));
}

}  // namespace

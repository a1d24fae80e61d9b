// How the cars of the tables feel from a standstill at full throttle, as the race sets them up: classes
// and upgrade steps make a clear difference, every car reaches the top speed its table promises, and
// each map's rivals suit the car the map recommends. bench_car_feel prints the same measurements.
#include "tests/content/car_feel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {

using carfeel::Feel;
using carfeel::FeelCase;

const std::vector<std::string> kClasses = {"C", "B", "A", "S", "SS", "SSS"};
int classRank(const std::string& rate) {
  return static_cast<int>(std::find(kClasses.begin(), kClasses.end(), rate) - kClasses.begin());
}

struct Measured {
  FeelCase c;
  Feel f;
};

class CarFeel : public ::testing::Test {
 protected:
  // Every car and step is driven once for the whole suite (about a second of work).
  static void SetUpTestSuite() {
    int quiet = tx::Log::addSink([](const tx::LogEntry&) {});
    tx::PhysicsSystem physics;
    carfeel::bootFlatRoad(physics);
    for (const FeelCase& c : carfeel::tableCases()) {
      auto f = carfeel::drive(c);
      if (!f) {
        missing_.push_back(c.templateName);
        continue;
      }
      (c.opponent ? opponents_ : steps_[c.carid]).push_back({c, *f});
    }
    carfeel::shutDown();
    tx::Log::removeSink(quiet);
  }
  static void TearDownTestSuite() {
    steps_.clear();
    opponents_.clear();
    missing_.clear();
  }

  static std::map<int, std::vector<Measured>> steps_;  // by car id, in step order
  static std::vector<Measured> opponents_;             // by opponent id
  static std::vector<std::string> missing_;
};

std::map<int, std::vector<Measured>> CarFeel::steps_;
std::vector<Measured> CarFeel::opponents_;
std::vector<std::string> CarFeel::missing_;

TEST_F(CarFeel, EveryCarReachesTheTopSpeedItsTablePromises) {
  EXPECT_TRUE(missing_.empty()) << "no template " << missing_.front();
  EXPECT_EQ(steps_.size(), 10u);
  EXPECT_EQ(opponents_.size(), 19u);
  auto check = [](const Measured& m) {
    EXPECT_GE(m.f.topSpeed, 0.98f * m.c.maxspeed) << m.c.label;
    EXPECT_LT(m.f.topSpeed, m.c.maxspeed + 2.0f) << m.c.label;
    EXPECT_GT(m.f.toTop95, 0.0f) << m.c.label;
    EXPECT_LT(m.f.toTop95, 12.0f) << m.c.label << " takes too long to reach its top speed";
  };
  for (const auto& [id, steps] : steps_)
    for (const Measured& m : steps) check(m);
  for (const Measured& m : opponents_) check(m);
}

TEST_F(CarFeel, EveryUpgradeStepIsQuickerAndFaster) {
  for (const auto& [id, steps] : steps_) {
    ASSERT_GE(steps.size(), 2u);
    for (size_t k = 1; k < steps.size(); ++k) {
      EXPECT_LE(steps[k].f.to100, steps[k - 1].f.to100) << steps[k].c.label;
      EXPECT_GT(steps[k].f.topSpeed, steps[k - 1].f.topSpeed) << steps[k].c.label;
    }
    // Fully upgraded, a car is clearly not the one it was.
    EXPECT_LE(steps.back().f.to100, 0.85f * steps.front().f.to100) << steps.front().c.label;
    EXPECT_GE(steps.back().f.topSpeed, 1.15f * steps.front().f.topSpeed) << steps.front().c.label;
  }
}

TEST_F(CarFeel, ClassesSpanFromAFiveSecondHatchToATwoSecondHypercar) {
  ASSERT_FALSE(steps_.empty());
  const Measured& starter = steps_.begin()->second.front();
  const Measured& best = steps_.rbegin()->second.back();
  EXPECT_EQ(best.c.rate, "SSS");
  EXPECT_NEAR(starter.f.to100, 5.0f, 0.5f) << starter.c.label;
  EXPECT_LT(best.f.to100, 2.6f) << best.c.label;
  EXPECT_GT(best.f.topSpeed, 1.8f * starter.f.topSpeed);

  // Against every car of a lower class, at the factory step and fully upgraded: quicker and faster.
  for (const auto& [a, aSteps] : steps_)
    for (const auto& [b, bSteps] : steps_) {
      if (classRank(aSteps.front().c.rate) >= classRank(bSteps.front().c.rate)) continue;
      for (bool top : {false, true}) {
        const Measured& lo = top ? aSteps.back() : aSteps.front();
        const Measured& hi = top ? bSteps.back() : bSteps.front();
        EXPECT_LT(hi.f.to100, lo.f.to100) << hi.c.label << " against " << lo.c.label;
        EXPECT_GT(hi.f.topSpeed, lo.f.topSpeed) << hi.c.label << " against " << lo.c.label;
      }
    }
}

TEST_F(CarFeel, OpponentsGrowWithTheirRowsAndClasses) {
  for (size_t i = 1; i < opponents_.size(); ++i) {
    const Measured &prev = opponents_[i - 1], &cur = opponents_[i];
    EXPECT_GT(cur.f.topSpeed, prev.f.topSpeed) << cur.c.label;
    EXPECT_LE(cur.f.to100, prev.f.to100) << cur.c.label;
    EXPECT_GE(classRank(cur.c.rate), classRank(prev.c.rate)) << cur.c.label;
  }
}

// A map's rivals can be beaten in the car it recommends: none is faster than that car at three
// quarters of its upgrades (an exam, the episode's final test, may ask for all of them); and the
// career's later episodes field faster rivals than its earlier ones.
TEST_F(CarFeel, EachMapsRivalsSuitTheCarItRecommends) {
  std::ifstream file(std::string(TARVIX_ASSETS_DIR) + "/data/MapInfoConfigSheetSerializableSet.json");
  ASSERT_TRUE(file.good());
  const nlohmann::json maps = nlohmann::json::parse(file)["MapInfoConfigs"];
  ASSERT_FALSE(maps.empty());
  std::map<int, float> fastestOfEpisode;
  for (size_t m = 0; m < maps.size(); ++m) {
    const nlohmann::json& map = maps[m];
    const auto& steps = steps_[map["advice_car"].get<int>()];
    ASSERT_FALSE(steps.empty()) << "map " << m;
    const bool exam = map["isexam"].get<bool>();
    const Measured& advised = exam ? steps.back() : steps[(3 * (steps.size() - 1) + 2) / 4];
    float fastest = 0;
    for (int id : map["aiInfoId"].get<std::vector<int>>()) {
      ASSERT_LT(static_cast<size_t>(id), opponents_.size()) << "map " << m;
      fastest = std::max(fastest, opponents_[id].f.topSpeed);
      EXPECT_LE(opponents_[id].f.topSpeed, advised.f.topSpeed)
          << "map " << m << ": " << opponents_[id].c.label << " outruns " << advised.c.label;
    }
    float& episode = fastestOfEpisode[map["episodeid"].get<int>()];
    episode = std::max(episode, fastest);
  }
  for (auto it = std::next(fastestOfEpisode.begin()); it != fastestOfEpisode.end(); ++it)
    EXPECT_GT(it->second, std::prev(it)->second) << "episode " << it->first;
}

}  // namespace

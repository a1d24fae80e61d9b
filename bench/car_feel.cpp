// How every car of the tables feels on a flat road: each player car at each upgrade step and each
// opponent row, set up as the race sets it up, from a standstill at full throttle. Prints one line
// per car and step: 0-100 km/h in seconds, the top speed reached, the seconds to 95 % of the table's
// top speed, and the table values that made them. Deterministic (fixed step, no randomness), so two
// runs print the same table. A measuring tool, not a timing: tests/content/car_feel_test.cpp holds
// the same numbers to their targets.
//
//   bench_car_feel                          every car and step
//   bench_car_feel Zenith                   only the lines whose label contains "Zenith"
//   bench_car_feel --try NAME SPEED ACC     one car (a player car's or an opponent's template name)
//                                           with a top speed and a table acceleration of your choice
#include "tests/content/car_feel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace {

bool number(const char* text, float& out) {
  char* end = nullptr;
  out = std::strtof(text, &end);
  return end != text && *end == '\0';
}

void printFeel(const carfeel::FeelCase& c, const carfeel::Feel& f) {
  std::printf("%-26s %-4s %6.2f %6.1f %6.2f  %8.0f %8.0f %7.0f\n", c.label.c_str(), c.rate.c_str(), f.to100,
              f.topSpeed, f.toTop95, c.maxspeed, c.acc, engineTorqueFromTable(c.acc));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  carfeel::FeelCase tryCase;
  const bool trying = first == "--try";
  if (trying) {
    if (argc != 5 || !number(argv[3], tryCase.maxspeed) || !number(argv[4], tryCase.acc) ||
        tryCase.maxspeed <= 0) {
      std::fprintf(stderr,
                   "usage: bench_car_feel --try NAME SPEED ACC (SPEED in km/h above 0, ACC as in "
                   "the tables)\n");
      return 2;
    }
    tryCase.label = argv[2];
    tryCase.opponent = tryCase.label.rfind("AI_", 0) == 0;
    tryCase.templateName =
        tryCase.opponent ? opponentTemplateName(tryCase.label) : playerCarTemplateName(tryCase.label);
    tryCase.brake = 2000;  // any: the car never brakes
  }

  int quiet = tx::Log::addSink([](const tx::LogEntry&) {});
  tx::PhysicsSystem physics;
  carfeel::bootFlatRoad(physics);
  int status = 0;
  std::printf("%-26s %-4s %6s %6s %6s  %8s %8s %7s\n", "car", "cls", "0-100", "top", "95%", "table", "acc",
              "torque");
  const std::vector<carfeel::FeelCase> cases =
      trying ? std::vector<carfeel::FeelCase>{tryCase} : carfeel::tableCases();
  for (const carfeel::FeelCase& c : cases) {
    if (!trying && !first.empty() && c.label.find(first) == std::string::npos) continue;
    if (auto f = carfeel::drive(c)) {
      printFeel(c, *f);
    } else {
      std::fprintf(stderr, "%s: no car template %s\n", c.label.c_str(), c.templateName.c_str());
      status = 1;
    }
  }
  carfeel::shutDown();
  tx::Log::removeSink(quiet);
  return status;
}

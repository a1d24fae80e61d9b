#pragma once
#include <string>
#include <vector>

// Runs the built `tarvix` with arguments (no shell) and collects what it printed.
struct TarvixRun {
  int status = -1;
  std::string out;
  std::string err;
};

TarvixRun runTarvix(const std::vector<std::string>& args);

// A fresh temporary folder for one test.
std::string makeTempDir(const std::string& tag);

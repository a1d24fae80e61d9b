#pragma once
#include <string>
#include <vector>

// Runs the built `tarvix` with arguments (no shell) and collects what it printed.
struct TarvixRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `env` adds or replaces variables ("NAME=value") for this run only. LANG is C.UTF-8 and LC_ALL,
// LC_MESSAGES are empty unless `env` names them, so a developer's own locale does not change a run.
TarvixRun runTarvix(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// Where two outputs part: "line N" and both lines, or empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b);

// A fresh temporary folder for one test.
std::string makeTempDir(const std::string& tag);

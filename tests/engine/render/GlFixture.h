#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/Renderer.h"
#include "engine/render/gl/VirtualDisplay.h"
#include "engine/render/gl/Window.h"

namespace tx::gl::test {

// One private X server for the test program, started on first use and stopped at exit.
VirtualDisplay* sharedDisplay(std::string& why);

// A window with a renderer on the shared display (software OpenGL), for tests that look at
// pixels. Skips the test when the machine has no Xvfb.
class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static std::unique_ptr<Window> window;
  static std::unique_ptr<Renderer> renderer;
  static std::string skipReason;
};

// A finished child process and what it wrote.
struct ChildRun {
  int status = -1;
  std::string out, err;
};

// Runs a program (no shell) with extra environment variables ("" removes one).
ChildRun runChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);

// A fresh temporary folder.
std::string tempDir(const std::string& tag);

}  // namespace tx::gl::test

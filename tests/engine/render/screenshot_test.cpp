#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/gl/Png.h"
#include "tests/engine/render/GlFixture.h"

namespace tx::gl::test {
namespace {

// `tarvix` on the private X server with software OpenGL, as CI runs it.
class TarvixWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TARVIX_BINARY)) GTEST_SKIP() << "build the tarvix target first";
    std::string why;
    display = sharedDisplay(why);
    if (!display) GTEST_SKIP() << why;
    dir = tempDir("shot");
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  ChildRun run(std::vector<std::string> args) {
    args.insert(args.begin(), TARVIX_BINARY);
    for (std::string a : {std::string("--mute"), std::string("--prefs"), dir + "/prefs.db"})
      args.push_back(a);
    // The GL driver keeps memory for the whole process; leak checks belong to headless runs.
    return runChild(args, {{"DISPLAY", display->name()},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                           {"SDL_VIDEODRIVER", ""},
                           {"ASAN_OPTIONS", "detect_leaks=0"}});
  }
  VirtualDisplay* display = nullptr;
  std::string dir;
};

TEST_F(TarvixWindow, ScreenshotIsTheFrameAfterNFramesAtTheWindowSize) {
  struct Case {
    std::vector<std::string> size;
    int w, h;
  } cases[] = {{{}, 1280, 720}, {{"--window", "640x360"}, 640, 360}};
  for (const auto& c : cases) {
    std::string file = dir + "/shot.png";
    std::vector<std::string> args = {"--screenshot", file, "--frames", "5"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    ChildRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"event\":\"screenshot\""), std::string::npos) << r.out;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    ASSERT_TRUE(readPng(file, w, h, px, error)) << error;
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    // Not blank: the picture holds more than one colour.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < px.size() && colours.size() < 2; i += 4)
      colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
    EXPECT_GE(colours.size(), 2u) << "blank screenshot";
    // A screenshot steps at the fixed frame step with the seeded random service: the same
    // command gives the same picture.
    if (c.size.empty()) {
      std::string again = dir + "/again.png";
      args[1] = again;
      ASSERT_EQ(run(args).status, 0);
      int w2 = 0, h2 = 0;
      std::vector<uint8_t> px2;
      ASSERT_TRUE(readPng(again, w2, h2, px2, error)) << error;
      EXPECT_EQ(px2, px);
    }
    std::filesystem::remove(file);
  }
}

TEST_F(TarvixWindow, KnownWidgetHasItsColour) {
  // The input probe's tap button: 220 x 70 canvas units, 40 below the centre, colour (0.16, 0.45, 0.85).
  std::string file = dir + "/probe.png";
  ChildRun r = run({"--scene", "UiProbe", "--screenshot", file, "--frames", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  std::string error;
  ASSERT_TRUE(readPng(file, w, h, px, error)) << error;
  ASSERT_EQ(w, 1280);
  // 1280 x 720 against 854 x 480 halfway between width and height: 1.5 screen pixels a canvas unit.
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
  const uint8_t* button = at(640 - 120, 360 + 60);  // left of the label, inside the button
  EXPECT_NEAR(button[0], 0.16 * 255, 4);
  EXPECT_NEAR(button[1], 0.45 * 255, 4);
  EXPECT_NEAR(button[2], 0.85 * 255, 4);
  const uint8_t* panel = at(100, 650);  // the panel behind it
  EXPECT_NEAR(panel[0], 0.10 * 255, 4);
  EXPECT_NEAR(panel[1], 0.12 * 255, 4);
  EXPECT_NEAR(panel[2], 0.16 * 255, 4);
}

TEST_F(TarvixWindow, AnUnwritableScreenshotFailsLoudly) {
  ChildRun r = run({"--screenshot", dir + "/no/such/folder/shot.png", "--frames", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write the screenshot"), std::string::npos) << r.err;
}

TEST(TarvixNoDisplay, SaysSoInOneLineAndPointsAtHeadless) {
  if (!std::filesystem::exists(TARVIX_BINARY)) GTEST_SKIP() << "build the tarvix target first";
  std::string dir = tempDir("nodisplay");
  ChildRun r = runChild({TARVIX_BINARY, "--frames", "3", "--mute", "--prefs", dir + "/p.db"},
                        {{"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""},
                         {"SDL_VIDEODRIVER", ""},
                         {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(r.status, 1);
  ASSERT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  std::string line = r.err.substr(r.err.find("tarvix: "));
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_EQ(r.out.find("\"screenshot\""), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tx::gl::test

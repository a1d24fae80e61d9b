#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/ResourceStore.h"
#include "engine/ui/Sprite.h"

namespace tx {
namespace {

// The committed interface art loads by name, the way screens ask for it.
TEST(Sprites, TheInterfaceArtLoadsByName) {
  ResourceStore store;
  registerSpriteLoaders(store);
  const char* required[] = {"icons/coin",      "icons/diamond", "icons/nitro",      "icons/star",
                            "icons/star_dark", "icons/lock",    "icons/arrow_left", "icons/arrow_right",
                            "badges/C",        "badges/B",      "badges/A",         "badges/S",
                            "badges/SS",       "badges/SSS",    "buttons/green",    "buttons/grey",
                            "frames/panel",    "frames/frame",  "countdown/1",      "ranks/8"};
  for (const char* name : required) {
    auto s = store.load<Sprite>(std::string("sprites/") + name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->pixels.size(), static_cast<size_t>(s->textureWidth * s->textureHeight * 4)) << name;
    EXPECT_LE(s->textureWidth, 256) << name;  // small pictures
  }
  // Icons are cut out: clear corners, solid middle.
  auto coin = store.load<Sprite>("sprites/icons/coin");
  EXPECT_EQ(coin->pixels[3], 0);
  size_t mid =
      (static_cast<size_t>(coin->textureHeight / 2) * coin->textureWidth + coin->textureWidth / 2) * 4;
  EXPECT_EQ(coin->pixels[mid + 3], 255);
  // Every file under sprites/ is a readable picture.
  int files = 0;
  for (const auto& e :
       std::filesystem::recursive_directory_iterator(std::string(TARVIX_ASSETS_DIR) + "/sprites")) {
    if (e.path().extension() != ".png") continue;
    EXPECT_NO_THROW(loadPngSprite(e.path(), "x")) << e.path();
    ++files;
  }
  EXPECT_GE(files, 40);
}

}  // namespace
}  // namespace tx

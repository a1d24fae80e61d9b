/*
 * Fills an existing folder with table copies, whose edits stay local, and with links that lead to
 * the shared assets themselves.
 */
#include "tests/support/TestTables.h"

#include <filesystem>

void copyTestTables(const std::string& dir) {
  namespace fs = std::filesystem;
  for (const auto& f : fs::directory_iterator(TARVIX_TEST_DATA "/records"))
    fs::copy_file(f.path(), fs::path(dir) / f.path().filename());
  fs::create_directory_symlink(fs::path(TARVIX_ASSETS_DIR) / "sprites", fs::path(dir) / "sprites");
  fs::create_directory_symlink(fs::path(TARVIX_ASSETS_DIR) / "Sound", fs::path(dir) / "Sound");
}

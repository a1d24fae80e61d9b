#pragma once
#include <string>

// A copy of the small test tables (tests/data/records) in `dir`, with the game's own interface sprites
// and sound clips linked in beside them: tables a test may patch before the managers read them.
void copyTestTables(const std::string& dir);

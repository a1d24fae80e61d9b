#pragma once
#include <optional>

#include "engine/assets/ResourceStore.h"
#include "game/data/ConfigSheets.h"

// Reads a game table for a car catalogue from the store's folder without logging anything: a table that
// does not read is reported by the game tables' own load, which names the file, row and column and
// refuses the start. None when the file is missing or does not read.
template <class Set>
std::optional<Set> readCatalogTable(const tx::ResourceStore& store);

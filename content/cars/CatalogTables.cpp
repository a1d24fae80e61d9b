/*
 * Loads a game table's JSON file into its typed set, turning a missing or malformed file into an
 * empty optional.
 */
#include "content/cars/CatalogTables.h"

#include <fstream>

#include "engine/assets/DataAsset.h"

template <class Set>
std::optional<Set> readCatalogTable(const tx::ResourceStore& store) {
  std::filesystem::path file = store.findFile(Set::AssetName);
  if (file.empty()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  tx::DataAsset asset;
  asset.name = Set::AssetName;
  asset.file = file;
  asset.json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (asset.json.is_discarded()) return std::nullopt;
  return ReadConfigTable<Set>(asset, nullptr);
}

// The template's body is in this source file, so a table type without an instantiation here fails
// to link.
template std::optional<CarInfoConfigSheetSerializableSet> readCatalogTable(const tx::ResourceStore&);
template std::optional<AiCarInfoConfigSheetSerializableSet> readCatalogTable(const tx::ResourceStore&);

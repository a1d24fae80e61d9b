#pragma once
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace tx {

// A parsed JSON file below the assets folder (tables, pool lists, tuning data).
class DataAsset : public Asset {
 public:
  nlohmann::json json;
  std::filesystem::path file;  // empty for data made in code

  // The file name used in error messages ("CarInfoConfigSheetSerializableSet.json").
  std::string label() const { return file.empty() ? name + ".json" : file.filename().string(); }
};

}  // namespace tx

/*
 * Scans the tracks folder for numbered files, loads each one in ascending order and keeps the
 * scene number, asset name and layout names of those that load. A track that fails leaves only its
 * error text, and raceScenes() hands both results on as layout counts by scene plus the errors.
 */
#include "content/tracks/TrackCatalog.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "content/tracks/TrackAsset.h"
#include "engine/assets/ResourceStore.h"

namespace fs = std::filesystem;

namespace {

// N of a file named "trackN.json" (N a whole number from 1, no leading zero); none for any other.
std::optional<int> sceneOfFile(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string prefix = "track", suffix = ".json";
  // At least one character must stand between prefix and suffix, so "track.json" stops here and
  // *first below is part of the number.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - suffix.size();
  if (*first == '0') return std::nullopt;
  int scene = 0;
  auto [end, ec] = std::from_chars(first, last, scene);
  // "track12b.json" stops before last, a number too big for int sets ec, and "track-3.json" parses
  // but is below 1.
  if (ec != std::errc() || end != last || scene < 1) return std::nullopt;
  return scene;
}

}  // namespace

RaceScenes TrackCatalog::raceScenes() const {
  RaceScenes scenes;
  for (const TrackCatalogEntry& t : tracks) scenes.layoutCounts[t.scene] = static_cast<int>(t.layouts.size());
  scenes.errors = errors;
  return scenes;
}

TrackCatalog loadTrackCatalog() {
  TrackCatalog catalog;
  std::vector<int> scenes;
  std::error_code ec;
  const fs::path folder = tx::ResourceStore::get().root() / "tracks";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (auto scene = sceneOfFile(it->path()); scene && it->is_regular_file(ec)) scenes.push_back(*scene);
  // Directory order is unspecified, so sorting is what makes the catalog's order ascending.
  std::sort(scenes.begin(), scenes.end());
  for (int scene : scenes) {
    TrackCatalogEntry entry;
    entry.scene = scene;
    entry.assetName = trackAssetName(scene);
    std::string error;
    auto asset = loadTrackAsset(entry.assetName, error);  // logs its own failure
    if (!asset) {
      catalog.errors.push_back(error);
      continue;
    }
    for (const TrackLayoutSpec& layout : asset->layouts) entry.layouts.push_back(layout.name);
    catalog.tracks.push_back(std::move(entry));
  }
  return catalog;
}

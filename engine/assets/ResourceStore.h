#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"

namespace tx {

// Finds assets by name below the assets folder. A name is a path without extension
// ("Sound/click", "CarInfoConfigSheetSerializableSet"); each file extension has a loader
// (".json" data assets are built in; audio and sprite modules register theirs).
// Names can also be registered in code (object templates, assets made at run time).
//
// A name is looked up in the registered factories first, then as <root>/<folder>/<name><ext> for
// every search folder (the root itself, then "data", where the tables live) and every loader
// extension in registration order. Names come from data, so absolute names and names with ".."
// segments are refused: nothing outside the assets folder can be reached through a name.
class ResourceStore {
 public:
  // A loader reports a file it cannot read by throwing (AssetError or any std::exception);
  // returning null is also taken as a failure.
  using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& name)>;
  using Factory = std::function<std::shared_ptr<Asset>(const std::string& name)>;

  // Root TARVIX_ASSETS_DIR, search folders "" and "data", the ".json" loader.
  ResourceStore();
  ResourceStore(const ResourceStore&) = delete;
  ResourceStore& operator=(const ResourceStore&) = delete;

  static ResourceStore& get();

  // A new root drops the cached files: they came from the old folder.
  void setRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // Folders below the root searched in order; "" is the root itself.
  void setSearchFolders(std::vector<std::filesystem::path> folders);
  const std::vector<std::filesystem::path>& searchFolders() const { return folders_; }

  // The extension may be given with or without its dot. A second loader for an extension replaces the first.
  void registerLoader(const std::string& extension, Loader loader);
  void registerFactory(const std::string& name, Factory factory);

  // The asset, loading it on first request; none (logged as a warning) when nothing has that name.
  // A file that exists but cannot be read or parsed is logged as an error naming the file.
  std::shared_ptr<Asset> load(const std::string& name);
  // The same; on failure `error` holds the logged text, on success it is cleared.
  std::shared_ptr<Asset> load(const std::string& name, std::string& error);
  template <class T>
  std::shared_ptr<T> load(const std::string& name) {
    std::string error;
    return load<T>(name, error);
  }
  template <class T>
  std::shared_ptr<T> load(const std::string& name, std::string& error) {
    auto asset = load(name, error);
    if (!asset) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed) reportWrongKind(name, error);
    return typed;
  }
  bool exists(const std::string& name) const;
  bool isLoaded(const std::string& name) const { return cache_.count(name) != 0; }

  // The file a name resolves to, or an empty path (factories are not files).
  std::filesystem::path findFile(const std::string& name) const;

  // True for a relative path without ".." segments; the store refuses every other name.
  static bool isValidName(std::string_view name);

  // Drops the store's hold on one asset / on every asset nobody else holds.
  void unload(const std::string& name);
  void unloadUnused();
  size_t loadedCount() const { return cache_.size(); }

  // Back to a fresh store: default root and folders, only the ".json" loader, no factories, empty cache (tests).
  void reset();

 private:
  void reportWrongKind(const std::string& name, std::string& error);

  std::filesystem::path root_;
  std::vector<std::filesystem::path> folders_;
  std::vector<std::string> extensions_;  // registration order of loaders_
  std::unordered_map<std::string, Loader> loaders_;
  std::unordered_map<std::string, Factory> factories_;
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache_;
};

}  // namespace tx

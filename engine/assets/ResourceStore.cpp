/*
 * Turns asset names into shared assets and keeps them in a cache. load() looks in the cache, then
 * among the factories, then for a file, trying the folders in order and, within each, the
 * extensions in order of registration. A name carries no extension; the one that matches picks the
 * loader. A failure is logged and gives null, and since failures aren't cached, the next call
 * tries again.
 */
#include "engine/assets/ResourceStore.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace tx {
namespace {

#ifdef TARVIX_ASSETS_DIR
const char* kDefaultRoot = TARVIX_ASSETS_DIR;
#else
const char* kDefaultRoot = "assets";
#endif

// "png" becomes ".png"; an empty string stays empty, which registerLoader refuses.
std::string normalizeExtension(const std::string& ext) {
  if (ext.empty() || ext.front() == '.') return ext;
  return "." + ext;
}

// nlohmann's reason text without its "[json.exception...] parse error at line L, column C: " prefix.
std::string parseReason(const std::string& what) {
  auto at = what.find("column ");
  if (at != std::string::npos) {
    auto colon = what.find(": ", at);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  return what;
}

std::shared_ptr<Asset> loadJson(const fs::path& file, const std::string&) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError("cannot be opened");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw AssetError("cannot be read");
  std::string text = buffer.str();
  auto asset = std::make_shared<DataAsset>();
  asset->file = file;
  try {
    asset->json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts from 1 and points at the character that broke the parse.
    size_t end = std::min(e.byte == 0 ? 0 : e.byte - 1, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw AssetError(fmt::format("invalid JSON at line {}, column {}: {}", line, column, parseReason(e.what())));
  }
  return asset;
}

}  // namespace

ResourceStore::ResourceStore() { reset(); }

ResourceStore& ResourceStore::get() {
  static ResourceStore store;
  return store;
}

void ResourceStore::setRoot(fs::path root) {
  if (root != root_) {
    // Files cached from the old folder are stale; assets made by factories do not depend on it.
    for (auto it = cache_.begin(); it != cache_.end();)
      it = factories_.count(it->first) ? std::next(it) : cache_.erase(it);
  }
  root_ = std::move(root);
}

void ResourceStore::setSearchFolders(std::vector<fs::path> folders) {
  folders_ = std::move(folders);
  // An empty path stands for the root itself, so a store given no folders still finds files.
  if (folders_.empty()) folders_.push_back({});
}

void ResourceStore::registerLoader(const std::string& extension, Loader loader) {
  std::string ext = normalizeExtension(extension);
  if (ext.empty() || !loader) {
    Log::error(fmt::format("ResourceStore: loader for \"{}\" refused (empty extension or loader)", extension));
    return;
  }
  // Registering an extension again swaps its loader but keeps its place in the search order.
  if (!loaders_.count(ext)) extensions_.push_back(ext);
  loaders_[ext] = std::move(loader);
}

void ResourceStore::registerFactory(const std::string& name, Factory factory) {
  if (!factory) {
    Log::error(fmt::format("ResourceStore: empty factory for \"{}\" refused", name));
    return;
  }
  factories_[name] = std::move(factory);
  // Drops an asset made under the old registration, so the next load runs the new factory; current
  // holders keep theirs.
  cache_.erase(name);
}

bool ResourceStore::isValidName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  fs::path path{std::string(name)};
  // The root-name test also catches Windows names such as C:x, which aren't absolute.
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  // A ".." part is refused wherever it stands, even in a/../b, which would end up inside the root.
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

fs::path ResourceStore::findFile(const std::string& name) const {
  if (!isValidName(name)) return {};
  std::error_code ec;
  for (const auto& folder : folders_) {
    for (const auto& ext : extensions_) {
      fs::path file = root_ / folder / (name + ext);
      // With an error code passed in, a file system error counts as no match instead of throwing.
      if (fs::is_regular_file(file, ec)) return file;
    }
  }
  return {};
}

// Doesn't try to load: a true answer can still be followed by a null load, for example on broken
// JSON.
bool ResourceStore::exists(const std::string& name) const {
  if (cache_.count(name) || factories_.count(name)) return true;
  return !findFile(name).empty();
}

std::shared_ptr<Asset> ResourceStore::load(const std::string& name) {
  std::string error;
  return load(name, error);
}

std::shared_ptr<Asset> ResourceStore::load(const std::string& name, std::string& error) {
  error.clear();
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;

  auto fail = [&](LogLevel level, std::string text) -> std::shared_ptr<Asset> {
    error = std::move(text);
    Log::write(level, error);
    return nullptr;
  };

  if (!isValidName(name))
    return fail(LogLevel::Error,
                fmt::format("ResourceStore: asset name \"{}\" refused: names are relative paths inside the assets folder",
                            name));

  std::shared_ptr<Asset> asset;
  if (auto f = factories_.find(name); f != factories_.end()) {
    try {
      asset = f->second(name);
    } catch (const std::exception& e) {
      return fail(LogLevel::Error, fmt::format("ResourceStore: asset \"{}\" could not be made: {}", name, e.what()));
    }
    if (!asset) return fail(LogLevel::Error, fmt::format("ResourceStore: asset \"{}\" could not be made", name));
  } else {
    fs::path file;
    Loader loader;  // a copy: a loader may itself use the store
    std::error_code ec;
    // The break below leaves only the inner loop; the test on loader ends the outer one, with file
    // still at the match.
    for (size_t f = 0; f < folders_.size() && !loader; ++f) {
      for (const auto& ext : extensions_) {
        file = root_ / folders_[f] / (name + ext);
        if (fs::is_regular_file(file, ec)) {
          // extensions_ and loaders_ are filled and cleared together, so at() finds an entry.
          loader = loaders_.at(ext);
          break;
        }
      }
    }
    if (!loader)
      return fail(LogLevel::Warning, fmt::format("ResourceStore: no asset named \"{}\" below {}", name, root_.string()));
    try {
      asset = loader(file, name);
    } catch (const std::exception& e) {
      return fail(LogLevel::Error, fmt::format("{}: {}", file.string(), e.what()));
    }
    if (!asset) return fail(LogLevel::Error, fmt::format("{}: could not be loaded", file.string()));
  }
  asset->name = name;
  cache_[name] = asset;
  return asset;
}

void ResourceStore::reportWrongKind(const std::string& name, std::string& error) {
  error = fmt::format("ResourceStore: asset \"{}\" is not of the kind asked for", name);
  Log::error(error);
}

void ResourceStore::unload(const std::string& name) { cache_.erase(name); }

void ResourceStore::unloadUnused() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A count of 1 means only the cache holds the asset. There is a single pass, so an asset that
    // another evicted asset was holding may stay until the next call.
    if (it->second.use_count() == 1)
      it = cache_.erase(it);
    else
      ++it;
  }
}

// Factories go too, so templates have to be registered again before they can be loaded.
void ResourceStore::reset() {
  root_ = kDefaultRoot;
  folders_ = {fs::path{}, fs::path{"data"}};
  extensions_.clear();
  loaders_.clear();
  factories_.clear();
  cache_.clear();
  registerLoader(".json", loadJson);
}

}  // namespace tx

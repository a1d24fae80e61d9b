#pragma once
#include <stdexcept>
#include <string>

namespace tx {

// Anything the resource store hands out: data assets, audio clips, sprites, object templates.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;  // the load key it was found under
};

// Thrown by a loader for a file it cannot turn into an asset; the store logs the message with the
// file's path and hands out nothing. The exception never leaves the store.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tx

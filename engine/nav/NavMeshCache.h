#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/nav/NavMesh.h"

namespace tx {

// Navigation meshes kept between runs: building a track's mesh takes about a tenth of a second,
// reading it back a few milliseconds.
//
// One file per name (a track layout): <folder>/nav/<name>.navmesh, holding Detour's packed tiles and a
// hash of the exact input (vertices, indices, build settings, file format). Another input under the
// same name builds again and replaces the file. A file that cannot be read, is damaged or does not
// hold what this code writes is ignored with one warning and rebuilt: every size, tile header and
// index in it is checked before Detour sees it. The same input gives the same mesh, built or read.
class NavMeshCache {
 public:
  // $TARVIX_CACHE_DIR, else $XDG_CACHE_HOME/tarvix, else $HOME/.cache/tarvix; empty when none is set.
  static std::filesystem::path defaultFolder();
  // The folder in use; setFolder({}) goes back to the default. Tests point it at a temporary folder.
  static std::filesystem::path folder();
  static void setFolder(std::filesystem::path folder);
  // The file that holds the mesh stored under `name` (characters other than letters, digits, '-',
  // '_' and '.' become '_'); empty when there is no folder.
  static std::filesystem::path fileFor(std::string_view name);

  // The mesh of this input, read from the cache file of `name` when that holds exactly this input,
  // else built (as NavMesh::build does) and stored. Null (logged) when the input cannot be built.
  static std::unique_ptr<NavMesh> build(std::string_view name, std::span<const Vec3> vertices,
                                        std::span<const uint32_t> indices, const NavMeshBuildSettings& settings = {},
                                        std::string* error = nullptr);

  // What a cache file is keyed by.
  static uint64_t inputHash(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                            const NavMeshBuildSettings& settings);
};

}  // namespace tx

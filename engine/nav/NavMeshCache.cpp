/*
 * Serves navigation meshes from files keyed by a hash of their input, and builds and stores a mesh
 * when its file cannot be used. build() checks and hashes the input, then tries readFile, decode
 * and assembleNavMesh in turn; if one of them fails it goes on to buildNavTiles, and the new tiles
 * are written once a mesh has been assembled from them. encode and decode spell out the same byte
 * layout and must change together. decode passes each tile through checkTile before Detour gets
 * it. The folder setting and the last unwritable folder are process-wide state.
 */
#include "engine/nav/NavMeshCache.h"

#include <DetourCommon.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshImpl.h"

namespace tx {

namespace {

// Bump when the file layout or anything in the build that shapes the tiles changes: old files are
// then rebuilt instead of read.
constexpr uint32_t kFormatVersion = 1;
constexpr char kMagic[8] = {'T', 'X', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
// Detour keeps the rest of the 32 bits as a salt that tells a reused tile slot from its former
// tile, and it refuses a mesh that leaves fewer than 10 bits for it: 32 - 22 = 10.
constexpr int kMaxRefBits = 22;  // tile and polygon bits of a 32-bit polygon reference

std::filesystem::path g_folder;
bool g_folderSet = false;
std::filesystem::path g_unwritable;  // the folder a write last failed in: warned about once

// FNV-1a: xor first, then multiply. The running hash goes in and comes out, so calls can be
// chained over several pieces of data.
uint64_t fnv(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

// Hashes the bytes of the value as they lie in memory, so T must have no padding, and 0.0f and
// -0.0f give different hashes.
template <class T>
uint64_t fnvValue(uint64_t h, const T& v) {
  return fnv(h, &v, sizeof v);
}

// ---- the file ----

class Writer {
 public:
  // Copies the value's bytes in the machine's own byte order; T must be trivially copyable.
  template <class T>
  void put(const T& v) {
    bytes(&v, sizeof v);
  }
  void bytes(const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    out.insert(out.end(), c, c + n);
  }
  std::vector<unsigned char> out;
};

// Keeps a reference to the bytes, not a copy: the vector must outlive the reader and keep its
// size.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& in) : in_(in) {}
  template <class T>
  bool get(T& v) {
    return bytes(&v, sizeof v);
  }
  bool bytes(void* p, size_t n) {
    // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could for a
    // huge n. A refused read leaves both the target and the position as they were.
    if (n > in_.size() - pos_) return false;
    if (n > 0) std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  size_t left() const { return in_.size() - pos_; }

 private:
  const std::vector<unsigned char>& in_;
  size_t pos_ = 0;
};

std::vector<unsigned char> encode(uint64_t hash, size_t vertexCount, size_t indexCount, const NavMeshTiles& t) {
  Writer w;
  w.bytes(kMagic, sizeof kMagic);
  w.put(kFormatVersion);
  w.put(static_cast<uint32_t>(DT_NAVMESH_VERSION));
  w.put(hash);
  w.put(static_cast<uint64_t>(vertexCount));
  w.put(static_cast<uint64_t>(indexCount));
  w.put(t.params);
  w.put(t.bmin);
  w.put(t.bmax);
  w.put(static_cast<int32_t>(t.inputTriangles));
  w.put(static_cast<int32_t>(t.polygons));
  w.put(static_cast<uint32_t>(t.tiles.size()));
  for (const auto& tile : t.tiles) {
    w.put(static_cast<uint32_t>(tile.size()));
    w.bytes(tile.data(), tile.size());
  }
  // The hash is computed before put() appends it, so it covers every byte in front of itself.
  // decode relies on it being the last eight bytes.
  w.put(fnv(kFnvOffset, w.out.data(), w.out.size()));
  // A member is not moved out by a plain return, so without std::move the whole buffer would be
  // copied.
  return std::move(w.out);
}

bool finiteAll(const float* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// A power of two has a single bit set: 8 & 7 is 0, but 12 & 11 is 8. Zero and negative values are
// refused first.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
// Exact for powers of two only: 1 gives 0 bits, 1024 gives 10.
int bitsOf(int powerOf2) {
  int b = 0;
  while ((1 << b) < powerOf2) ++b;
  return b;
}

// Everything Detour reads from a tile while adding it and while searching it: the sizes its header
// promises, and every index from one part of the tile into another. Empty when sound.
std::string checkTile(const std::vector<unsigned char>& d, const dtNavMeshParams& params) {
  if (d.size() < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, d.data(), sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile header is not Detour's";
  if (h.layer != 0 || h.x < 0 || h.y < 0) return "a tile is outside the grid";
  // These limits come before the size sum and the copies below, which need counts that are not
  // negative. Every polygon must have its own detail mesh, and off-mesh connections are not
  // accepted.
  if (h.polyCount <= 0 || h.polyCount > params.maxPolys || h.vertCount < 3 || h.vertCount >= 0xffff ||
      h.maxLinkCount < 0 || h.detailMeshCount != h.polyCount || h.detailVertCount < 0 || h.detailTriCount < 0 ||
      h.bvNodeCount < 0 || h.bvNodeCount > 2 * h.polyCount || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
    return "a tile header has impossible counts";
  // Each part of a tile is padded to four bytes: 5 becomes 8, and 8 stays 8.
  auto align = [](long long bytes) { return (bytes + 3) & ~3LL; };
  // Added up in 64 bits, because a large count from the header times an item size would overflow
  // an int.
  const long long size = align(sizeof(dtMeshHeader)) + align(12LL * h.vertCount) +
                         align(static_cast<long long>(sizeof(dtPoly)) * h.polyCount) +
                         align(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount) +
                         align(static_cast<long long>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
                         align(12LL * h.detailVertCount) + align(4LL * h.detailTriCount) +
                         align(static_cast<long long>(sizeof(dtBVNode)) * h.bvNodeCount);
  // An exact match is what lets the copies below run without bounds checks of their own: together
  // the parts fill the tile to its last byte.
  if (size != static_cast<long long>(d.size())) return "a tile's size does not match its header";
  if (!finiteAll(h.bmin, 3) || !finiteAll(h.bmax, 3) || !std::isfinite(h.bvQuantFactor) ||
      !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
    return "a tile header holds a number that is not finite";

  // The parts, laid out as dtNavMesh::addTile finds them; copied out, as the tile's bytes need not be
  // aligned for them.
  const unsigned char* p = d.data() + align(sizeof(dtMeshHeader));
  // Copies one part out and moves p to the next, so the calls must follow the order of the parts
  // in the tile.
  auto take = [&p, &align](auto& out, long long count, long long itemBytes) {
    // Turns a byte count into elements of the target: 10 vertices of 12 bytes become 120 / 4 = 30
    // floats.
    out.resize(static_cast<size_t>(count * itemBytes / static_cast<long long>(sizeof(out[0]))));
    if (!out.empty()) std::memcpy(out.data(), p, out.size() * sizeof(out[0]));
    p += align(count * itemBytes);
  };
  std::vector<float> verts, detailVerts;
  std::vector<dtPoly> polys;
  std::vector<dtPolyDetail> details;
  std::vector<unsigned char> detailTris;
  std::vector<dtBVNode> nodes;
  take(verts, h.vertCount, 12);
  take(polys, h.polyCount, sizeof(dtPoly));
  p += align(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount);  // rebuilt when the tile is added
  take(details, h.detailMeshCount, sizeof(dtPolyDetail));
  take(detailVerts, h.detailVertCount, 12);
  take(detailTris, h.detailTriCount, 4);
  take(nodes, h.bvNodeCount, sizeof(dtBVNode));

  if (!finiteAll(verts.data(), verts.size()) || !finiteAll(detailVerts.data(), detailVerts.size()))
    return "a tile vertex is not a finite point";
  long long edges = 0;
  for (const dtPoly& poly : polys) {
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
      return "a tile polygon is malformed";
    edges += poly.vertCount;
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount) return "a tile polygon refers to a vertex it does not have";
      // Neighbours are numbered from 1, with 0 for an edge that has none. In a tile of 5 polygons
      // the values 0 to 5 are therefore valid, which is why the test below is > and not >=.
      const unsigned short nei = poly.neis[j];
      if (nei & DT_EXT_LINK) {
        // On an edge at the tile border the low byte names the side it faces, and Detour knows
        // eight of them, 0 to 7.
        if ((nei & 0xff) > 7) return "a tile polygon links out to no side";
      } else if (nei > h.polyCount) {
        return "a tile polygon refers to a neighbour it does not have";
      }
    }
  }
  // Detour takes links from a fixed pool as it connects polygons; this asks for at least one per
  // polygon edge.
  if (h.maxLinkCount < edges) return "a tile has fewer links than polygon edges";
  for (size_t i = 0; i < details.size(); ++i) {
    const dtPolyDetail& pd = details[i];
    // The bases are unsigned 32-bit values, so they are widened before the addition; otherwise a
    // huge base could wrap round and pass.
    if (static_cast<long long>(pd.vertBase) + pd.vertCount > h.detailVertCount ||
        static_cast<long long>(pd.triBase) + pd.triCount > h.detailTriCount || pd.triCount == 0)
      return "a tile's detail mesh is out of range";
    // A detail triangle's index means a corner of the polygon first and an extra detail vertex
    // after that. With 5 corners and 2 extra vertices, 0 to 6 are valid.
    const int corners = polys[i].vertCount + pd.vertCount;
    for (int t = 0; t < pd.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (detailTris[(static_cast<size_t>(pd.triBase) + static_cast<size_t>(t)) * 4 + static_cast<size_t>(k)] >=
            corners)
          return "a tile's detail triangle refers to a point it does not have";
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    // A leaf holds a polygon index. An inner node holds a negative number, whose size is how many
    // nodes to skip when its box is missed.
    const int v = nodes[i].i;
    // A skip may land just past the last node, which ends the search. With 7 nodes, -3 at node 4
    // leads to 7 and is allowed; -4 would lead to 8 and is not.
    if (v >= 0 ? v >= h.polyCount : static_cast<long long>(i) - v > h.bvNodeCount)
      return "a tile's search tree is out of range";
  }
  return {};
}

// The tiles of `bytes` when it is a sound file for exactly this input; else false with `why`.
bool decode(const std::vector<unsigned char>& bytes, uint64_t hash, size_t vertexCount, size_t indexCount,
            const NavMeshBuildSettings& settings, NavMeshTiles& t, std::string& why) {
  // An empty reason marks a file that is merely out of date, so a caller must go by the returned
  // false and not by `why`.
  auto bad = [&](const char* what) {
    why = what;
    return false;
  };
  // Makes sure there are enough bytes for the two fixed reads that follow, the checksum at the end
  // and the magic at the start.
  if (bytes.size() < sizeof kMagic + sizeof(uint64_t)) return bad("it is too short");
  uint64_t stored;
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return bad("it is not a navigation cache file");
  if (fnv(kFnvOffset, bytes.data(), bytes.size() - sizeof stored) != stored) return bad("its checksum is wrong");

  Reader r(bytes);
  char magic[8];
  uint32_t format = 0, detour = 0, tileCount = 0;
  uint64_t fileHash = 0, vertices = 0, indices = 0;
  int32_t triangles = 0, polygons = 0;
  // The fields come in the order encode wrote them, and the chain stops at the first one that does
  // not fit.
  if (!r.bytes(magic, sizeof magic) || !r.get(format) || !r.get(detour) || !r.get(fileHash) || !r.get(vertices) ||
      !r.get(indices) || !r.get(t.params) || !r.get(t.bmin) || !r.get(t.bmax) || !r.get(triangles) ||
      !r.get(polygons) || !r.get(tileCount))
    return bad("it is too short");
  // A file of another version or for other input is not damaged, only out of date: the caller builds
  // again without a warning.
  if (format != kFormatVersion || detour != static_cast<uint32_t>(DT_NAVMESH_VERSION)) return bad("");
  if (fileHash != hash || vertices != vertexCount || indices != indexCount) return bad("");

  const dtNavMeshParams& p = t.params;
  // The grid's tile side must equal this product exactly: a tileSize of 64 with a cellSize of 0.25
  // asks for 16.
  const float tileWorld = static_cast<float>(settings.tileSize) * settings.cellSize;
  // Both limits are powers of two, so their bits can be added: 1024 tiles and 4096 polygons need
  // 10 + 12 = 22 and pass, while 8192 polygons would need 23.
  if (!finiteAll(p.orig, 3) || p.tileWidth != tileWorld || p.tileHeight != tileWorld || !powerOfTwo(p.maxTiles) ||
      !powerOfTwo(p.maxPolys) || bitsOf(p.maxTiles) + bitsOf(p.maxPolys) > kMaxRefBits)
    return bad("its tile grid is impossible");
  if (tileCount == 0 || tileCount > static_cast<uint32_t>(p.maxTiles) ||
      triangles != static_cast<int64_t>(indexCount / 3))
    return bad("its counts are impossible");
  t.inputTriangles = triangles;
  t.polygons = 0;
  t.tiles.clear();
  // checkTile accepts layer 0 only, so x and y alone identify a tile.
  std::set<std::pair<int, int>> cells;
  for (uint32_t i = 0; i < tileCount; ++i) {
    uint32_t size = 0;
    // The length is compared with what is left before the vector is allocated, so a wrong length
    // cannot ask for gigabytes.
    if (!r.get(size) || size > r.left()) return bad("it is cut short");
    std::vector<unsigned char> tile(size);
    r.bytes(tile.data(), size);
    // A tile that passes is at least as long as its header, which the copy into h below depends
    // on.
    if (std::string w = checkTile(tile, p); !w.empty()) {
      why = w;
      return false;
    }
    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    if (!cells.insert({h.x, h.y}).second) return bad("it holds a tile twice");
    t.polygons += h.polyCount;
    t.tiles.push_back(std::move(tile));
  }
  // After the last tile just the checksum may remain.
  if (r.left() != sizeof stored) return bad("it has bytes after its tiles");
  if (t.polygons != polygons) return bad("its polygon count does not match its tiles");
  return true;
}

bool readFile(const std::filesystem::path& file, std::vector<unsigned char>& out, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "it cannot be opened";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when the stream has failed, and that must not be turned into a size.
  if (size < 0) {
    why = "it cannot be read";
    return false;
  }
  out.resize(static_cast<size_t>(size));
  // A file that shrank since its size was taken gives a short read, which also counts as a
  // failure. An empty file passes here and is refused by decode.
  if (!in.read(reinterpret_cast<char*>(out.data()), size)) {
    why = "it cannot be read";
    return false;
  }
  return true;
}

// Written next to the final name and moved over it, so that a reader (another run) never sees half a file.
void writeFile(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  // Together with the process id this gives each write a temporary name of its own, across
  // processes and within one.
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  // The result is not looked at: if the folder is missing, opening the temporary file fails and is
  // handled there.
  std::filesystem::create_directories(file.parent_path(), ec);
  auto tmp = file;
  tmp += fmt::format(".{}-{}.tmp", static_cast<long>(::getpid()), counter++);
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    ok = out && out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Part of the data may still sit in the stream's buffer, so a full disk can show up only on
    // closing. The state is checked again after it and before the rename.
    if (ok) out.close();
    ok = ok && !out.fail();
  }
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    if (g_unwritable != file.parent_path()) {
      g_unwritable = file.parent_path();
      Log::warning("navigation cache: cannot write '" + file.string() + "'; meshes are built at every load");
    }
  }
}

}  // namespace

std::filesystem::path NavMeshCache::defaultFolder() {
  auto env = [](const char* name) -> std::filesystem::path {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return v && *v ? std::filesystem::path(v) : std::filesystem::path();
  };
  if (auto dir = env("TARVIX_CACHE_DIR"); !dir.empty()) return dir;
  if (auto dir = env("XDG_CACHE_HOME"); !dir.empty()) return dir / "tarvix";
  if (auto dir = env("HOME"); !dir.empty()) return dir / ".cache" / "tarvix";
  return {};
}

std::filesystem::path NavMeshCache::folder() { return g_folderSet ? g_folder : defaultFolder(); }

void NavMeshCache::setFolder(std::filesystem::path folder) {
  // Read before the move below, which may leave `folder` empty.
  g_folderSet = !folder.empty();
  g_folder = std::move(folder);
}

std::filesystem::path NavMeshCache::fileFor(std::string_view name) {
  std::filesystem::path dir = folder();
  if (dir.empty()) return {};
  std::string safe;
  // Works byte by byte, so a UTF-8 letter of two bytes becomes two underscores. Different names
  // can end up as one file, as 'a/b' and 'a b' do; the input hash then decides whether its content
  // fits.
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.';
    safe += plain ? c : '_';
  }
  // An empty name becomes '_' and '..' becomes '_..', so no file name is made of the extension or
  // dots alone.
  if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "_" + safe;
  return dir / "nav" / (safe + ".navmesh");
}

uint64_t NavMeshCache::inputHash(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                                 const NavMeshBuildSettings& s) {
  uint64_t h = kFnvOffset;
  h = fnvValue(h, kFormatVersion);
  h = fnvValue(h, DT_NAVMESH_VERSION);
  // Each setting that shapes the mesh has to be in this list: one left out could change and the
  // old file would still be accepted.
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                  s.minRegionArea, s.mergeRegionArea, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                  s.detailSampleMaxError})
    h = fnvValue(h, f);
  h = fnvValue(h, s.tileSize);
  // The count goes in ahead of the vertices, which fixes where they end and the indices begin.
  h = fnvValue(h, static_cast<uint64_t>(vertices.size()));
  for (const Vec3& v : vertices) {
    h = fnvValue(h, v.x);
    h = fnvValue(h, v.y);
    h = fnvValue(h, v.z);
  }
  h = fnvValue(h, static_cast<uint64_t>(indices.size()));
  return fnv(h, indices.data(), indices.size_bytes());
}

std::unique_ptr<NavMesh> NavMeshCache::build(std::string_view name, std::span<const Vec3> vertices,
                                             std::span<const uint32_t> indices, const NavMeshBuildSettings& s,
                                             std::string* error) {
  const auto started = std::chrono::steady_clock::now();
  auto fail = [&](const std::string& why) -> std::unique_ptr<NavMesh> {
    Log::error("navigation mesh not built: " + why);
    if (error) *error = why;
    return nullptr;
  };
  // Done before the file name and hash are worked out, so unusable input neither reads nor
  // replaces a file.
  if (std::string why = checkNavInput(vertices, indices, s); !why.empty()) return fail(why);
  const std::filesystem::path file = fileFor(name);
  const uint64_t hash = inputHash(vertices, indices, s);

  std::error_code ec;
  // The form with an error code does not throw; a path that cannot be examined is treated as
  // having no file.
  if (!file.empty() && std::filesystem::exists(file, ec)) {
    std::vector<unsigned char> bytes;
    NavMeshTiles tiles;
    std::string why;
    std::unique_ptr<NavMesh> mesh;
    if (readFile(file, bytes, why) && decode(bytes, hash, vertices.size(), indices.size(), s, tiles, why))
      mesh = assembleNavMesh(tiles, s, why);
    if (mesh) {
      // The time covers the whole call, checking and hashing included, and replaces what the stats
      // held after assembly.
      NavMeshStats& stats = mesh->impl().stats;
      stats.fromCache = true;
      stats.milliseconds =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      return mesh;
    }
    if (!why.empty()) Log::warning("navigation cache '" + file.string() + "' ignored: " + why + "; building again");
  }

  // A fresh set of tiles: a decode that failed halfway may have left some in the one above.
  NavMeshTiles tiles;
  std::string why;
  if (!buildNavTiles(vertices, indices, s, tiles, why)) return fail(why);
  std::unique_ptr<NavMesh> mesh = assembleNavMesh(tiles, s, why);
  if (!mesh) return fail(why);
  // Comes after assembly, so tiles that Detour refused are never stored. A failed write only logs;
  // the mesh is returned all the same.
  if (!file.empty()) writeFile(file, encode(hash, vertices.size(), indices.size(), tiles));
  mesh->impl().stats.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return mesh;
}

}  // namespace tx

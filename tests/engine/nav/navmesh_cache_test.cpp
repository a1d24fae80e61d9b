/*
 * Checks the on-disk cache of navigation meshes: that a mesh read back equals one freshly built,
 * that changed input or a damaged file leads to a new build, and that file names and the cache
 * folder are chosen as expected. The fixture points the cache at a temporary folder, and the
 * stats' fromCache flag tells a read from a build. Most tests work in pairs of calls, the first
 * building and storing, the second reading. Damage is done to the raw bytes of a stored file, so
 * the offsets below must match the cache's file layout.
 */
#include <DetourNavMesh.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "tests/engine/nav/NavFixture.h"

using namespace tx;
using navtest::Soup;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Where the file keeps its first tile: after the fixed header, a 4-byte size, then Detour's tile.
constexpr size_t kFixedHeader = 8 + 4 + 4 + 8 + 8 + 8 + sizeof(dtNavMeshParams) + 12 + 12 + 4 + 4 + 4;
// The 4 bytes skipped are the tile's size field, which one of the damage cases overwrites.
constexpr size_t kFirstTile = kFixedHeader + 4;

// A file that cannot be opened gives an empty result, not an error.
Bytes readAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Truncating matters, since a shorter damaged version must not keep the tail of the file it
// replaces. The stream closes on return, so the bytes are out before the cache reads them.
void writeAll(const fs::path& f, const Bytes& b) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The file's closing checksum (64-bit FNV-1a of everything before it), put right after a forged
// change, so that only the checks behind the checksum can catch it.
void reseal(Bytes& b) {
  // Needs at least the 8 checksum bytes in b, because the size is unsigned and size() - 8 would
  // wrap round below that. FNV-1a takes the xor first and then the multiplication.
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < b.size() - 8; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  std::memcpy(b.data() + b.size() - 8, &h, 8);
}

// Copies the header out because the tile starts at a byte offset in a plain buffer, where a cast
// pointer would not be a valid dtMeshHeader.
dtMeshHeader firstTileHeader(const Bytes& b) {
  dtMeshHeader h;
  std::memcpy(&h, b.data() + kFirstTile, sizeof h);
  return h;
}
// Leaves the checksum stale; callers follow it with reseal.
void setFirstTileHeader(Bytes& b, const dtMeshHeader& h) { std::memcpy(b.data() + kFirstTile, &h, sizeof h); }

class NavMeshCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files.
    dir = fs::temp_directory_path() / ("tx_navcache_" + std::to_string(::getpid()));
    // An earlier process with the same id may have left files, and a first build must not find
    // them.
    fs::remove_all(dir);
    NavMeshCache::setFolder(dir);
    soup = navtest::ring(120.0f, 12.0f, 64);
  }
  void TearDown() override {
    // An empty path gives the choice of folder back to the environment, which the
    // NavMeshCacheFolder tests rely on.
    NavMeshCache::setFolder({});
    fs::remove_all(dir);
  }

  // With the same soup and default settings each time, the first call builds and stores and a
  // later one reads, unless the file was changed in between.
  std::unique_ptr<NavMesh> cached(const std::string& name = "ring") {
    return NavMeshCache::build(name, soup.vertices, soup.indices);
  }
  fs::path file() const { return NavMeshCache::fileFor("ring"); }

  fs::path dir;
  Soup soup;
};

// Everything a query can tell about a mesh, as a comparable list of numbers.
std::vector<float> fingerprint(const NavMesh& m) {
  std::vector<float> out;
  for (const Vec3& v : m.triangles()) out.insert(out.end(), {v.x, v.y, v.z});
  const Vec3 probes[] = {{120, 0, 0}, {0, 0, 120}, {-120, 0, 0}, {0, 0, -120}, {85, 0, 85}, {-85, 0, -85}};
  for (const Vec3& a : probes)
    for (const Vec3& b : probes) {
      // Runs over all 36 ordered pairs, including a point with itself. Paths go round the ring,
      // while rays between opposite points run into its inner edge.
      NavPath p = m.findPath(a, b);
      out.push_back(static_cast<float>(p.status));
      for (const Vec3& c : p.corners) out.insert(out.end(), {c.x, c.y, c.z});
      NavRaycastHit h = m.raycast(a, b);
      out.insert(out.end(), {h.hit ? 1.0f : 0.0f, h.position.x, h.position.y, h.position.z, h.distance});
    }
  return out;
}

TEST_F(NavMeshCacheTest, TheSameInputGivesTheSameMeshBuiltOrRead) {
  // Built without the cache, as the yardstick for both the stored and the read mesh.
  auto plain = NavMesh::build(soup.vertices, soup.indices);
  auto first = cached();
  ASSERT_TRUE(plain && first);
  EXPECT_FALSE(first->stats().fromCache);
  ASSERT_TRUE(fs::exists(file()));
  // Opened after the first build so that it records the read alone.
  tx::LogCapture log;
  auto second = cached();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->stats().fromCache);
  EXPECT_EQ(log.count(LogLevel::Warning), 0);

  EXPECT_EQ(second->stats().tiles, plain->stats().tiles);
  EXPECT_EQ(second->stats().polygons, plain->stats().polygons);
  EXPECT_EQ(second->stats().inputTriangles, plain->stats().inputTriangles);
  EXPECT_EQ(second->boundsMin(), plain->boundsMin());
  EXPECT_EQ(second->boundsMax(), plain->boundsMax());
  const std::vector<float> want = fingerprint(*plain);
  // Guards against comparing two lists that are equal because they are nearly empty.
  EXPECT_GT(want.size(), 1000u);
  EXPECT_EQ(fingerprint(*first), want);
  EXPECT_EQ(fingerprint(*second), want);
  // Equal content does not make them one mesh: each object gets its own serial, read from a file
  // or not.
  EXPECT_NE(second->serial(), first->serial());
}

TEST_F(NavMeshCacheTest, TheLogLineIsTheSameBuiltOrRead) {
  // Each call has its own capture, so the two lists of lines stay apart.
  auto lineOf = [&] {
    tx::LogCapture log;
    auto mesh = cached();
    std::vector<std::string> lines;
    for (const LogEntry& e : log.entries()) lines.push_back(e.text);
    return lines;
  };
  std::vector<std::string> built = lineOf(), read = lineOf();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built, read);
  // A build time would differ from run to run and break the equality above.
  EXPECT_EQ(built[0].find(" ms"), std::string::npos) << built[0];
  EXPECT_NE(built[0].find("tiles"), std::string::npos) << built[0];
}

TEST_F(NavMeshCacheTest, OtherInputUnderTheSameNameBuildsAgainAndReplacesTheFile) {
  ASSERT_TRUE(cached());
  struct Case {
    const char* what;
    std::function<void(Soup&, NavMeshBuildSettings&)> change;
  };
  const Case cases[] = {
      {"a vertex moved by one step of a float",
       [](Soup& s, NavMeshBuildSettings&) { s.vertices[5].x = std::nextafter(s.vertices[5].x, 1e9f); }},
      {"two triangles in another order",
       [](Soup& s, NavMeshBuildSettings&) {
         // Swaps the first two triangles, turning 0 1 2, 0 2 3 into 0 2 3, 0 1 2. The surface is
         // the same, but the input counts as different.
         for (int k = 0; k < 3; ++k) std::swap(s.indices[k], s.indices[3 + k]);
       }},
      {"another setting", [](Soup&, NavMeshBuildSettings& st) { st.agentRadius = 1.5f; }},
  };
  // Each round finds the file left by the round before, so it always starts from a file that is
  // out of date.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changes a copy, so the cases do not pile up.
    Soup changed = soup;
    NavMeshBuildSettings settings;
    c.change(changed, settings);
    tx::LogCapture log;
    auto mesh = NavMeshCache::build("ring", changed.vertices, changed.indices, settings);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->stats().fromCache);
    EXPECT_EQ(log.count(LogLevel::Warning), 0) << "an out-of-date file is not damaged";
    auto again = NavMeshCache::build("ring", changed.vertices, changed.indices, settings);
    EXPECT_TRUE(again->stats().fromCache) << "the file now holds the new input";
    EXPECT_EQ(fingerprint(*again), fingerprint(*mesh));
  }
  // One name has one file, and the last case replaced it, so the original input has to be built
  // again before it can be read.
  EXPECT_FALSE(cached()->stats().fromCache);
  EXPECT_TRUE(cached()->stats().fromCache);
}

TEST_F(NavMeshCacheTest, ADamagedFileIsIgnoredWithOneWarningAndRebuilt) {
  ASSERT_TRUE(cached());
  const Bytes good = readAll(file());
  // Ensures that the offsets used by the damage cases lie inside the file.
  ASSERT_GT(good.size(), kFirstTile + sizeof(dtMeshHeader));
  struct Case {
    const char* what;
    const char* reason;  // in the warning
    std::function<void(Bytes&)> damage;
  };
  // The first four break the file without mending its checksum. The others reseal it, so the
  // checks on the tile itself must catch them. The 4096 equal bytes would fail the checksum too,
  // yet the warning names the file type, so that is checked first.
  const Case cases[] = {
      {"empty", "too short", [](Bytes& b) { b.clear(); }},
      {"cut in half", "checksum", [](Bytes& b) { b.resize(b.size() / 2); }},
      {"not a cache file", "not a navigation cache file", [](Bytes& b) { b.assign(4096, 0x5A); }},
      {"one byte changed", "checksum", [](Bytes& b) { b[b.size() / 2] ^= 0x40; }},
      {"a tile longer than the file", "cut short",
       [](Bytes& b) {
         // Claims a tile of 1 GiB, far more than the file holds; the size has to be held against
         // the bytes left before it is used.
         uint32_t size = 1u << 30;
         std::memcpy(b.data() + kFixedHeader, &size, 4);
         reseal(b);
       }},
      {"a tile that is not Detour's", "not Detour's",
       [](Bytes& b) {
         dtMeshHeader h = firstTileHeader(b);
         h.magic = 0x12345678;
         setFirstTileHeader(b, h);
         reseal(b);
       }},
      {"a tile header promising more vertices than the tile holds", "size does not match",
       [](Bytes& b) {
         dtMeshHeader h = firstTileHeader(b);
         // One vertex more means 12 more bytes than the stored tile size allows for.
         h.vertCount += 1;
         setFirstTileHeader(b, h);
         reseal(b);
       }},
      {"a tile header promising more polygons than the mesh allows", "impossible counts",
       [](Bytes& b) {
         dtMeshHeader h = firstTileHeader(b);
         h.polyCount = 1 << 20;
         setFirstTileHeader(b, h);
         reseal(b);
       }},
      {"a polygon corner beyond the tile's vertices", "refers to a vertex",
       [](Bytes& b) {
         dtMeshHeader h = firstTileHeader(b);
         // Polygons follow the header and the vertices, each part rounded up to a multiple of 4. A
         // vertex is three floats, so 10 of them take 120 bytes.
         const size_t polys = kFirstTile + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) +
                              ((12 * static_cast<size_t>(h.vertCount) + 3) & ~size_t{3});
         dtPoly p;
         std::memcpy(&p, b.data() + polys, sizeof p);
         // Valid corner numbers run from 0 to vertCount - 1, so this one points past the vertices.
         p.verts[1] = static_cast<unsigned short>(h.vertCount + 7);
         std::memcpy(b.data() + polys, &p, sizeof p);
         reseal(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.damage(bad);
    writeAll(file(), bad);
    tx::LogCapture log;
    auto mesh = cached();
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->stats().fromCache);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, file().string()));
    EXPECT_TRUE(log.contains(LogLevel::Warning, c.reason));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    log.clear();
    auto again = cached();
    EXPECT_TRUE(again->stats().fromCache) << "rebuilt and stored again";
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    // Byte for byte the same as before the damage, so the file may hold nothing that varies
    // between builds, such as a time.
    EXPECT_EQ(readAll(file()), good);
  }
}

TEST_F(NavMeshCacheTest, AnUnwritableFolderStillGivesMeshesAndWarnsOnce) {
  fs::create_directories(dir);
  // The cache keeps its files in a subfolder called nav, which cannot be created while a plain
  // file has that name.
  writeAll(dir / "nav", Bytes(3, 1));  // a file where the folder should be
  tx::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    auto mesh = cached();
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->stats().fromCache);
  }
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(NavMeshCacheTest, BadInputFailsAsAPlainBuildDoesAndStoresNothing) {
  // The ring has 64 * 4 = 256 vertices, so index 9999 refers to none of them.
  soup.indices.push_back(9999);
  soup.indices.push_back(0);
  soup.indices.push_back(1);
  std::string error;
  tx::LogCapture log;
  EXPECT_FALSE(NavMeshCache::build("ring", soup.vertices, soup.indices, {}, &error));
  EXPECT_NE(error.find("9999"), std::string::npos) << error;
  EXPECT_TRUE(log.contains(LogLevel::Error, "navigation mesh not built"));
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(NavMeshCacheTest, FileNamesStayInsideTheFolder) {
  // Slashes and each byte of a non-ASCII character become underscores: the two characters in the
  // last case are six bytes in UTF-8. An empty name and ".." get an underscore in front.
  const std::pair<const char*, const char*> cases[] = {
      {"tracks/track1-layout0", "tracks_track1-layout0.navmesh"},
      {"../../etc/passwd", ".._.._etc_passwd.navmesh"},
      {"..", "_...navmesh"},
      {"", "_.navmesh"},
      {"赛道", "______.navmesh"},
  };
  for (auto [name, want] : cases) {
    SCOPED_TRACE(name);
    fs::path f = NavMeshCache::fileFor(name);
    EXPECT_EQ(f.parent_path(), dir / "nav");
    EXPECT_EQ(f.filename().string(), want);
  }
}

// Sets or clears environment variables for one scope.
class EnvScope {
 public:
  void set(const char* name, const char* value) {
    // The old value is copied into a string before the change, because getenv's pointer may not
    // outlive a setenv. A variable that was not set is kept as nullopt, apart from one set to
    // empty.
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvScope() {
    // Goes backwards so that, for a name set twice, the value from before the first change is
    // restored last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(NavMeshCacheFolder, OwnVariableThenTheUsersCacheFolder) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    const char* want;
  };
  // The own variable wins and is used as it stands; the other two get a tarvix folder added. An
  // empty variable counts as unset, and with none left the folder is empty.
  const Case cases[] = {
      {"/tmp/own", "/x", "/h", "/tmp/own"},
      {nullptr, "/x", "/h", "/x/tarvix"},
      {"", "/x", "/h", "/x/tarvix"},
      {nullptr, nullptr, "/h", "/h/.cache/tarvix"},
      {nullptr, "", "/h", "/h/.cache/tarvix"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EnvScope env;
    env.set("TARVIX_CACHE_DIR", c.own);
    env.set("XDG_CACHE_HOME", c.xdg);
    env.set("HOME", c.home);
    EXPECT_EQ(NavMeshCache::defaultFolder(), fs::path(c.want));
    // The answer changes from case to case within one process, so the environment has to be read
    // at each call and not remembered.
    EXPECT_EQ(NavMeshCache::folder(), fs::path(c.want));
  }
}

TEST(NavMeshCacheFolder, NoFolderMeansBuildingEveryTime) {
  EnvScope env;
  env.set("TARVIX_CACHE_DIR", nullptr);
  env.set("XDG_CACHE_HOME", nullptr);
  env.set("HOME", nullptr);
  Soup s = navtest::strip(0, 40, 8);
  tx::LogCapture log;
  auto mesh = NavMeshCache::build("strip", s.vertices, s.indices);
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(mesh->stats().fromCache);
  EXPECT_TRUE(NavMeshCache::fileFor("strip").empty());
  // Having no folder is a normal state and stays silent, unlike a folder that cannot be written.
  EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST_F(NavMeshCacheTest, AWorldBuiltUnderACacheNameReadsItBack) {
  // The fixture sets up only the cache, so this test starts an engine and a scene of its own.
  Engine::reset();
  engine().registerScene("Nav", [](Scene&) {});
  engine().loadScene("Nav");
  engine().frame(0.0f);
  NavWorld& world = engine().activeScene()->extension<NavWorld>();
  ASSERT_TRUE(world.build(soup.vertices, soup.indices, {}, "ring"));
  EXPECT_FALSE(world.mesh()->stats().fromCache);
  ASSERT_TRUE(world.build(soup.vertices, soup.indices, {}, "ring"));
  EXPECT_TRUE(world.mesh()->stats().fromCache);
  // The file for this very input exists by now, so only the missing name can explain a build.
  ASSERT_TRUE(world.build(soup.vertices, soup.indices));
  EXPECT_FALSE(world.mesh()->stats().fromCache) << "no name, no cache";
  Engine::reset();
}

}  // namespace

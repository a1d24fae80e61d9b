#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tx {

class PrefFileLock;

// The type a value was written with; stored next to the value.
enum class PrefType { Int = 0, Float = 1, String = 2 };

const char* prefTypeName(PrefType type);

// Typed values (32-bit int, 32-bit float, string) under string keys, kept in SQLite.
//
// Every set goes straight to the file in its own transaction (WAL journal, synchronous=NORMAL), so a
// process killed at any moment keeps every value it had set; save() additionally checkpoints and syncs,
// which also covers a power cut. Gets are served from an in-memory copy of the whole store.
//
// A key read with another type than it was written with yields the default of the reading type.
// Keys and values come from outside: they only ever reach SQLite as bound parameters.
//
// Only a file SQLite itself finds damaged or not a database, or a database that is not ours, is
// renamed aside to "<path>.corrupt-<N>" (never overwriting an earlier one), logged as an error naming
// both paths, and the store starts empty on a fresh file. Any other trouble (a full disk, an I/O
// error, a read-only file or folder, a file that cannot be opened) leaves the file exactly as it is:
// the store keeps what it could read, runs on it for the rest of the run, and says in saveProblem()
// that the values set now will not be kept. A path that is not a regular file (a folder, a device,
// a FIFO, a link to nothing) or a file another game has locked is refused (refusal()), and never
// renamed, replaced or written. A link to a regular file is used like the file; a damaged file behind
// a link is left in place (the link might be how the player keeps it elsewhere), as if unreadable.
//
// An open file is locked (PrefFileLock) so that a second running game cannot use it at the same time.
class PrefStore {
 public:
  using Value = std::variant<int32_t, float, std::string>;  // index == PrefType

  // Opens (creating folders and file as needed) the store at `path`; an empty path or ":memory:"
  // gives a store that lasts only for the process. Never throws: see refusal() and saveProblem().
  explicit PrefStore(const std::string& path);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The process-wide store. Before any open() it is an in-memory store (logged once as a warning).
  static PrefStore& get();
  // Replaces the process-wide store with the one at `path`.
  static PrefStore& open(const std::string& path);
  static PrefStore& openInMemory();
  // Closes the process-wide store; the next get() starts a new in-memory one.
  static void close();
  // $XDG_DATA_HOME/tarvix/prefs.db, else ~/.local/share/tarvix/prefs.db; empty when neither is known.
  static std::string defaultPath();

  int32_t getInt(std::string_view key) const { return getInt(key, 0); }
  int32_t getInt(std::string_view key, int32_t defaultValue) const;
  float getFloat(std::string_view key) const { return getFloat(key, 0.0f); }
  float getFloat(std::string_view key, float defaultValue) const;
  std::string getString(std::string_view key) const { return getString(key, std::string_view()); }
  std::string getString(std::string_view key, std::string_view defaultValue) const;

  // Each returns false when the value could not be written to the file (logged, and in
  // saveProblem()); the value is still held for the rest of the run.
  bool setInt(std::string_view key, int32_t value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  std::optional<PrefType> typeOf(std::string_view key) const;
  bool deleteKey(std::string_view key);
  bool deleteAll();
  // Moves everything written so far into the main file and syncs it to the device.
  bool save();

  // Every key with its typed value: ints as JSON integers, floats as JSON floats, strings as strings.
  nlohmann::json all() const;
  size_t size() const { return cache_.size(); }

  const std::string& path() const { return path_; }
  // False when values set now last only for this process (in-memory store, or no writable file).
  bool persistent() const { return persistent_; }
  // Why the file given was refused (not a regular file, in use by another game); empty otherwise.
  // A refused store runs in memory and has not touched the path.
  const std::string& refusal() const { return refusal_; }
  // Why values set in this run may not reach the file (read-only, unreadable, a write that failed);
  // empty while they do, and for a store asked to live in memory.
  const std::string& saveProblem() const { return saveProblem_; }
  // True exactly once, at the first call after saveProblem() became non-empty: the player is told once.
  bool takeSaveProblemNotice();

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  enum class Access { ReadWrite, ReadOnly, Immutable };
  struct Attempt {
    bool ok = false;
    bool damaged = false;  // the file itself is not a usable database: the one reason to set it aside
    std::string reason;
  };

  // Opening, in PrefStoreOpen.cpp.
  bool lockFile();
  void openFile();
  // Opens `path_` and checks it is ours, loading every value; on failure the database is closed.
  Attempt tryOpen(Access access);
  void setAside(const std::string& reason);
  void keepWhatCanBeRead(const std::string& reason);
  void refuse(const std::string& why);
  void cannotSave(const std::string& reason);

  void noteWriteFailure(const std::string& what);
  // A store without a file that was asked to live in memory (as opposed to one that lost its file).
  bool isMemoryByChoice() const { return path_.empty() || path_ == ":memory:"; }
  void closeDb();
  // Both return an SQLite result code.
  int prepareStatements(std::string& reason);
  int loadAll(std::string& reason);
  bool write(std::string_view key, const Value& value);
  const Value* find(std::string_view key) const;

  std::string path_;
  bool persistent_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  Cache cache_;
  std::shared_ptr<PrefFileLock> lock_;  // released after the database is closed
  std::string refusal_;
  std::string saveProblem_;
  bool saveProblemTold_ = false;
};

}  // namespace tx

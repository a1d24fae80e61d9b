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
// A file that is not a preference database (garbage, damaged, another schema) is renamed aside to
// "<path>.corrupt-<N>" (never overwriting an earlier one), logged as an error naming both paths, and
// the store starts empty on a fresh file. When no file can be used at all the store lives in memory
// for the run, and says so in the log.
//
// Each store keeps its own copy of the values, so a file is meant to have one store at a time in a process.
class PrefStore {
 public:
  using Value = std::variant<int32_t, float, std::string>;  // index == PrefType

  // Opens (creating folders and file as needed) the store at `path`; an empty path or ":memory:"
  // gives a store that lasts only for the process.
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

  // Each returns false (and logs an error) when the value could not be written to the file; the
  // value is still held for the rest of the run.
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
  // False when values last only for this process (in-memory store or no usable file).
  bool persistent() const { return persistent_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  // Opens `file` and checks it is ours; on failure fills `reason`, sets `fileProblem` when the
  // file itself is at fault (as opposed to, say, a lock held by another process), and closes.
  bool tryOpen(const std::string& file, std::string& reason, bool& fileProblem);
  void openMemory();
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
};

}  // namespace tx

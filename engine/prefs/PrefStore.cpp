/*
 * Holds the preferences in a memory cache and mirrors each change into an SQLite table. Reads use
 * the cache alone, which loadAll fills from the table; sets and deletes change the cache first and
 * then run a prepared statement, so their result tells about the file, not about the value the run
 * sees. Without a database the same calls work on the cache and succeed only if memory was asked
 * for. One store serves the process, and opening another destroys it. The position of a type in
 * `Value` doubles as its PrefType number and as the type number in the file.
 */
#include "engine/prefs/PrefStore.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace tx {
namespace fs = std::filesystem;

namespace {

std::unique_ptr<PrefStore>& current() {
  static std::unique_ptr<PrefStore> store;
  return store;
}

// Never null: SQLite reads a null pointer as SQL NULL, but an empty key or string is a real value.
const char* textData(std::string_view s) { return s.data() ? s.data() : ""; }

// The float as the shortest text that reads back to it, then as a double: 0.1f shows as 0.1.
double floatForDisplay(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  // If the conversion fails, the plain widening is used, which would show 0.1f as
  // 0.10000000149011612.
  if (ec != std::errc()) return f;
  *end = '\0';
  return std::strtod(buf, nullptr);
}

}  // namespace

const char* prefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int:
      return "int";
    case PrefType::Float:
      return "float";
    case PrefType::String:
      return "string";
  }
  return "int";
}

PrefStore::~PrefStore() { closeDb(); }

void PrefStore::closeDb() {
  // Statements go before the connection, since sqlite3_close_v2 keeps a connection alive until its
  // last statement is finalized. Nulling the pointers makes a second call harmless: finalizing
  // null does nothing.
  for (sqlite3_stmt** s : {&upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool PrefStore::takeSaveProblemNotice() {
  // Gives true once after a problem was recorded. Further failures do not raise it again, so the
  // player can be told a single time.
  if (saveProblem_.empty() || saveProblemTold_) return false;
  saveProblemTold_ = true;
  return true;
}

void PrefStore::noteWriteFailure(const std::string& what) {
  Log::error(what);
  // Later failures are logged too, but the run has one reason not to trust the file: the first.
  if (saveProblem_.empty()) saveProblem_ = what;
}

int PrefStore::prepareStatements(std::string& reason) {
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } list[] = {
      {&upsert_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll_, "DELETE FROM prefs"},
  };
  for (auto& item : list) {
    // The persistent flag tells SQLite that these statements will be kept and reused. If one fails
    // to prepare, those before it stay set and closeDb finalizes them.
    int rc = sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.stmt, nullptr);
    if (rc != SQLITE_OK) {
      reason = fmt::format("prepare: {}", sqlite3_errmsg(db_));
      return rc;
    }
  }
  return SQLITE_OK;
}

int PrefStore::loadAll(std::string& reason) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    reason = fmt::format("read: {}", sqlite3_errmsg(db_));
    return rc;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // The text is fetched before its length because fetching may convert the value, and the byte
    // count must be that of the converted text. Using the count rather than a terminator keeps
    // keys with embedded zero bytes whole.
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    int type = sqlite3_column_int(st, 1);
    // Asked before the value is read below: SQLite leaves the reported type undefined once a
    // column has been converted.
    int storage = sqlite3_column_type(st, 2);
    bool good = true;
    Value value;
    switch (type) {
      case static_cast<int>(PrefType::Int): {
        sqlite3_int64 v = sqlite3_column_int64(st, 2);
        // The range is checked on the 64-bit number, so 2147483648 is refused instead of wrapping
        // to a negative int.
        good = storage == SQLITE_INTEGER && v >= INT32_MIN && v <= INT32_MAX;
        value = static_cast<int32_t>(v);
        break;
      }
      case static_cast<int>(PrefType::Float):
        // NaN cannot be bound as a number; it is kept as NULL.
        good = storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL;
        value = storage == SQLITE_NULL ? std::nanf("") : static_cast<float>(sqlite3_column_double(st, 2));
        break;
      case static_cast<int>(PrefType::String): {
        good = storage == SQLITE_TEXT || storage == SQLITE_BLOB;
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        value = std::string(s ? s : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        break;
      }
      default:
        good = false;
    }
    if (!good) {
      // One bad row does not cost the player the rest; it stays in the file until the key is set again.
      Log::error(fmt::format("preference file {}: key \"{}\" holds an unreadable value (type {}); ignored",
                             path_, key, type));
      continue;
    }
    cache_.insert_or_assign(std::move(key), std::move(value));
  }
  // The loop ends on SQLITE_DONE or on an error. After an error the rows already read stay in the
  // cache, and the caller gets the code and the reason.
  if (rc != SQLITE_DONE) {
    reason = fmt::format("read: {}", sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return rc;
  }
  sqlite3_finalize(st);
  return SQLITE_OK;
}

PrefStore& PrefStore::get() {
  auto& store = current();
  if (!store) {
    Log::warning("no preference file was opened; settings and progress last only for this run");
    store = std::make_unique<PrefStore>(std::string());
  }
  return *store;
}

// References obtained earlier from get() or open() are dead after this call, since the store they
// name is destroyed.
PrefStore& PrefStore::open(const std::string& path) {
  auto& store = current();
  store.reset();  // the old file is closed before the new one is opened (they may be the same)
  store = std::make_unique<PrefStore>(path);
  return *store;
}

PrefStore& PrefStore::openInMemory() { return open(std::string()); }

// A later get() starts an empty in-memory store and logs the warning again.
void PrefStore::close() { current().reset(); }

// Tries XDG_DATA_HOME, then HOME, then the home directory in the user's password entry. With none
// of them the path is empty, which open() is also given to ask for a memory store.
std::string PrefStore::defaultPath() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return (fs::path(xdg) / "tarvix" / "prefs.db").string();
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0]) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return (fs::path(home) / ".local" / "share" / "tarvix" / "prefs.db").string();
}

// The result points into the cache, so it must be used before that entry is changed or erased.
const PrefStore::Value* PrefStore::find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

// A value of another type counts as absent: a key set with setFloat to 2.0 gives the default here,
// not 2. The other typed getters act the same way.
int32_t PrefStore::getInt(std::string_view key, int32_t defaultValue) const {
  const Value* v = find(key);
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : defaultValue;
}

float PrefStore::getFloat(std::string_view key, float defaultValue) const {
  const Value* v = find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

bool PrefStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefType> PrefStore::typeOf(std::string_view key) const {
  const Value* v = find(key);
  if (!v) return std::nullopt;
  // Relies on PrefType numbering its types in the order of the alternatives in `Value`.
  return static_cast<PrefType>(v->index());
}

// The setters replace whatever the key held, its type included, so a key has one value and one
// type at a time.
bool PrefStore::setInt(std::string_view key, int32_t value) { return write(key, Value(value)); }
bool PrefStore::setFloat(std::string_view key, float value) { return write(key, Value(value)); }
bool PrefStore::setString(std::string_view key, std::string_view value) {
  return write(key, Value(std::string(value)));
}

bool PrefStore::write(std::string_view key, const Value& value) {
  // The run keeps the value even when the file refuses it, so the game stays consistent with itself.
  if (auto it = cache_.find(key); it != cache_.end())
    it->second = value;
  else
    cache_.emplace(std::string(key), value);
  // False here means the file was lost, not that the value was: the cache above already has it.
  if (!db_) return isMemoryByChoice();

  // SQLite takes these lengths as int, so a larger size would be cut by the casts below.
  auto tooLong = [](std::string_view s) { return s.size() > static_cast<size_t>(INT_MAX); };
  const std::string* text = std::get_if<std::string>(&value);
  if (tooLong(key) || (text && tooLong(*text))) {
    Log::error(fmt::format("preference \"{}\" is too large to store", key.substr(0, 64)));
    return false;
  }
  // SQLITE_STATIC means SQLite makes no copy, so key and value must outlive the step. The bindings
  // are cleared before returning, so that the statement keeps no pointer to the caller's text.
  sqlite3_bind_text(upsert_, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
  // This number is what loadAll switches on, so reordering the alternatives of `Value` would make
  // existing files read as the wrong types.
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    sqlite3_bind_int(upsert_, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    if (std::isnan(*f))
      sqlite3_bind_null(upsert_, 3);
    else
      sqlite3_bind_double(upsert_, 3, *f);
  } else {
    sqlite3_bind_text(upsert_, 3, textData(*text), static_cast<int>(text->size()), SQLITE_STATIC);
  }
  // A finished INSERT reports SQLITE_DONE, not SQLITE_OK. The code is kept before the reset, which
  // readies the statement for its next use.
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE) {
    noteWriteFailure(
        fmt::format("could not write preference \"{}\" to {}: {}", key, path_, sqlite3_errmsg(db_)));
    return false;
  }
  return true;
}

bool PrefStore::deleteKey(std::string_view key) {
  if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  if (!db_) return isMemoryByChoice();
  sqlite3_bind_text(erase_, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
  // Deleting a key the table does not hold also ends in SQLITE_DONE, so an absent key counts as
  // success.
  int rc = sqlite3_step(erase_);
  sqlite3_reset(erase_);
  sqlite3_clear_bindings(erase_);
  if (rc != SQLITE_DONE) {
    noteWriteFailure(
        fmt::format("could not delete preference \"{}\" from {}: {}", key, path_, sqlite3_errmsg(db_)));
    return false;
  }
  return true;
}

bool PrefStore::deleteAll() {
  cache_.clear();
  if (!db_) return isMemoryByChoice();
  // Empties the whole table, including the unreadable rows that loadAll skipped and the cache
  // never held.
  int rc = sqlite3_step(eraseAll_);
  sqlite3_reset(eraseAll_);
  if (rc != SQLITE_DONE) {
    noteWriteFailure(fmt::format("could not delete the preferences in {}: {}", path_, sqlite3_errmsg(db_)));
    return false;
  }
  return true;
}

bool PrefStore::save() {
  if (!db_) {
    // A store asked to live in memory has nothing to save; one that lost its file says so.
    if (isMemoryByChoice()) return true;
    Log::warning(
        fmt::format("preferences not saved: preference file {} could not be used in this run", path_));
    return false;
  }
  // The sets and deletes have already run as statements; this moves what the write-ahead log holds
  // into the main file. A checkpoint that is kept out by another connection returns SQLITE_BUSY
  // and is reported as a failure.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    noteWriteFailure(fmt::format("could not save the preferences to {}: {}", path_, sqlite3_errmsg(db_)));
    return false;
  }
  return true;
}

nlohmann::json PrefStore::all() const {
  // Starting from an explicit object makes an empty store give {} rather than null. Floats that
  // are NaN or infinite become null, as JSON has no number for them.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : cache_) {
    if (const int32_t* i = std::get_if<int32_t>(&value))
      out[key] = *i;
    else if (const float* f = std::get_if<float>(&value))
      out[key] = std::isfinite(*f) ? nlohmann::json(floatForDisplay(*f)) : nlohmann::json(nullptr);
    else
      out[key] = std::get<std::string>(value);
  }
  return out;
}

}  // namespace tx

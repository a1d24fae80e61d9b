// Finding, checking, locking and opening the preference file; what is done when it cannot be used.
#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/PrefFileLock.h"
#include "engine/prefs/PrefStore.h"

namespace tx {
namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

const char* kindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

// Why `path` cannot be a preference file, or "" when it is a regular file, a link to one, or absent.
std::string notAFile(const std::string& path) {
  std::error_code ec;
  fs::file_status own = fs::symlink_status(path, ec);
  if (own.type() == fs::file_type::not_found || own.type() == fs::file_type::regular) return {};
  if (own.type() == fs::file_type::symlink) {
    fs::file_status target = fs::status(path, ec);
    if (target.type() == fs::file_type::regular) return {};
    if (target.type() == fs::file_type::not_found) return "is a link to nothing";
    return fmt::format("is a link to {}, not a regular file", kindName(target.type()));
  }
  if (own.type() == fs::file_type::unknown || ec) return fmt::format("cannot be examined ({})", ec.message());
  return fmt::format("is {}, not a regular file", kindName(own.type()));
}

// A URI for SQLite naming `path`, so that query options can follow it.
std::string fileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    uri += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  }
  return uri + "?" + query;
}

// A write-ahead log with something in it holds values the main file does not have yet.
bool hasPendingJournal(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path + "-wal", ec);
  return !ec && size > 0;
}

// Renames `file` (and its journal side files) to the first free "<file>.corrupt-<N>"; empty on failure.
// Only regular files are ever renamed.
std::string moveAside(const std::string& file, std::string& reason) {
  for (const char* side : {"-wal", "-shm"}) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(file + side, ec);
    if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) {
      reason = fmt::format("{}{} is not a regular file", file, side);
      return {};
    }
  }
  std::string target;
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = fmt::format("{}.corrupt-{}", file, n);
    if (!pathExists(candidate) && !pathExists(candidate + "-wal") && !pathExists(candidate + "-shm")) {
      target = std::move(candidate);
      break;
    }
  }
  if (target.empty()) {
    reason = "no free name to move it to";
    return {};
  }
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    reason = ec.message();
    return {};
  }
  // A journal left next to a fresh file would be replayed into it, so it goes along (or, failing that, away).
  for (const char* side : {"-wal", "-shm"}) {
    std::string from = file + side;
    if (!pathExists(from)) continue;
    fs::rename(from, target + side, ec);
    if (ec) {
      Log::error(fmt::format("could not move {} to {}: {}; removing it", from, target + side, ec.message()));
      fs::remove(from, ec);
      if (ec) {
        reason = fmt::format("could not remove {}: {}", from, ec.message());
        return {};
      }
    }
  }
  return target;
}

}  // namespace

PrefStore::PrefStore(const std::string& path) : path_(path) {
  if (isMemoryByChoice()) return;
  // Checked before anything is opened: a device, a FIFO or a folder is never opened, renamed or written.
  if (std::string why = notAFile(path); !why.empty()) {
    refuse(fmt::format("preference file {} {}; it was left as it is", path, why));
    return;
  }
  fs::path file(path);
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      cannotSave(fmt::format("could not create its folder: {}", ec.message()));
      return;
    }
  }
  if (lockFile()) openFile();
}

bool PrefStore::lockFile() {
  PrefFileLock::Outcome outcome;
  std::string why;
  lock_ = PrefFileLock::acquire(path_, outcome, why);
  switch (outcome) {
    case PrefFileLock::Outcome::Locked:
      return true;
    case PrefFileLock::Outcome::Busy:
      refuse(fmt::format("preference file {} is in use: another game is using it", path_));
      return false;
    case PrefFileLock::Outcome::NotRegular:
      refuse(fmt::format("preference file {} is not a regular file; it was left as it is", path_));
      return false;
    case PrefFileLock::Outcome::Failed:
      cannotSave(fmt::format("could not open it: {}", why));
      return false;
  }
  return false;
}

void PrefStore::openFile() {
  Attempt attempt = tryOpen(Access::ReadWrite);
  if (attempt.ok) {
    persistent_ = true;
    return;
  }
  if (attempt.damaged)
    setAside(attempt.reason);
  else
    keepWhatCanBeRead(attempt.reason);
}

void PrefStore::keepWhatCanBeRead(const std::string& reason) {
  // Nothing is written in this run. With no log holding newer values the main file alone says it
  // all and is read as it lies, creating nothing beside it; otherwise SQLite reads it with the log,
  // and when even that fails the main file's older values are better than none.
  Attempt attempt;
  if (hasPendingJournal(path_)) attempt = tryOpen(Access::ReadOnly);
  if (!attempt.ok && !attempt.damaged) attempt = tryOpen(Access::Immutable);
  closeDb();
  if (!attempt.ok) cache_.clear();
  cannotSave(reason);
}

void PrefStore::setAside(const std::string& reason) {
  std::error_code ec;
  if (fs::is_symlink(path_, ec)) {
    cannotSave(fmt::format("it could not be read ({}); it is reached through a link, so it was left in place",
                           reason));
    return;
  }
  std::string moveReason;
  std::string aside = moveAside(path_, moveReason);
  if (aside.empty()) {
    cannotSave(fmt::format("it could not be read ({}) nor moved aside ({})", reason, moveReason));
    return;
  }
  Log::error(fmt::format("preference file {} could not be read ({}); moved it to {} and started on defaults",
                         path_, reason, aside));
  // The lock went along with the old file; the fresh one is locked before SQLite creates it.
  lock_.reset();
  if (lockFile()) openFile();
}

void PrefStore::refuse(const std::string& why) {
  closeDb();
  cache_.clear();
  persistent_ = false;
  refusal_ = why;
  Log::error(why);
}

void PrefStore::cannotSave(const std::string& reason) {
  persistent_ = false;
  saveProblem_ = fmt::format("preference file {}: {}", path_, reason);
  Log::error(
      fmt::format("{}; the file was left as it is ({} values read from it); settings and progress changed "
                  "in this run will not be saved",
                  saveProblem_, cache_.size()));
}

PrefStore::Attempt PrefStore::tryOpen(Access access) {
  closeDb();
  cache_.clear();
  Attempt result;
  // Only SQLite's own verdict on the file's bytes makes it damaged; a full disk, an I/O error, a
  // read-only folder or a busy lock say nothing about them.
  auto fail = [&](int rc, std::string_view what) {
    result.reason = fmt::format("{}: {}", what, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    result.damaged = (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
    closeDb();
    cache_.clear();
    return result;
  };
  auto damaged = [&](std::string why) {
    closeDb();
    cache_.clear();
    result.reason = std::move(why);
    result.damaged = true;
    return result;
  };

  int rc = SQLITE_OK;
  if (access == Access::ReadWrite)
    rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  else
    rc = sqlite3_open_v2(fileUri(path_, access == Access::ReadOnly ? "mode=ro" : "immutable=1").c_str(), &db_,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "open");
  // SQLite opens a file it may not write read-only on its own; that is read below without a journal.
  if (access == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
    closeDb();
    result.reason = "the file is read-only";
    return result;
  }
  sqlite3_busy_timeout(db_, 2000);

  // Nothing is written until the file is known to be ours: a file moved aside keeps its exact bytes.
  // The first read of the header fails for a file that is not a database at all.
  {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "integrity check");
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW && sqlite3_column_text(check, 0))
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, "integrity check");
    if (verdict != "ok") return damaged("integrity check: " + verdict);
  }

  int version = -1;
  int tables = 0;
  bool hasPrefsTable = false;
  {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "schema");
    if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    rc = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "schema");
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      ++tables;
      const unsigned char* name = sqlite3_column_text(st, 0);
      if (name && std::string_view(reinterpret_cast<const char*>(name)) == "prefs") hasPrefsTable = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, "schema");
  }

  // Another program's database (or another version of ours) is not ours to read or write either.
  const bool fresh = version == 0 && tables == 0;
  if (!fresh && (version != kSchemaVersion || tables != 1 || !hasPrefsTable))
    return damaged(fmt::format("not a preference database (version {}, {} tables)", version, tables));
  if (!fresh) {
    sqlite3_stmt* st = nullptr;
    rc =
        sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "schema");
    std::string columns;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(st, 0);
      if (!columns.empty()) columns += ",";
      columns += name ? reinterpret_cast<const char*>(name) : "";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, "schema");
    if (columns != "key,type,value") return damaged("unexpected columns (" + columns + ")");
  }

  if (access == Access::ReadWrite) {
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "journal");
    // With WAL, NORMAL still keeps every committed transaction when the process dies; only a power cut
    // can take the last few, and save() covers that.
    rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "synchronous");

    if (fresh) {
      char* err = nullptr;
      rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, &err);
      if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(rc, "create");
        result.reason = "create: " + msg;
        return result;
      }
    }
    std::string why;
    if (int prc = prepareStatements(why); prc != SQLITE_OK) {
      fail(prc, "prepare");
      result.reason = why;
      return result;
    }
  }
  if (fresh) {
    result.ok = true;
    return result;
  }
  std::string why;
  if (int lrc = loadAll(why); lrc != SQLITE_OK) {
    fail(lrc, "read");
    result.reason = why;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace tx

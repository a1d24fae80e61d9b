/*
 * Hands each log line to the registered sinks, or to standard error when there are none. The sinks
 * sit in one table behind a mutex; write() copies them under the lock and calls the copies after
 * releasing it, so a sink may itself log, add or remove sinks. LogCapture is such a sink for as
 * long as it lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace tx {
namespace {
// Audio and loader threads may log too; sinks themselves run outside the lock.
struct SinkTable {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  // Ids are not reused, so an old handle cannot remove a newer sink.
  int next = 1;
};
SinkTable& table() {
  static SinkTable t;
  return t;
}
}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  LogEntry entry{level, std::string(text)};
  auto& t = table();
  std::map<int, Log::Sink> copy;
  {
    std::lock_guard lock(t.mutex);
    if (t.sinks.empty()) {
      std::fprintf(stderr, "[%s] %s\n", logLevelName(level), entry.text.c_str());
      return;
    }
    // A sink may remove itself while it runs.
    copy = t.sinks;
  }
  // Runs in order of registration, as ids only grow.
  for (auto& [id, sink] : copy) sink(entry);
}

int Log::addSink(Sink sink) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  int id = t.next++;
  t.sinks[id] = std::move(sink);
  return id;
}

void Log::removeSink(int handle) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.sinks.erase(handle);
}

LogCapture::LogCapture() {
  // The sink holds this object's address, which a copy or move would leave behind.
  handle_ = Log::addSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() { Log::removeSink(handle_); }

bool LogCapture::contains(std::string_view text) const {
  for (auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}
bool LogCapture::contains(LogLevel level, std::string_view text) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}
int LogCapture::count(LogLevel level) const {
  int n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

}  // namespace tx

#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace tx {
namespace {
struct SinkTable {
  std::map<int, Log::Sink> sinks;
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
  if (t.sinks.empty()) {
    std::fprintf(stderr, "[%s] %s\n", logLevelName(level), entry.text.c_str());
    return;
  }
  // A sink may remove itself while it runs.
  auto copy = t.sinks;
  for (auto& [id, sink] : copy) sink(entry);
}

int Log::addSink(Sink sink) {
  auto& t = table();
  int id = t.next++;
  t.sinks[id] = std::move(sink);
  return id;
}

void Log::removeSink(int handle) { table().sinks.erase(handle); }

LogCapture::LogCapture() {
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

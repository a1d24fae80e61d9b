#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tx {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
};

// One process-wide log. Sinks see every line; with no sink, lines go to standard error.
class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void info(std::string_view text) { write(LogLevel::Info, text); }
  static void warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void error(std::string_view text) { write(LogLevel::Error, text); }
  static void write(LogLevel level, std::string_view text);

  // Returns a handle for removeSink.
  static int addSink(Sink sink);
  static void removeSink(int handle);
};

// Collects log lines while it lives; tests read them.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  bool contains(std::string_view text) const;
  bool contains(LogLevel level, std::string_view text) const;
  int count(LogLevel level) const;
  void clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int handle_;
};

}  // namespace tx

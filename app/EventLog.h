#pragma once
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

// One JSON object per line on standard output: what a headless run reports as it goes.
class EventLog {
 public:
  explicit EventLog(std::FILE* out = stdout);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Sends every log line through here while it lives.
  void captureLog();
  void emit(const nlohmann::json& event);
  void emit(const std::string& kind, nlohmann::json fields);

 private:
  std::FILE* out_;
  int sink_ = 0;
};

/*
 * Writes events to a stream as JSON, one object per line and flushed at once; captured log lines
 * and events given by kind both end in the same single-object emit.
 */
#include "app/EventLog.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

EventLog::EventLog(std::FILE* out) : out_(out) {}

EventLog::~EventLog() {
  // The sink's lambda holds this object's address, so it must go first.
  if (sink_) tx::Log::removeSink(sink_);
}

void EventLog::captureLog() {
  if (sink_) return;
  sink_ = tx::Log::addSink([this](const tx::LogEntry& e) {
    emit("log", {{"level", tx::logLevelName(e.level)}, {"text", e.text}});
  });
}

void EventLog::emit(const nlohmann::json& event) {
  // Invalid UTF-8 in a text must not abort the run.
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fputs(line.c_str(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void EventLog::emit(const std::string& kind, nlohmann::json fields) {
  nlohmann::json e = nlohmann::json::object();
  e["event"] = kind;
  e["frame"] = tx::clock().frameCount;
  // Copied last, so a field called "event" or "frame" replaces the value set above.
  for (auto& [k, v] : fields.items()) e[k] = v;
  emit(e);
}

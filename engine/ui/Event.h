#pragma once
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace tx {

// A list of callbacks run in the order they were added (a click, a value change).
// Listeners belong to the widget they were added on: a copied widget (an instantiated template)
// starts with none, so no copy ever runs a closure that points into the original.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) = delete;

  // Returns an id for removeListener; an empty callback is refused (id 0).
  int addListener(Listener listener) {
    if (!listener) {
      Log::warning("event: empty listener ignored");
      return 0;
    }
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // Runs the listeners present when the call began. One that throws is logged and the rest still run.
  void invoke(Args... args) const {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& [id, fn] : snapshot) {
      try {
        fn(args...);
      } catch (const std::exception& e) {
        Log::error(std::string("event listener failed: ") + e.what());
      } catch (...) {
        Log::error("event listener failed");
      }
    }
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

}  // namespace tx

/*
 * Joins the game to its platform peer: calls go out through peer(), reports through emit(), and
 * messages come in through deliver(). deliver() only queues, under inboxLock_; beginFrame() lets
 * the peer update, takes the whole queue and hands each message to the receivers on the named
 * scene object. The peer, the sink and the main thread's id are used without that lock. reset()
 * sets up all of this and is also the constructor's whole body.
 */
#include "engine/platform/Platform.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/DesktopPeer.h"

namespace tx {

namespace {
constexpr size_t kMaxName = 256;
}

Intent Intent::createChooser(Intent target, std::string title) {
  Intent chooser;
  chooser.action = ACTION_CHOOSER;
  chooser.extras[EXTRA_TITLE] = std::move(title);
  chooser.target = std::make_shared<const Intent>(std::move(target));
  return chooser;
}

nlohmann::json Intent::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  j["action"] = action;
  if (!data.empty()) j["data"] = data;
  if (!type.empty()) j["type"] = type;
  if (!package.empty()) j["package"] = package;
  if (!extras.empty()) j["extras"] = extras;
  if (flags) j["flags"] = flags;
  if (target) j["target"] = target->toJson();
  return j;
}

void writeEventLine(const std::string& kind, const nlohmann::json& fields) {
  nlohmann::json e = nlohmann::json::object();
  e["event"] = kind;
  if (Engine* eng = Engine::existing()) e["frame"] = eng->clock().frameCount;
  // Fields are copied after event and frame, so a field with either name replaces it. Anything but
  // a JSON object adds nothing.
  if (fields.is_object())
    for (auto& [k, v] : fields.items()) e[k] = v;
  // Text from outside may be broken UTF-8; that must not stop the run.
  std::string line = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The compact dump escapes line breaks inside strings, so one event stays one line.
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

Platform& Platform::get() {
  static Platform instance;
  return instance;
}

Platform::Platform() { reset(); }

Platform::~Platform() {
  if (Engine* e = Engine::existing()) e->removeSubsystem(this);
}

// Also runs while get() is still building its static, so a peer's constructor must not call get().
// The calling thread becomes the main thread.
void Platform::reset() {
  peer_ = std::make_unique<DesktopPeer>();
  {
    std::lock_guard lock(inboxLock_);
    inbox_.clear();
  }
  sink_ = writeEventLine;
  mainThread_ = std::this_thread::get_id();
  attach();
}

void Platform::setPeer(std::unique_ptr<PlatformPeer> peer) {
  peer_ = peer ? std::move(peer) : std::make_unique<DesktopPeer>();
  attach();
}

PlatformPeer& Platform::peer() {
  attach();
  return *peer_;
}

// Runs again on each peer() and main-thread deliver(), so addSubsystem has to accept a subsystem
// it already holds.
void Platform::attach() { engine().addSubsystem(this); }

bool Platform::deliver(const std::string& objectName, const std::string& method, const std::string& message) {
  if (objectName.empty() || method.empty() || objectName.size() > kMaxName || method.size() > kMaxName) {
    Log::warning("inbound message refused: the object or method name is empty or longer than " +
                 std::to_string(kMaxName) + " bytes");
    return false;
  }
  if (message.size() > kMaxInboundMessage) {
    Log::warning("inbound message to " + objectName + "." + method + " refused: " + std::to_string(message.size()) +
                 " bytes, more than " + std::to_string(kMaxInboundMessage));
    return false;
  }
  // Other threads skip attach() and touch just the queue.
  if (std::this_thread::get_id() == mainThread_) attach();
  std::lock_guard lock(inboxLock_);
  inbox_.push_back({objectName, method, message});
  return true;
}

size_t Platform::pendingCount() const {
  std::lock_guard lock(inboxLock_);
  return inbox_.size();
}

void Platform::setEventSink(EventSink sink) { sink_ = sink ? std::move(sink) : EventSink(writeEventLine); }

void Platform::emit(const std::string& kind, const nlohmann::json& fields) {
  // A throwing sink costs the event, not the caller: the error goes to the log and the call that
  // reported it goes on.
  try {
    sink_(kind, fields);
  } catch (const std::exception& e) {
    Log::error(std::string("platform event '") + kind + "' could not be written: " + e.what());
  }
}

void Platform::beginFrame() {
  // Comes before the queue is taken, so replies delivered here go out this frame, and outside the
  // lock, which deliver() takes itself.
  peer_->update(engine().clock().realtimeSinceStartup);
  std::vector<Inbound> batch;
  {
    std::lock_guard lock(inboxLock_);
    batch.swap(inbox_);
  }
  // Messages queued while these run wait for the next frame.
  for (const Inbound& m : batch) handOut(m);
}

void Platform::handOut(const Inbound& m) {
  SceneObject* obj = engine().findByName(m.object);
  if (!obj || !obj->activeInHierarchy() || obj->isDestroying()) {
    Log::warning("inbound message for " + m.object + "." + m.method + ": no active object named '" + m.object + "'");
    return;
  }
  bool taken = false;
  // The receivers are looked up once; one that destroys the object still lets the others run.
  std::vector<Ref<Component>> receivers;
  for (auto& c : obj->components())
    if (dynamic_cast<MessageReceiver*>(c.get())) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    if (!r) continue;
    auto* receiver = dynamic_cast<MessageReceiver*>(r.get());
    // The call stands left of ||, so a receiver still gets the message after another has taken it.
    Engine::callHook(*r, "receiveMessage", [&] { taken = receiver->receiveMessage(m.method, m.message) || taken; });
  }
  if (!taken) Log::warning("inbound message for " + m.object + "." + m.method + ": '" + m.object + "' has no method '" + m.method + "'");
}

}  // namespace tx

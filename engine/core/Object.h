#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tx {

class Object;

// Shared by an object and every Ref to it; the target is cleared when the object dies.
struct LifeToken {
  Object* target = nullptr;
};

// Base of everything a Ref can point at: scene objects and components.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>(LifeToken{this})) {}
  // A copy is a new object with an identity of its own.
  Object(const Object&) : life_(std::make_shared<LifeToken>(LifeToken{this})) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->target = nullptr; }

  const std::shared_ptr<LifeToken>& life() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_;
};

// While an object tree is being copied, every Ref copied along with it is recorded here,
// so that Refs into the copied tree can be pointed at the copies afterwards.
class CloneContext {
 public:
  static CloneContext* current;

  void map(const Object* from, Object* to) { mapping_[from] = to; }
  void track(std::function<void(const std::unordered_map<const Object*, Object*>&)> fix) {
    fixups_.push_back(std::move(fix));
  }
  void apply() {
    for (auto& f : fixups_) f(mapping_);
    fixups_.clear();
  }

 private:
  std::unordered_map<const Object*, Object*> mapping_;
  std::vector<std::function<void(const std::unordered_map<const Object*, Object*>&)>> fixups_;
};

// A non-owning handle that tests false once its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : token_(o.token()), ptr_(o.get()) {}

  Ref(const Ref& o) : token_(o.token_), ptr_(o.ptr_) { trackClone(); }
  Ref& operator=(const Ref& o) {
    token_ = o.token_;
    ptr_ = o.ptr_;
    return *this;
  }
  Ref& operator=(T* p) {
    reset(p);
    return *this;
  }

  T* get() const { return token_ && token_->target ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  const std::shared_ptr<LifeToken>& token() const { return token_; }

 private:
  void reset(T* p) {
    ptr_ = p;
    token_ = p ? static_cast<const Object*>(p)->life() : nullptr;
  }
  void trackClone() {
    if (!CloneContext::current || !get()) return;
    const Object* original = token_->target;
    CloneContext::current->track([this, original](const std::unordered_map<const Object*, Object*>& m) {
      auto it = m.find(original);
      if (it == m.end()) return;
      if (T* copy = dynamic_cast<T*>(it->second)) reset(copy);
    });
  }

  std::shared_ptr<LifeToken> token_;
  T* ptr_ = nullptr;
};

}  // namespace tx

template <class T>
struct std::hash<tx::Ref<T>> {
  size_t operator()(const tx::Ref<T>& r) const { return std::hash<const void*>()(r.get()); }
};

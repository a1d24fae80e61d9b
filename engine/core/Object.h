#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>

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

// While an object tree is being copied, every Ref copied along with it is recorded here, so that
// Refs into the copied tree can be pointed at the copies afterwards. Entries are keyed by the
// Ref's address and dropped when that Ref dies, so temporaries made during the copy are harmless.
class CloneContext {
 public:
  static CloneContext* current;

  using Repoint = void (*)(void* ref, Object* copy, std::ptrdiff_t offset);

  void map(const Object* from, Object* to) { mapping_[from] = to; }
  void track(void* ref, const Object* original, std::ptrdiff_t offset, Repoint repoint) {
    refs_[ref] = Entry{original, offset, repoint};
  }
  void untrack(void* ref) { refs_.erase(ref); }
  // Points every recorded Ref whose target was copied at that copy.
  void apply();

 private:
  struct Entry {
    const Object* original;
    std::ptrdiff_t offset;  // from the target's Object part to the T the Ref holds
    Repoint repoint;
  };
  std::unordered_map<const Object*, Object*> mapping_;
  std::unordered_map<void*, Entry> refs_;
};

// A non-owning handle that tests false once its target has been destroyed.
// Works with a forward-declared T as long as it is only copied, compared and tested.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : token_(o.token()), ptr_(o.get()) {
    trackClone();
  }

  Ref(const Ref& o) : token_(o.token_), ptr_(o.ptr_) { trackClone(); }
  Ref& operator=(const Ref& o) {
    token_ = o.token_;
    ptr_ = o.ptr_;
    trackClone();
    return *this;
  }
  Ref& operator=(T* p) {
    reset(p);
    if (CloneContext::current) CloneContext::current->untrack(this);
    return *this;
  }
  ~Ref() {
    if (CloneContext::current) CloneContext::current->untrack(this);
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
    if (!CloneContext::current) return;
    if (!get()) {
      CloneContext::current->untrack(this);
      return;
    }
    const Object* original = token_->target;
    std::ptrdiff_t offset = reinterpret_cast<const char*>(ptr_) - reinterpret_cast<const char*>(original);
    CloneContext::current->track(this, original, offset, &Ref::repoint);
  }
  // The copy has the same dynamic type as the original, so T sits at the same offset in it.
  static void repoint(void* self, Object* copy, std::ptrdiff_t offset) {
    auto* ref = static_cast<Ref*>(self);
    ref->token_ = copy->life();
    ref->ptr_ = reinterpret_cast<T*>(reinterpret_cast<char*>(copy) + offset);
  }

  std::shared_ptr<LifeToken> token_;
  T* ptr_ = nullptr;
};

}  // namespace tx

template <class T>
struct std::hash<tx::Ref<T>> {
  size_t operator()(const tx::Ref<T>& r) const { return std::hash<const void*>()(r.get()); }
};

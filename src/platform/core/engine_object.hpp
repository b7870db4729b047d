#pragma once
// Base of scene objects and components: a liveness token that weak references check, so that a
// reference to something destroyed reads as empty instead of dangling. The token expires exactly
// when its object is destroyed, so a check is a read of its count (no atomic update, no lock).
#include <memory>

namespace roadvex::platform {

class EngineObject {
 public:
  EngineObject() : alive_(std::make_shared<bool>(true)) {}
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;
  virtual ~EngineObject() = default;

  std::weak_ptr<bool> aliveToken() const { return alive_; }

 private:
  std::shared_ptr<bool> alive_;
};

// A weak reference to a scene object or component. Reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { reset(other.get()); }

  void reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? target->aliveToken() : std::weak_ptr<bool>{};
  }
  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  // The address it was given, whether or not its target still lives: an identity check that needs
  // no liveness test, for lists already rid of dead references.
  T* address() const { return ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<bool> token_;
};

}  // namespace roadvex::platform

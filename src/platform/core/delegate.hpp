#pragma once
// A comparable callable: a member function bound to an object, a free function, or a callable
// with an identity of its own. Two delegates are equal when they call the same thing on the same
// object, which is what unsubscribing from an event needs.
#include <functional>
#include <memory>

namespace roadvex::platform {

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  // Delegate<void()>::bind<&Screen::Show>(this)
  template <auto Method, class T>
  static Delegate bind(T* object) {
    Delegate d;
    d.target_ = const_cast<void*>(static_cast<const void*>(object));
    d.stub_ = [](void* o, Args... args) -> R { return (static_cast<T*>(o)->*Method)(std::forward<Args>(args)...); };
    return d;
  }

  template <auto Function>
  static Delegate function() {
    Delegate d;
    d.stub_ = [](void*, Args... args) -> R { return Function(std::forward<Args>(args)...); };
    return d;
  }

  // A callable of its own; copies of the returned delegate compare equal to each other only.
  template <class F>
  static Delegate callable(F&& f) {
    Delegate d;
    d.callable_ = std::make_shared<std::function<R(Args...)>>(std::forward<F>(f));
    d.target_ = d.callable_.get();
    d.stub_ = [](void* o, Args... args) -> R {
      return (*static_cast<std::function<R(Args...)>*>(o))(std::forward<Args>(args)...);
    };
    return d;
  }

  R operator()(Args... args) const { return stub_(target_, std::forward<Args>(args)...); }
  explicit operator bool() const { return stub_ != nullptr; }
  bool operator==(const Delegate& o) const { return target_ == o.target_ && stub_ == o.stub_; }
  const void* target() const { return target_; }

 private:
  void* target_ = nullptr;
  R (*stub_)(void*, Args...) = nullptr;
  std::shared_ptr<std::function<R(Args...)>> callable_;
};

}  // namespace roadvex::platform

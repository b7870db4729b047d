#pragma once
// Tick dispatch for plain objects: members are visited in registration order, each at most once.
// A failure thrown by a member ends that dispatch at that member and goes to the log; the next
// frame (or step) dispatches the whole set again. Registering or unregistering during a dispatch
// of the same manager is not supported. Members are not owned.
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "game/tickable.hpp"
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

template <class T>
class TickableSet {
 public:
  void add(T* t) {
    if (t && members_.insert(t).second) order_.push_back(t);
  }
  void remove(T* t) {
    if (members_.erase(t) == 0) return;
    for (auto it = order_.begin(); it != order_.end(); ++it)
      if (*it == t) {
        order_.erase(it);
        break;
      }
  }
  bool contains(T* t) const { return members_.count(t) != 0; }
  std::size_t size() const { return order_.size(); }
  const std::vector<T*>& ordered() const { return order_; }

 private:
  std::vector<T*> order_;
  std::unordered_set<T*> members_;
};

class UpdateManager : public roadvex::platform::Component {
 public:
  TickableSet<ITickable> hashTickables;

  void Register(ITickable* tickable) { hashTickables.add(tickable); }
  void UnRegister(ITickable* tickable) { hashTickables.remove(tickable); }
  // One dispatch (the engine calls it every frame).
  void Dispatch();

 protected:
  void onUpdate() override { Dispatch(); }
};

class FixedUpdateManager : public roadvex::platform::Component {
 public:
  TickableSet<IFixedTickable> fixedHashTickables;

  void Register(IFixedTickable* tickable) { fixedHashTickables.add(tickable); }
  void UnRegister(IFixedTickable* tickable) { fixedHashTickables.remove(tickable); }
  // One dispatch (the engine calls it every physics step).
  void Dispatch();

 protected:
  void onFixedStep() override { Dispatch(); }
};

}  // namespace Kelvaro::Roadvex

#pragma once
// Enabled components of one kind, in the order they were enabled; the renderer walks these lists
// instead of searching the scene every frame. Each component remembers its place in the list, so
// that enabling and disabling one costs the same however many there are (a scene load disables
// thousands): a disabled one leaves a gap, and the gaps are closed up, keeping the order, before
// the list is read and before it would have to grow.
#include <cstddef>
#include <vector>

namespace roadvex::platform {

template <class T>
class ComponentRegistry;

// Base of the components kept in a ComponentRegistry: their place in it.
class RegistrySlot {
  template <class>
  friend class ComponentRegistry;
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t registrySlot_ = kNone;
};

template <class T>
class ComponentRegistry {
 public:
  static void add(T* c) {
    auto& s = state();
    if (c->registrySlot_ != RegistrySlot::kNone) return;
    if (s.gaps > 0 && s.list.size() == s.list.capacity()) closeGaps(s);
    c->registrySlot_ = s.list.size();
    s.list.push_back(c);
  }
  static void remove(T* c) {
    if (c->registrySlot_ == RegistrySlot::kNone) return;
    auto& s = state();
    s.list[c->registrySlot_] = nullptr;
    c->registrySlot_ = RegistrySlot::kNone;
    ++s.gaps;
  }
  static const std::vector<T*>& all() {
    auto& s = state();
    if (s.gaps > 0) closeGaps(s);
    return s.list;
  }

 private:
  struct State {
    std::vector<T*> list;  // null where a component was removed
    std::size_t gaps = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void closeGaps(State& s) {
    std::size_t kept = 0;
    for (T* c : s.list)
      if (c) {
        c->registrySlot_ = kept;
        s.list[kept++] = c;
      }
    s.list.resize(kept);
    s.gaps = 0;
  }
};

}  // namespace roadvex::platform

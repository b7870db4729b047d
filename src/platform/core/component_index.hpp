#pragma once
// The engine's index of the components of one looked-up type, in scene order (objects in creation
// order, then each object's components in attachment order), kept as components are attached and
// freed. Lookups walk it instead of every object.
//
// While a range walks the index, additions wait in a side list and removals leave holes, so a walk
// neither skips nor repeats an entry; both are settled when the last walk ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"

namespace roadvex::platform {

class ComponentIndex {
 public:
  struct Entry {
    Component* component;  // null: a hole left by a removal during a walk
    void* typed;           // the component as the indexed type
    std::uint64_t objectSerial, componentSerial;
  };
  using Matcher = void* (*)(Component*);  // the component as the indexed type, or null

  explicit ComponentIndex(Matcher matcher) : matcher_(matcher) {}

  // Adds the component when it is of the indexed type.
  void add(Component* c);
  void remove(Component* c);

  const std::vector<Entry>& entries() const { return entries_; }
  void beginWalk() { ++walkers_; }
  void endWalk();

 private:
  static bool before(const Entry& a, const Entry& b) {
    return a.objectSerial != b.objectSerial ? a.objectSerial < b.objectSerial : a.componentSerial < b.componentSerial;
  }
  void insert(const Entry& e);

  Matcher matcher_;
  std::vector<Entry> entries_;
  std::vector<Entry> waiting_;
  int walkers_ = 0;
  bool holes_ = false;
};

}  // namespace roadvex::platform

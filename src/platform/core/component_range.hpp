#pragma once
// Walks over components of one type that build no vector: ObjectComponents over one object's
// components (SceneObject::getComponents), IndexedComponents over the engine's index of a type
// (Engine::findComponents). Both convert to a std::vector where a copy is wanted.
//
// Both are live views: components destroyed, or objects deactivated, while the walk goes on are
// skipped when the walk reaches them; components added during the walk are not visited.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_index.hpp"

namespace roadvex::platform {

// Steps through positions 0..size() of a range, stopping at those the range accepts. Positions,
// not pointers: a hook may grow the underlying list during the walk.
template <class T, class Range>
class ComponentIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = T*;
  using difference_type = std::ptrdiff_t;
  using pointer = T**;
  using reference = T*;

  ComponentIterator(const Range* range, std::size_t at) : range_(range), at_(at) { settle(); }
  T* operator*() const { return range_->at(at_); }
  ComponentIterator& operator++() {
    ++at_;
    settle();
    return *this;
  }
  bool operator==(const ComponentIterator& o) const { return at_ == o.at_; }

 private:
  void settle() {
    while (at_ < range_->size() && !range_->accepts(at_)) ++at_;
  }
  const Range* range_;
  std::size_t at_;
};

template <class T>
class ObjectComponents {
 public:
  using List = std::vector<std::unique_ptr<Component>>;
  using iterator = ComponentIterator<T, ObjectComponents>;

  explicit ObjectComponents(const List& list) : list_(&list), count_(list.size()) {}
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }
  bool empty() const { return begin() == end(); }
  operator std::vector<T*>() const { return {begin(), end()}; }

 private:
  friend iterator;
  std::size_t size() const { return count_; }
  bool accepts(std::size_t i) const {
    Component* c = (*list_)[i].get();
    return !c->isDestroyed() && c->type().template is<T>(c);
  }
  T* at(std::size_t i) const { return (*list_)[i]->type().template cast<T>((*list_)[i].get()); }

  const List* list_;
  std::size_t count_;
};

template <class T>
class IndexedComponents {
 public:
  using iterator = ComponentIterator<T, IndexedComponents>;

  IndexedComponents(ComponentIndex& index, bool includeInactive) : index_(index), includeInactive_(includeInactive) {
    index_.beginWalk();
  }
  ~IndexedComponents() { index_.endWalk(); }
  IndexedComponents(const IndexedComponents&) = delete;
  IndexedComponents& operator=(const IndexedComponents&) = delete;

  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }
  bool empty() const { return begin() == end(); }
  operator std::vector<T*>() const { return {begin(), end()}; }

 private:
  friend iterator;
  // The entries do not change size during a walk (additions wait until it ends).
  std::size_t size() const { return index_.entries().size(); }
  bool accepts(std::size_t i) const;  // in engine.hpp, where SceneObject is complete
  T* at(std::size_t i) const { return static_cast<T*>(index_.entries()[i].typed); }

  ComponentIndex& index_;
  bool includeInactive_;
};

}  // namespace roadvex::platform

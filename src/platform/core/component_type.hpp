#pragma once
// Type questions about components without a dynamic_cast per question. Every attached component
// points at the record of its dynamic type; the record remembers, per queried type, whether that
// type is among the component's bases, and where in the object that base sits (fixed for a
// dynamic type). The first question of a kind per dynamic type costs one dynamic_cast, every later
// one an array read, cross casts to interfaces beside Component included. Main-thread state like
// the rest of the engine.
#include <cstddef>
#include <type_traits>
#include <vector>

namespace roadvex::platform {

class Component;

// A small dense number for every type that components are looked up by.
class ComponentQuery {
 public:
  template <class T>
  static std::size_t id() {
    static const std::size_t n = next();
    return n;
  }

 private:
  static std::size_t next();
};

class ComponentType {
 public:
  // The record of the component's dynamic type: one hash lookup, made once per component.
  static const ComponentType& of(const Component& component);

  // The component as a T, or nullptr; `component` must be of this record's type.
  template <class T>
  T* cast(Component* component) const {
    const Answer& a = answer<T>(component);
    if (a.state != State::Yes) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(component);
    else  // an interface beside Component: the cross cast's result, from the remembered offset
      return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + a.offset);
  }

  template <class T>
  bool is(Component* component) const {
    return answer<T>(component).state == State::Yes;
  }

 private:
  enum class State : unsigned char { Unknown, No, Yes };
  struct Answer {
    State state = State::Unknown;
    std::ptrdiff_t offset = 0;  // of the T within the object, from its Component
  };
  static constexpr std::size_t kReservedQueries = 256;

  template <class T>
  const Answer& answer(Component* component) const {
    const std::size_t id = ComponentQuery::id<T>();
    if (id >= answers_.size()) answers_.resize(id + 1);
    Answer& a = answers_[id];
    if (a.state == State::Unknown) {
      T* t = dynamic_cast<T*>(component);
      a.state = t ? State::Yes : State::No;
      if (t) a.offset = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(component);
    }
    return a;
  }

  mutable std::vector<Answer> answers_;
};

}  // namespace roadvex::platform

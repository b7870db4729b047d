#pragma once
// Type questions about components without a dynamic_cast per question. Every attached component
// points at the record of its dynamic type; the record remembers, per queried type, whether that
// type is among the component's bases. The first question of a kind per dynamic type costs one
// dynamic_cast, every later one an array read. Main-thread state like the rest of the engine.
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
    if (!is<T>(component)) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(component);
    else
      return dynamic_cast<T*>(component);  // an interface beside Component: a cross cast
  }

  template <class T>
  bool is(Component* component) const {
    const std::size_t id = ComponentQuery::id<T>();
    if (id >= answers_.size()) answers_.resize(id + 1, Answer::Unknown);
    Answer& a = answers_[id];
    if (a == Answer::Unknown) a = dynamic_cast<T*>(component) ? Answer::Yes : Answer::No;
    return a == Answer::Yes;
  }

 private:
  enum class Answer : unsigned char { Unknown, No, Yes };
  static constexpr std::size_t kReservedQueries = 256;
  mutable std::vector<Answer> answers_;
};

}  // namespace roadvex::platform
